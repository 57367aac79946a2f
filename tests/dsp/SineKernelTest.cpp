#include "dsp/KernelDispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using SineFunction = void (*) (const double*, float*, int) noexcept;

long mismatches (SineFunction sines, const std::vector<double>& x)
{
    std::vector<float> fast (x.size());
    sines (x.data(), fast.data(), (int) x.size());
    long count = 0;
    for (size_t i = 0; i < x.size(); ++i)
        count += fast[i] == (float) std::sin (x[i]) ? 0 : 1;
    return count;
}

struct Variant
{
    const char* name;
    SineFunction sines;
};

// Every variant this processor runs, then the one in use.
std::vector<Variant> allVariants()
{
    std::vector<Variant> variants;
    for (const auto& kernels : qel::kernelsForThisProcessor())
        variants.push_back ({ kernels.name, kernels.sines });
    variants.push_back ({ "in use", qel::activeKernels().sines });
    return variants;
}

const double pi = 3.14159265358979323846;
}

TEST (SineKernel, MatchesTheLibrarysSineRoundedToFloatEverywhere)
{
    std::mt19937_64 random (11);
    std::uniform_real_distribution<double> phase (0.0, 1.0);
    std::vector<double> x (2'000'000);
    for (auto& v : x)
        v = phase (random) * qel::roundedTwoPi; // how the voices call it
    for (const auto& variant : allVariants())
        EXPECT_EQ (mismatches (variant.sines, x), 0) << variant.name;
}

TEST (SineKernel, HardestRoundingCasesAndSpecialPointsFallBackCorrectly)
{
    std::vector<double> x;

    // Arguments whose sine lies as close as a double can to a point halfway
    // between two floats: the fast value alone cannot tell which way to round.
    std::mt19937 random (5);
    for (int n = 0; n < 200000; ++n)
    {
        const float a = std::ldexp ((float) (random() % (1u << 24)) / (float) (1u << 24), -(int) (random() % 20));
        const double midpoint = 0.5 * ((double) a + (double) std::nextafter (a, 2.0f));
        const double base = std::asin (midpoint);
        for (const double candidate : { base, pi - base, pi + base, 2.0 * pi - base })
            x.push_back (candidate);
    }

    // Zero, the zeros of the sine, quadrant edges and the ends of every block size.
    for (const double special : { 0.0, 1.0e-300, 1.0e-17, pi / 2, pi, 3 * pi / 2, 2 * pi, qel::roundedTwoPi, 7.99 })
        for (const double nudge : { -1.0e-15, 0.0, 1.0e-15 })
            if (special + nudge >= 0.0)
                x.push_back (special + nudge);

    for (const auto& variant : allVariants())
    {
        EXPECT_EQ (mismatches (variant.sines, x), 0) << variant.name;

        for (int count = 0; count < 12; ++count)
        {
            std::vector<double> few (x.begin(), x.begin() + count);
            EXPECT_EQ (mismatches (variant.sines, few), 0) << variant.name << ", " << count;
        }
    }
}

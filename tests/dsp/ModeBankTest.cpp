#include "dsp/ModeBank.h"
#include "dsp/Kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr double twoPi = qel::roundedTwoPi;

// A phase whose argument phase * twoPi rounds to x exactly, or -1 if none near.
double phaseFor (double x)
{
    double candidate = x / twoPi;
    for (int k = 0; k < 8; ++k)
        candidate = std::nextafter (candidate, 0.0);
    for (int k = 0; k < 16; ++k, candidate = std::nextafter (candidate, 1.0))
        if (candidate * twoPi == x && candidate < 1.0)
            return candidate;
    return -1.0;
}
}

TEST (ModeBank, HardestRoundingCasesFallBackToTheLibraryOnEveryVariant)
{
    // Arguments whose sine lies as close as a double can to a point halfway
    // between two floats, held by modes that do not move (increment 0), so that
    // every sample of the chunk repeats them.
    std::mt19937 random (31);
    std::vector<double> phases;
    while (phases.size() < 80'000)
    {
        const float a = std::ldexp ((float) (random() % (1u << 24)) / (float) (1u << 24), -(int) (random() % 12));
        const double midpoint = 0.5 * ((double) a + (double) std::nextafter (a, 2.0f));
        const double base = std::asin (midpoint);
        for (const double x : { base, 3.14159265358979323846 - base })
            if (const double phase = phaseFor (x); phase >= 0.0)
                phases.push_back (phase);
    }

    for (const auto& kernels : qel::kernelsForThisProcessor())
    {
        SCOPED_TRACE (kernels.name);
        long wrong = 0;
        for (size_t first = 0; first + 8 <= phases.size(); first += 8)
        {
            qel::ModeState state;
            float expected = 0.0f;
            for (size_t k = 0; k < 8; ++k)
            {
                state.phase[k] = phases[first + k];
                state.increment[k] = 0.0;
                state.level[k] = 1.0f;
                state.decayFactor[k] = 1.0f;
                state.gain[k] = 1.0f;
                state.enabled[k] = true;
                expected = expected + (float) std::sin (phases[first + k] * twoPi);
            }

            float sums[3];
            kernels.modeSums (state, sums, 3);
            for (const float sum : sums)
                wrong += std::memcmp (&sum, &expected, sizeof (float)) == 0 ? 0 : 1;
        }
        EXPECT_EQ (wrong, 0);
    }
}

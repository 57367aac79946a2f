#include "dsp/DriveSaturator.h"
#include "dsp/KernelDispatch.h"
#include "support/KernelChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Through a volatile, so that the compiler cannot fold a call on the constant
// with a rounding of its own instead of the library's.
double opaque (double value)
{
    const volatile double copy = value;
    return copy;
}

const double bias = (double) qel::DriveSaturator::bias;
const double tanhOfBias = std::tanh (opaque (bias));

double libraryLogCosh (double u)
{
    return std::log (std::cosh (opaque (u)));
}

// The saturator as written: the library's functions at every position.
struct StraightforwardDrive
{
    double lastArgument[2], lastAntiderivative[2];

    StraightforwardDrive()
    {
        for (int m = 0; m < 2; ++m)
        {
            lastArgument[m] = bias;
            lastAntiderivative[m] = libraryLogCosh (bias);
        }
    }

    void process (std::vector<std::vector<float>>& channels, const std::vector<float>& gains)
    {
        for (size_t i = 0; i < gains.size(); ++i)
            for (size_t c = 0; c < channels.size(); ++c)
            {
                const size_t m = c == 0 ? 0 : 1;
                const double p = lastArgument[m];
                const double u = (double) channels[c][i] * (double) gains[i] + bias;
                const double F = libraryLogCosh (u);
                const double y = std::abs (u - p) < 1.0e-6 ? std::tanh (0.5 * (p + u)) : (F - lastAntiderivative[m]) / (u - p);
                channels[c][i] = (float) (1.0 / std::tanh ((double) gains[i])) * (float) (y - tanhOfBias);
                lastArgument[m] = u;
                lastAntiderivative[m] = F;
            }
    }
};

// Arguments that probe the fast ln (cosh): both ends of its range, the points
// where its reductions switch (a = (n + 1/2) ln 2 for e^a, cosh a = 2^k sqrt 2 for
// the logarithm), tiny values and random ones.
std::vector<double> probingArguments()
{
    std::vector<double> u;
    std::mt19937_64 random (17);
    std::uniform_real_distribution<double> anywhere (-32.0, 32.0), unit (-1.0, 1.0);
    for (int n = 0; n < 1'000'000; ++n)
        u.push_back (anywhere (random));
    for (int n = 0; n < 200'000; ++n)
        u.push_back (unit (random) * std::ldexp (1.0, -(int) (random() % 60)));
    for (int n = 0; n <= 46; ++n)
        for (const double a : { (n + 0.5) * std::log (2.0), std::acosh (std::ldexp (std::sqrt (2.0), n)) })
            for (int nudge = -3; nudge <= 3; ++nudge)
            {
                const double v = a + nudge * a * 0x1p-52;
                if (std::isfinite (v) && v <= 32.0)
                    for (const double sign : { 1.0, -1.0 })
                        u.push_back (sign * v);
            }
    for (const double edge : { 0.0, -0.0, 1.0e-300, 32.0, -32.0, std::nextafter (32.0, 0.0) })
        u.push_back (edge);
    return u;
}

struct Steps
{
    std::vector<double> arguments, antiderivatives;
    std::vector<float> outputs;
    std::vector<std::int64_t> settled;
    bool allSettled = false;
};

// Runs a variant over arguments[1 ...], with arguments[0] as the last position
// (whose library value the memory holds).
Steps runSteps (const qel::Kernels& kernels, std::vector<double> arguments)
{
    Steps steps;
    const int count = (int) arguments.size() - 1;
    steps.antiderivatives.assign (arguments.size(), 0.0);
    steps.antiderivatives[0] = libraryLogCosh (arguments[0]);
    steps.outputs.assign ((size_t) count, 0.0f);
    steps.settled.assign ((size_t) count, 7);
    steps.allSettled = kernels.driveSteps (
        { arguments.data(), steps.antiderivatives.data(), tanhOfBias, steps.outputs.data(), steps.settled.data(), count });
    steps.arguments = std::move (arguments);
    return steps;
}
}

TEST (Drive, FastLogCoshStaysWithinItsBoundOfTheLibrarysOnEveryVariant)
{
    auto u = probingArguments();
    u.insert (u.begin(), bias);
    std::vector<double> first;
    for (const auto& kernels : qel::kernelsForThisProcessor())
    {
        SCOPED_TRACE (kernels.name);
        const auto steps = runSteps (kernels, u);
        double worst = 0.0;
        for (size_t i = 1; i < u.size(); ++i)
            worst = std::max (worst, std::abs (steps.antiderivatives[i] - libraryLogCosh (u[i])));
        EXPECT_LT (worst, 0x1p-46);
        if (first.empty())
            first = steps.antiderivatives;
        EXPECT_EQ (steps.antiderivatives, first) << "every variant gives the same values";
    }
}

TEST (Drive, SettledStepsGiveTheLibrarysFloatAndTheRestAreLeftToIt)
{
    // Walks whose steps run from under the smallest step to far beyond the fast
    // range: tiny steps make the check's spread large, so many land near a
    // rounding boundary and must be left to the library.
    std::mt19937_64 random (23);
    std::vector<double> walk { bias };
    for (int n = 0; n < 400'000; ++n)
    {
        const double size = std::ldexp (1.0, -(int) (random() % 24)) * (random() % 2 ? 1.0 : -1.0);
        double next = walk.back() + size * std::uniform_real_distribution<double> (0.5, 1.0) (random);
        if (std::abs (next) > 40.0)
            next = 0.0;
        walk.push_back (next);
    }
    for (const double step : { 1.0e-6, std::nextafter (1.0e-6, 0.0), 0.0, 1.0e-7 })
        for (int n = 0; n < 5; ++n)
            walk.push_back (walk.back() + step);
    for (const double odd :
         { std::numeric_limits<double>::infinity(), 1.0, std::numeric_limits<double>::quiet_NaN(), 2.0, 1.0e30, 3.0 })
        walk.push_back (odd);

    for (const auto& kernels : qel::kernelsForThisProcessor())
    {
        SCOPED_TRACE (kernels.name);
        const auto steps = runSteps (kernels, walk);
        long wrong = 0, taken = 0, bigSteps = 0, bigTaken = 0;
        for (size_t i = 1; i < walk.size(); ++i)
        {
            const double u = walk[i], p = walk[i - 1];
            const std::int64_t settled = steps.settled[i - 1];
            ASSERT_TRUE (settled == 0 || settled == -1);
            const bool big = std::abs (u - p) >= 1.0e-3 && std::abs (u) <= 32.0 && std::abs (p) <= 32.0;
            bigSteps += big ? 1 : 0;
            if (settled == 0)
                continue;
            ++taken;
            bigTaken += big ? 1 : 0;
            const double y = (libraryLogCosh (u) - libraryLogCosh (p)) / (u - p);
            wrong += std::abs (u - p) >= 1.0e-6 && steps.outputs[i - 1] == (float) (y - tanhOfBias) ? 0 : 1;
        }
        EXPECT_EQ (wrong, 0) << "of " << taken << " settled";
        EXPECT_FALSE (steps.allSettled);
        // Not a matter of exactness, but the point of the fast path: steps of a
        // thousandth and more settle almost always.
        EXPECT_GT (bigTaken, bigSteps * 99 / 100);
    }
}

TEST (Drive, MatchesTheStraightforwardSaturatorOnEveryVariant)
{
    // Held input, silence, a signal, values far past the fast range, steps under
    // the smallest, gains that move, blocks longer than one chunk, three channels
    // (two sharing a memory) and a block of one.
    std::mt19937 random (29);
    std::normal_distribution<float> signal (0.0f, 0.4f);
    const int length = 1500;
    std::vector<std::vector<float>> input (3, std::vector<float> (length));
    std::vector<float> gains (length);
    for (int i = 0; i < length; ++i)
    {
        gains[(size_t) i] = i < 700 ? 1.0f + 23.0f * (float) i / 700.0f : 24.0f;
        for (auto& channel : input)
        {
            float x = i < 100 ? 0.0f : i < 200 ? 0.25f : signal (random);
            if (i >= 400 && i < 420)
                x = i % 2 == 0 ? 1.0e6f : -3.0f;
            if (i >= 500 && i < 520)
                x = 0.3f + (float) i * 1.0e-9f;
            channel[(size_t) i] = x;
        }
    }

    const RestoreKernels restore;
    for (const auto& kernels : qel::kernelsForThisProcessor())
        for (const int channelCount : { 1, 2, 3 })
            for (const int blockSize : { 1, 37, 256, length })
            {
                SCOPED_TRACE (std::string (kernels.name) + ", " + std::to_string (channelCount) + " channels, blocks of "
                              + std::to_string (blockSize));
                qel::useKernels (kernels);
                std::vector<std::vector<float>> expected (input.begin(), input.begin() + channelCount);
                StraightforwardDrive straightforward;
                straightforward.process (expected, gains);

                std::vector<std::vector<float>> actual (input.begin(), input.begin() + channelCount);
                qel::DriveSaturator drive;
                for (int start = 0; start < length; start += blockSize)
                {
                    const int n = std::min (blockSize, length - start);
                    float* channels[3] {};
                    for (int c = 0; c < channelCount; ++c)
                        channels[c] = actual[(size_t) c].data() + start;
                    drive.process (channels, channelCount, gains.data() + start, n);
                }

                for (int c = 0; c < channelCount; ++c)
                    for (int i = 0; i < length; ++i)
                        ASSERT_EQ (
                            std::memcmp (&actual[(size_t) c][(size_t) i], &expected[(size_t) c][(size_t) i], sizeof (float)), 0)
                            << "channel " << c << ", position " << i << ": " << actual[(size_t) c][(size_t) i] << " against "
                            << expected[(size_t) c][(size_t) i];
            }
}

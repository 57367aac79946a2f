#include "dsp/ModeBank.h"
#include "dsp/KernelDispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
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

namespace
{
// The mode bank written sample by sample, as its contract reads.
void plainModeSums (qel::ModeState& state, float* sums, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;
        for (size_t k = 0; k < 8; ++k)
        {
            const float gain = state.gain[k];
            const double increment = state.increment[k];
            state.gain[k] = state.gain[k] + state.gainStep[k];
            state.increment[k] = state.increment[k] + state.incrementStep[k];
            if (! state.enabled[k] || ! (state.level[k] >= qel::inaudibleLevel))
                continue;
            double phase = increment + state.phase[k];
            if (phase >= 1.0)
                phase = phase - 1.0;
            state.phase[k] = phase;
            sum = sum + ((float) std::sin (phase * twoPi) * gain) * state.level[k];
            state.level[k] = state.level[k] * state.decayFactor[k];
        }
        sums[i] = sum;
    }
}
}

TEST (ModeBank, EveryVariantMatchesThePlainLoopAsModesStopMidChunk)
{
    // Modes that ring on, modes that fall below the threshold within a chunk (each
    // at its own sample), modes already stopped, disabled modes, and chunks of
    // every length: the variants decide once per chunk whether any mode can stop
    // in it, and must agree with the plain loop either way.
    std::mt19937 random (5);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (const auto& kernels : qel::kernelsForThisProcessor())
        for (int trial = 0; trial < 200; ++trial)
        {
            SCOPED_TRACE (std::string (kernels.name) + ", trial " + std::to_string (trial));
            qel::ModeState state;
            for (size_t k = 0; k < 8; ++k)
            {
                state.phase[k] = unit (random);
                state.increment[k] = 0.01 + 0.44 * unit (random);
                state.gain[k] = (float) unit (random);
                // Now and then increments and gains that ramp, as while a bend glides.
                state.incrementStep[k] = trial % 3 == 0 ? 1.0e-5 * (unit (random) - 0.5) : 0.0;
                state.gainStep[k] = trial % 3 == 0 ? (float) (0.001 * (unit (random) - 0.5)) : 0.0f;
                state.enabled[k] = random() % 8 != 0;
                switch (random() % 4)
                {
                    case 0:
                        state.level[k] = 0.5f;
                        state.decayFactor[k] = 0.9999f;
                        break; // rings on
                    case 1:
                        state.level[k] = 1.2e-6f;
                        state.decayFactor[k] = 0.995f;
                        break; // stops soon
                    case 2:
                        state.level[k] = 0.9e-6f;
                        state.decayFactor[k] = 0.9999f;
                        break; // stopped
                    default:
                        state.level[k] = (float) (1.0e-5 * unit (random));
                        state.decayFactor[k] = 0.97f;
                        break;
                }
            }

            auto expected = state;
            for (int done = 0; done < 200;)
            {
                const int length = 1 + (int) (random() % 64);
                float fast[64], plain[64];
                kernels.modeSums (state, fast, length);
                plainModeSums (expected, plain, length);
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (std::memcmp (&fast[i], &plain[i], sizeof (float)), 0) << "sample " << done + i;
                done += length;
            }
            EXPECT_EQ (std::memcmp (state.level.data(), expected.level.data(), sizeof (state.level)), 0);
            EXPECT_EQ (std::memcmp (state.phase.data(), expected.phase.data(), sizeof (state.phase)), 0);
            EXPECT_EQ (std::memcmp (state.gain.data(), expected.gain.data(), sizeof (state.gain)), 0);
            EXPECT_EQ (std::memcmp (state.increment.data(), expected.increment.data(), sizeof (state.increment)), 0);
        }
}

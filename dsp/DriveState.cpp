#include "dsp/DriveState.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace qel
{
namespace
{
// The bias as every calculation uses it: the float, widened.
constexpr double widenedBias = static_cast<double> (DriveState::bias);

// The compiler folds math calls on constants with correct rounding, while the
// per-sample path gets the library's own rounding. Silence maps to exact zeros
// only when both sides use the library's result, so keep the bias opaque.
double opaque (double value) noexcept
{
    const volatile double copy = value;
    return copy;
}
}

void DriveState::reset() noexcept
{
    tanhOfBias = std::tanh (opaque (widenedBias));
    lastArgument.fill (widenedBias);
    lastAntiderivative.fill (std::log (std::cosh (opaque (widenedBias))));
    tanhArgument.fill (widenedBias);
    tanhOfArgument.fill (tanhOfBias);
    normalisedGain = 0.0f; // no gain yet: the first position computes its normaliser
}

void DriveState::process (float* const* channels, int numChannels, const float* gains, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = gains[i];
        if (! juce::exactlyEqual (g, normalisedGain))
        {
            normalisedGain = g;
            normaliser = static_cast<float> (1.0 / std::tanh (static_cast<double> (g)));
        }

        for (int c = 0; c < numChannels; ++c)
        {
            const size_t m = c == 0 ? 0 : 1;
            const double p = lastArgument[m];
            const double u = static_cast<double> (channels[c][i]) * static_cast<double> (g) + widenedBias;

            double antiderivative, y;
            if (juce::exactlyEqual (u, p))
            {
                // ln (cosh (u)) is the last one; the mean of tanh over [u, u] is tanh (u).
                antiderivative = lastAntiderivative[m];
                if (! juce::exactlyEqual (u, tanhArgument[m]))
                {
                    tanhArgument[m] = u;
                    tanhOfArgument[m] = std::tanh (u);
                }
                y = tanhOfArgument[m];
            }
            else
            {
                antiderivative = std::log (std::cosh (u));
                y = std::abs (u - p) < 1.0e-6 ? std::tanh (0.5 * (p + u))
                                              : (antiderivative - lastAntiderivative[m]) / (u - p);
            }

            channels[c][i] = normaliser * static_cast<float> (y - tanhOfBias);
            lastArgument[m] = u;
            lastAntiderivative[m] = antiderivative;
        }
    }
}
}

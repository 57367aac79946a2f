#include "dsp/DriveSaturator.h"

#include "dsp/KernelDispatch.h"
#include "dsp/Silence.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qel
{
namespace
{
// The bias as every calculation uses it: the float, widened.
constexpr double widenedBias = static_cast<double> (DriveSaturator::bias);

// The compiler folds math calls on constants with correct rounding, while the
// per-sample path gets the library's own rounding. Silence maps to exact zeros
// only when both sides use the library's result, so keep the bias opaque.
double opaque (double value) noexcept
{
    const volatile double copy = value;
    return copy;
}
}

void DriveSaturator::reset() noexcept
{
    tanhOfBias = std::tanh (opaque (widenedBias));
    lastArgument.fill (widenedBias);
    lastAntiderivative.fill (std::log (std::cosh (opaque (widenedBias))));
    lastAntiderivativeExact.fill (true);
    tanhArgument.fill (widenedBias);
    tanhOfArgument.fill (tanhOfBias);
    normalisedGain = 0.0f; // no gain yet: the first position computes its normaliser
}

// One position with the library's functions throughout.
float DriveSaturator::exactStep (std::size_t m, double u, float normaliserHere) noexcept
{
    const double p = lastArgument[m];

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
        if (std::abs (u - p) < smallestDriveStep)
        {
            y = std::tanh (0.5 * (p + u));
        }
        else
        {
            const double previous = lastAntiderivativeExact[m] ? lastAntiderivative[m] : std::log (std::cosh (p));
            y = (antiderivative - previous) / (u - p);
        }
        lastAntiderivativeExact[m] = true;
    }

    lastArgument[m] = u;
    lastAntiderivative[m] = antiderivative;
    return normaliserHere * static_cast<float> (y - tanhOfBias);
}

// The positions where the fast ln (cosh) settles the float output take it; the
// others, and every position it does not cover, take the library's path.
void DriveSaturator::processChannel (float* samples, std::size_t m, const float* gains, const float* normalisers,
                                     int numSamples) noexcept
{
    double arguments[chunkSize + 1];
    double antiderivatives[chunkSize + 1];
    float outputs[chunkSize];
    std::int64_t settled[chunkSize];

    // Index 0 holds the last position: every step reads its predecessor the same way.
    arguments[0] = lastArgument[m];
    antiderivatives[0] = lastAntiderivative[m];
    bool moves = false;
    for (int i = 0; i < numSamples; ++i)
    {
        arguments[i + 1] = static_cast<double> (samples[i]) * static_cast<double> (gains[i]) + widenedBias;
        moves |= ! juce::exactlyEqual (arguments[i + 1], arguments[i]);
    }

    // A held input (silence above all) repeats the last position, whose tanh the
    // library's path gives once (a normaliser of 1 leaves the float as it is).
    if (! moves)
    {
        const float held = exactStep (m, arguments[1], 1.0f);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = normalisers[i] * held;
        return;
    }

    // The fast values stand in for the library's at both ends of each step,
    // whichever of the two the memory holds; the check allows for either.
    const bool allSettled = activeKernels().driveSteps ({ arguments, antiderivatives, tanhOfBias, outputs, settled, numSamples });
    if (allSettled)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = normalisers[i] * outputs[i];
        lastArgument[m] = arguments[numSamples];
        lastAntiderivative[m] = antiderivatives[numSamples];
        lastAntiderivativeExact[m] = false;
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (settled[i] != 0)
        {
            samples[i] = normalisers[i] * outputs[i];
            lastArgument[m] = arguments[i + 1];
            lastAntiderivative[m] = antiderivatives[i + 1];
            lastAntiderivativeExact[m] = false;
        }
        else
        {
            samples[i] = exactStep (m, arguments[i + 1], normalisers[i]);
        }
    }
}

bool DriveSaturator::restsOnSilence (float* const* channels, int numChannels, int start, int length) const noexcept
{
    for (int m = 0; m < std::min (numChannels, maxChannels); ++m)
        if (! juce::exactlyEqual (lastArgument[(std::size_t) m], widenedBias))
            return false;
    for (int c = 0; c < numChannels; ++c)
        if (! isSilent (channels[c] + start, length))
            return false;
    return true;
}

void DriveSaturator::process (float* const* channels, int numChannels, const float* gains, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int length = std::min (chunkSize, numSamples - start);

        // Silence at rest: every position repeats the bias, tanh (bias) - tanh (bias)
        // is +0 whatever the gain, and nothing changes.
        if (restsOnSilence (channels, numChannels, start, length))
        {
            for (int c = 0; c < numChannels; ++c)
                std::fill_n (channels[c] + start, length, 0.0f);
            continue;
        }

        float normalisers[chunkSize];
        for (int i = 0; i < length; ++i)
        {
            const float g = gains[start + i];
            if (! juce::exactlyEqual (g, normalisedGain))
            {
                normalisedGain = g;
                normaliser = static_cast<float> (1.0 / std::tanh (static_cast<double> (g)));
            }
            normalisers[i] = normaliser;
        }

        if (numChannels <= maxChannels)
        {
            for (int c = 0; c < numChannels; ++c)
                processChannel (channels[c] + start, (std::size_t) c, gains + start, normalisers, length);
            continue;
        }

        // More channels than memories: they take turns with the second one, position by position.
        for (int i = 0; i < length; ++i)
            for (int c = 0; c < numChannels; ++c)
            {
                float& sample = channels[c][start + i];
                const double u = static_cast<double> (sample) * static_cast<double> (gains[start + i]) + widenedBias;
                sample = exactStep (c == 0 ? 0 : 1, u, normalisers[i]);
            }
    }
}
}

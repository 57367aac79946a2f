#pragma once

#include "dsp/DriveSteps.h"

#include <array>
#include <cstddef>

namespace qel
{
// The drive: a biased, gain-normalised tanh saturator, evaluated with first-order
// antiderivative anti-aliasing: y is the mean of tanh between the previous and the
// current argument, so the curve's harmonics alias far less.
struct DriveSaturator
{
    static constexpr int maxChannels = 2;

    // The bias makes the curve asymmetric.
    static constexpr float bias = 0.3f;

    // The last argument of the saturator and ln (cosh) of it, per channel: the
    // library's value, or the fast one when lastAntiderivativeExact is false.
    std::array<double, maxChannels> lastArgument {};
    std::array<double, maxChannels> lastAntiderivative {};
    std::array<bool, maxChannels> lastAntiderivativeExact {};

    // Values the library functions returned before, reused when their argument
    // repeats exactly (a held input, silence, a gain at rest): the same result,
    // without the cost.
    std::array<double, maxChannels> tanhArgument {};
    std::array<double, maxChannels> tanhOfArgument {};
    double tanhOfBias = 0.0;
    float normalisedGain = 0.0f;
    float normaliser = 0.0f;

    DriveSaturator() noexcept { reset(); }

    // The state a steady silent input leaves behind: silence then gives exact zeros.
    void reset() noexcept;

    // Saturates `numChannels` channels in place; gains[i] drives position i on every
    // channel. Channels past the first share the second channel's memory.
    void process (float* const* channels, int numChannels, const float* gains, int numSamples) noexcept;

private:
    static constexpr int chunkSize = 256;

    bool restsOnSilence (float* const* channels, int numChannels, int start, int length) const noexcept;
    void processChannel (float* samples, std::size_t memory, const float* gains, const float* normalisers,
                         int numSamples) noexcept;
    float exactStep (std::size_t memory, double u, float normaliserHere) noexcept;
};
}

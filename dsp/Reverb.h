#pragma once

#include "dsp/ResidentAllocator.h"

#include <array>
#include <cstddef>
#include <vector>

namespace qel
{
// Mono-in, stereo-out feedback delay network: pre-delay, four series all-pass
// diffusers, eight damped delay lines mixed by a Hadamard matrix. The left side
// is taken from the even lines and the right from the odd ones, which
// decorrelates the two sides.
class Reverb
{
public:
    static constexpr int numLines = 8;
    static constexpr int numDiffusers = 4;

    // Sizes and clears every memory; must not run concurrently with process().
    void prepare (double newSampleRate);

    // Silences every memory at once, as after prepare(); never allocates.
    void clear() noexcept;

    // Never allocates and never clears the memories: the tail keeps evolving.
    void setParameters (float decaySeconds, float sizeFactor, double predelaySeconds) noexcept;

    // Reads the mean of both arrays and overwrites them with the stereo output.
    void process (float* left, float* right, int numSamples) noexcept;

    int getLineLength (int line) const noexcept { return lineLength[(std::size_t) line]; }
    int getLineMemorySize (int line) const noexcept { return (int) lines[(std::size_t) line].size(); }
    float getLineGain (int line) const noexcept { return lineGain[(std::size_t) line]; }
    int getDiffuserLength (int diffuser) const noexcept { return diffuserLength[(std::size_t) diffuser]; }
    int getPredelayLength() const noexcept { return predelayLength; }
    int getPredelayMemorySize() const noexcept { return (int) predelay.size(); }

private:
    using Memory = std::vector<float, ResidentAllocator<float>>;

    double sampleRate = 48000.0;
    std::array<Memory, numLines> lines;
    std::array<Memory, numDiffusers> diffusers;
    Memory predelay;
    std::array<double, numLines> lineMs {};
    std::array<int, numLines> lineLength {};
    std::array<int, numLines> lineWrite {};
    std::array<float, numLines> lineGain {};
    std::array<float, numLines> dampState {};
    std::array<int, numDiffusers> diffuserLength {};
    std::array<int, numDiffusers> diffuserWrite {};
    int predelayWrite = 0;
    int predelayLength = 0;
    float damping = 0.41f;

    // Samples since anything but zero was written to any memory. Once that spans
    // the longest memory, every memory holds only zeros, and a silent input block
    // can pass without touching the reverb: its state reads the same either way.
    int zeroWrites = 0;
    int longestMemory = 0;
};
}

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

    // Every memory holds only zeros: silence in gives silence out and leaves it at rest.
    bool isAtRest() const noexcept;

    int getLineLength (int line) const noexcept { return delay[firstLine + (std::size_t) line]; }
    int getLineMemorySize (int line) const noexcept { return size[firstLine + (std::size_t) line]; }
    float getLineGain (int line) const noexcept { return lineGain[(std::size_t) line]; }
    int getDiffuserLength (int diffuser) const noexcept { return delay[firstDiffuser + (std::size_t) diffuser]; }
    int getPredelayLength() const noexcept { return delay[predelay]; }
    int getPredelayMemorySize() const noexcept { return size[predelay]; }

private:
    // Every memory in one list, each a ring buffer in one block: the pre-delay, the
    // diffusers, then the lines. A memory's read position trails its write
    // position by its delay, and both advance together.
    static constexpr std::size_t predelay = 0, firstDiffuser = 1, firstLine = 1 + (std::size_t) numDiffusers;
    static constexpr std::size_t numMemories = firstLine + (std::size_t) numLines;

    double sampleRate = 48000.0;
    std::vector<float, ResidentAllocator<float>> block;
    std::array<std::size_t, numMemories> offset {};
    std::array<int, numMemories> size {};
    std::array<int, numMemories> delay {};
    std::array<int, numMemories> writeAt {};
    std::array<double, numLines> lineMs {};
    std::array<float, numLines> lineGain {};
    std::array<float, numLines> dampState {};
    float damping = 0.41f;

    // The settings the lengths and gains were last computed for; NaN after prepare().
    float settingsDecay = 0.0f, settingsSize = 0.0f;
    double settingsPredelay = 0.0;

    // Samples since anything but zero was written to any memory. Once that spans
    // the longest memory, every memory holds only zeros, and a silent input block
    // can pass without touching the reverb: its state reads the same either way.
    int zeroWrites = 0;
    int longestMemory = 0;
};
}

#include "dsp/Reverb.h"

#include "dsp/Silence.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qel
{
namespace
{
// Mutually prime line delays keep the echo density even.
constexpr std::array<double, Reverb::numLines> baseLineMs { 23, 29, 31, 37, 41, 43, 47, 53 };
constexpr std::array<double, Reverb::numLines> baseLineSeconds { 0.023, 0.029, 0.031, 0.037, 0.041, 0.043, 0.047, 0.053 };
constexpr std::array<double, Reverb::numDiffusers> diffuserSeconds { 0.008, 0.011, 0.013, 0.017 };

constexpr double predelayMemorySeconds = 0.2;
constexpr float allpassCoefficient = 0.6f;
constexpr float matrixScale = 0.35355338f; // 1 / sqrt (8)
constexpr float dampingCoefficient = 0.41f;

// (write - delay + size) mod size, for 0 <= delay < size and 0 <= write < size.
int readPosition (int write, int delay, int size) noexcept
{
    const int position = write - delay;
    return position < 0 ? position + size : position;
}

// The bits of a value without its sign: zero exactly for +0 and -0.
std::uint32_t magnitudeBits (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits & 0x7fffffffu;
}

// The eight lines side by side, in one vector.
using Lines = float __attribute__ ((vector_size (Reverb::numLines * sizeof (float))));
constexpr Lines signsAt1 { 1, -1, 1, -1, 1, -1, 1, -1 };
constexpr Lines signsAt2 { 1, 1, -1, -1, 1, 1, -1, -1 };
constexpr Lines signsAt4 { 1, 1, 1, 1, -1, -1, -1, -1 };
}

void Reverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    size[predelay] = static_cast<int> (newSampleRate * predelayMemorySeconds) + 4;
    for (std::size_t k = 0; k < (std::size_t) numDiffusers; ++k)
    {
        delay[firstDiffuser + k] = static_cast<int> (newSampleRate * diffuserSeconds[k]);
        size[firstDiffuser + k] = delay[firstDiffuser + k] + 4;
    }
    for (std::size_t j = 0; j < (std::size_t) numLines; ++j)
    {
        lineMs[j] = baseLineMs[j];
        // Room for size factors up to 2.
        size[firstLine + j] = static_cast<int> (2.0 * (newSampleRate * baseLineSeconds[j])) + 4;
    }

    // Each memory starts on a cache line of its own.
    constexpr std::size_t lineFloats = 64 / sizeof (float);
    std::size_t total = 0;
    for (std::size_t k = 0; k < numMemories; ++k)
    {
        offset[k] = total;
        total += ((std::size_t) size[k] + lineFloats - 1) / lineFloats * lineFloats;
    }
    block.assign (total, 0.0f);
    longestMemory = *std::max_element (size.begin(), size.end());

    settingsDecay = settingsSize = std::numeric_limits<float>::quiet_NaN();
    setParameters (2.5f, 1.0f, 0.02);
    clear();
}

void Reverb::clear() noexcept
{
    std::fill (block.begin(), block.end(), 0.0f);
    zeroWrites = longestMemory;
    writeAt.fill (0);
    dampState.fill (0.0f);
}

void Reverb::setParameters (float decaySeconds, float sizeFactor, double predelaySeconds) noexcept
{
    // The same settings give the same lengths and gains: a steady setting costs nothing.
    if (juce::exactlyEqual (decaySeconds, settingsDecay) && juce::exactlyEqual (sizeFactor, settingsSize)
        && juce::exactlyEqual (predelaySeconds, settingsPredelay))
        return;
    settingsDecay = decaySeconds;
    settingsSize = sizeFactor;
    settingsPredelay = predelaySeconds;

    for (std::size_t j = 0; j < (std::size_t) numLines; ++j)
    {
        const auto length = static_cast<int> (lineMs[j] * 0.001 * sampleRate * static_cast<double> (sizeFactor));
        const int lineLength = std::max (1, std::min (length, size[firstLine + j] - 1));
        delay[firstLine + j] = lineLength;

        // -60 dB after decaySeconds of circulation, before damping.
        lineGain[j] =
            static_cast<float> (std::pow (10.0, (lineLength * -3.0) / (static_cast<double> (decaySeconds) * sampleRate)));
    }

    damping = dampingCoefficient;
    delay[predelay] = std::min (size[predelay] - 1, static_cast<int> (sampleRate * predelaySeconds));
}

bool Reverb::isAtRest() const noexcept
{
    return zeroWrites >= longestMemory && isSilent (dampState.data(), numLines);
}

void Reverb::process (float* left, float* right, int numSamples) noexcept
{
    if (isAtRest() && isSilent (left, numSamples) && isSilent (right, numSamples))
    {
        // Silence in, silence out; with every memory at zero, where the write
        // positions stand makes no difference to anything the reverb will output.
        std::fill (left, left + numSamples, 0.0f);
        std::fill (right, right + numSamples, 0.0f);
        return;
    }

    std::array<int, numMemories> readAt {};
    for (std::size_t k = 0; k < numMemories; ++k)
        readAt[k] = readPosition (writeAt[k], delay[k], size[k]);

    Lines damped, gain;
    std::memcpy (&damped, dampState.data(), sizeof (damped));
    std::memcpy (&gain, lineGain.data(), sizeof (gain));
    const float dampingNow = damping;
    std::array<float, numLines> mixed {};

    for (int start = 0; start < numSamples;)
    {
        // The longest stretch in which no position wraps: within it every memory
        // is read and written in a straight line, with no position to wrap per sample.
        int length = numSamples - start;
        for (std::size_t k = 0; k < numMemories; ++k)
            length = std::min ({ length, size[k] - writeAt[k], size[k] - readAt[k] });

        std::array<float*, numMemories> write {}, read {};
        for (std::size_t k = 0; k < numMemories; ++k)
        {
            write[k] = block.data() + offset[k] + writeAt[k];
            read[k] = block.data() + offset[k] + readAt[k];
        }

        for (int i = 0; i < length; ++i)
        {
            std::uint32_t written = 0;
            const float input = (left[start + i] + right[start + i]) * 0.5f;

            // The write comes first, so that a pre-delay of 0 passes the input through.
            write[0][i] = input;
            written |= magnitudeBits (input);
            float x = read[0][i];

            for (std::size_t k = firstDiffuser; k < firstLine; ++k)
            {
                const float delayed = read[k][i];
                const float y = x * -allpassCoefficient + delayed;
                const float stored = y * allpassCoefficient + x;
                write[k][i] = stored;
                written |= magnitudeBits (stored);
                x = y;
            }
            const float diffused = x;

            Lines delayed {};
            for (std::size_t j = 0; j < (std::size_t) numLines; ++j)
                delayed[j] = read[firstLine + j][i];
            damped = (delayed - damped) * dampingNow + damped;

            // Unnormalised Walsh-Hadamard transform, natural order: butterflies of
            // distance 1, 2 and 4, each pair (a, b) becoming (a + b, a - b), done as
            // a + b * (+1 or -1), which rounds exactly as a - b does.
            Lines h = gain * damped;
            h = __builtin_shufflevector (h, h, 0, 0, 2, 2, 4, 4, 6, 6)
                + __builtin_shufflevector (h, h, 1, 1, 3, 3, 5, 5, 7, 7) * signsAt1;
            h = __builtin_shufflevector (h, h, 0, 1, 0, 1, 4, 5, 4, 5)
                + __builtin_shufflevector (h, h, 2, 3, 2, 3, 6, 7, 6, 7) * signsAt2;
            h = __builtin_shufflevector (h, h, 0, 1, 2, 3, 0, 1, 2, 3)
                + __builtin_shufflevector (h, h, 4, 5, 6, 7, 4, 5, 6, 7) * signsAt4;
            h = h * matrixScale;
            std::memcpy (mixed.data(), &h, sizeof (h));

            for (std::size_t j = 0; j < (std::size_t) numLines; ++j)
            {
                const float stored = (j % 2 == 0) ? diffused + mixed[j] : mixed[j] - diffused;
                write[firstLine + j][i] = stored;
                written |= magnitudeBits (stored);
            }

            left[start + i] = (((mixed[2] + mixed[0]) + mixed[4]) + mixed[6]) * 0.5f;
            right[start + i] = (((mixed[3] + mixed[1]) + mixed[5]) + mixed[7]) * 0.5f;

            zeroWrites = written == 0 ? std::min (zeroWrites + 1, longestMemory) : 0;
        }

        for (std::size_t k = 0; k < numMemories; ++k)
        {
            writeAt[k] = writeAt[k] + length == size[k] ? 0 : writeAt[k] + length;
            readAt[k] = readAt[k] + length == size[k] ? 0 : readAt[k] + length;
        }
        start += length;
    }

    std::memcpy (dampState.data(), &damped, sizeof (damped));
}
}

#include "dsp/Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

int advance (int position, int size) noexcept
{
    return position + 1 == size ? 0 : position + 1;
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

bool allZero (const float* samples, int count) noexcept
{
    std::uint32_t any = 0;
    for (int i = 0; i < count; ++i)
        any |= magnitudeBits (samples[i]);
    return any == 0;
}
}

void Reverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (size_t j = 0; j < (size_t) numLines; ++j)
    {
        lineMs[j] = baseLineMs[j];
        // Room for size factors up to 2.
        const auto size = static_cast<int> (2.0 * (newSampleRate * baseLineSeconds[j])) + 4;
        lines[j].assign ((size_t) size, 0.0f);
    }

    for (size_t k = 0; k < (size_t) numDiffusers; ++k)
    {
        const auto delay = static_cast<int> (newSampleRate * diffuserSeconds[k]);
        diffusers[k].assign ((size_t) (delay + 4), 0.0f);
        diffuserLength[k] = delay;
    }

    predelay.assign ((size_t) (static_cast<int> (newSampleRate * predelayMemorySeconds) + 4), 0.0f);

    longestMemory = (int) predelay.size();
    for (const auto& memory : lines)
        longestMemory = std::max (longestMemory, (int) memory.size());
    for (const auto& memory : diffusers)
        longestMemory = std::max (longestMemory, (int) memory.size());

    setParameters (2.5f, 1.0f, 0.02);
    clear();
}

void Reverb::clear() noexcept
{
    for (auto& memory : lines)
        std::fill (memory.begin(), memory.end(), 0.0f);
    for (auto& memory : diffusers)
        std::fill (memory.begin(), memory.end(), 0.0f);
    std::fill (predelay.begin(), predelay.end(), 0.0f);
    zeroWrites = longestMemory;

    lineWrite.fill (0);
    dampState.fill (0.0f);
    diffuserWrite.fill (0);
    predelayWrite = 0;
}

void Reverb::setParameters (float decaySeconds, float sizeFactor, double predelaySeconds) noexcept
{
    for (size_t j = 0; j < (size_t) numLines; ++j)
    {
        const auto length = static_cast<int> (lineMs[j] * 0.001 * sampleRate * static_cast<double> (sizeFactor));
        lineLength[j] = std::max (1, std::min (length, (int) lines[j].size() - 1));

        // -60 dB after decaySeconds of circulation, before damping.
        lineGain[j] = static_cast<float> (std::pow (10.0, (lineLength[j] * -3.0) / (static_cast<double> (decaySeconds) * sampleRate)));
    }

    damping = dampingCoefficient;
    predelayLength = std::min ((int) predelay.size() - 1, static_cast<int> (sampleRate * predelaySeconds));
}

void Reverb::process (float* left, float* right, int numSamples) noexcept
{
    if (zeroWrites >= longestMemory && allZero (left, numSamples) && allZero (right, numSamples)
        && allZero (dampState.data(), numLines))
    {
        // Silence in, silence out; with every memory at zero, where the write
        // positions stand makes no difference to anything the reverb will output.
        std::fill (left, left + numSamples, 0.0f);
        std::fill (right, right + numSamples, 0.0f);
        return;
    }

    // Working copies in locals, so that the per-sample loop stays in registers.
    // A memory's read position trails its write position by its delay, and both
    // advance together, so each is worked out once per call.
    float* const pre = predelay.data();
    const int preSize = (int) predelay.size();
    int preWrite = predelayWrite;
    int preRead = readPosition (preWrite, predelayLength, preSize);

    std::array<float*, numDiffusers> diffuser {};
    std::array<int, numDiffusers> diffuserSize {}, diffuserAt {}, diffuserFrom {};
    for (size_t k = 0; k < (size_t) numDiffusers; ++k)
    {
        diffuser[k] = diffusers[k].data();
        diffuserSize[k] = (int) diffusers[k].size();
        diffuserAt[k] = diffuserWrite[k];
        diffuserFrom[k] = readPosition (diffuserAt[k], diffuserLength[k], diffuserSize[k]);
    }

    std::array<float*, numLines> line {};
    std::array<int, numLines> lineSize {}, lineAt {}, lineFrom {};
    for (size_t j = 0; j < (size_t) numLines; ++j)
    {
        line[j] = lines[j].data();
        lineSize[j] = (int) lines[j].size();
        lineAt[j] = lineWrite[j];
        lineFrom[j] = readPosition (lineAt[j], lineLength[j], lineSize[j]);
    }

    Lines damped, gain;
    std::memcpy (&damped, dampState.data(), sizeof (damped));
    std::memcpy (&gain, lineGain.data(), sizeof (gain));
    const float dampingNow = damping;
    std::array<float, numLines> mixed {};

    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t written = 0;
        const float input = (left[i] + right[i]) * 0.5f;

        // The write comes first, so that a pre-delay of 0 passes the input through.
        pre[preWrite] = input;
        written |= magnitudeBits (input);
        float x = pre[preRead];
        preWrite = advance (preWrite, preSize);
        preRead = advance (preRead, preSize);

        for (size_t k = 0; k < (size_t) numDiffusers; ++k)
        {
            const float delayed = diffuser[k][diffuserFrom[k]];
            const float y = x * -allpassCoefficient + delayed;
            const float stored = y * allpassCoefficient + x;
            diffuser[k][diffuserAt[k]] = stored;
            written |= magnitudeBits (stored);
            diffuserAt[k] = advance (diffuserAt[k], diffuserSize[k]);
            diffuserFrom[k] = advance (diffuserFrom[k], diffuserSize[k]);
            x = y;
        }
        const float diffused = x;

        Lines delayed {};
        for (size_t j = 0; j < (size_t) numLines; ++j)
            delayed[j] = line[j][lineFrom[j]];
        damped = (delayed - damped) * dampingNow + damped;

        // Unnormalised Walsh-Hadamard transform, natural order: butterflies of
        // distance 1, 2 and 4, each pair (a, b) becoming (a + b, a - b), done as
        // a + b * (+1 or -1), which rounds exactly as a - b does.
        Lines h = gain * damped;
        h = __builtin_shufflevector (h, h, 0, 0, 2, 2, 4, 4, 6, 6) + __builtin_shufflevector (h, h, 1, 1, 3, 3, 5, 5, 7, 7) * signsAt1;
        h = __builtin_shufflevector (h, h, 0, 1, 0, 1, 4, 5, 4, 5) + __builtin_shufflevector (h, h, 2, 3, 2, 3, 6, 7, 6, 7) * signsAt2;
        h = __builtin_shufflevector (h, h, 0, 1, 2, 3, 0, 1, 2, 3) + __builtin_shufflevector (h, h, 4, 5, 6, 7, 4, 5, 6, 7) * signsAt4;
        h = h * matrixScale;
        std::memcpy (mixed.data(), &h, sizeof (h));

        for (size_t j = 0; j < (size_t) numLines; ++j)
        {
            const float stored = (j % 2 == 0) ? diffused + mixed[j] : mixed[j] - diffused;
            line[j][lineAt[j]] = stored;
            written |= magnitudeBits (stored);
            lineAt[j] = advance (lineAt[j], lineSize[j]);
            lineFrom[j] = advance (lineFrom[j], lineSize[j]);
        }

        left[i] = (((mixed[2] + mixed[0]) + mixed[4]) + mixed[6]) * 0.5f;
        right[i] = (((mixed[3] + mixed[1]) + mixed[5]) + mixed[7]) * 0.5f;

        zeroWrites = written == 0 ? std::min (zeroWrites + 1, longestMemory) : 0;
    }

    predelayWrite = preWrite;
    diffuserWrite = diffuserAt;
    lineWrite = lineAt;
    std::memcpy (dampState.data(), &damped, sizeof (damped));
}
}

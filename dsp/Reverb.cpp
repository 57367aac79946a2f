#include "dsp/Reverb.h"

#include <algorithm>
#include <cmath>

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

int readPosition (int write, int delay, int size) noexcept
{
    return (write - delay + size) % size;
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

    setParameters (2.5f, 1.0f, 0.02);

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
    const int predelaySize = (int) predelay.size();
    std::array<float, numLines> mixed {};

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i] + right[i]) * 0.5f;

        predelay[(size_t) predelayWrite] = input;
        float x = predelay[(size_t) readPosition (predelayWrite, predelayLength, predelaySize)];
        predelayWrite = (predelayWrite + 1) % predelaySize;

        for (size_t k = 0; k < (size_t) numDiffusers; ++k)
        {
            auto& memory = diffusers[k];
            const int size = (int) memory.size();
            const float delayed = memory[(size_t) readPosition (diffuserWrite[k], diffuserLength[k], size)];
            const float y = x * -allpassCoefficient + delayed;
            memory[(size_t) diffuserWrite[k]] = y * allpassCoefficient + x;
            diffuserWrite[k] = (diffuserWrite[k] + 1) % size;
            x = y;
        }
        const float diffused = x;

        for (size_t j = 0; j < (size_t) numLines; ++j)
        {
            const auto& memory = lines[j];
            const float delayed = memory[(size_t) readPosition (lineWrite[j], lineLength[j], (int) memory.size())];
            dampState[j] = (delayed - dampState[j]) * damping + dampState[j];
            mixed[j] = lineGain[j] * dampState[j];
        }

        // Unnormalised Walsh-Hadamard transform, natural order.
        for (size_t distance = 1; distance < (size_t) numLines; distance *= 2)
            for (size_t start = 0; start < (size_t) numLines; start += 2 * distance)
                for (size_t p = start; p < start + distance; ++p)
                {
                    const float a = mixed[p];
                    const float b = mixed[p + distance];
                    mixed[p] = a + b;
                    mixed[p + distance] = a - b;
                }

        for (auto& value : mixed)
            value = value * matrixScale;

        for (size_t j = 0; j < (size_t) numLines; ++j)
        {
            auto& memory = lines[j];
            memory[(size_t) lineWrite[j]] = (j % 2 == 0) ? diffused + mixed[j] : mixed[j] - diffused;
            lineWrite[j] = (lineWrite[j] + 1) % (int) memory.size();
        }

        left[i] = (((mixed[2] + mixed[0]) + mixed[4]) + mixed[6]) * 0.5f;
        right[i] = (((mixed[3] + mixed[1]) + mixed[5]) + mixed[7]) * 0.5f;
    }
}
}

#include "dsp/StruckObject.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace qel
{
namespace
{
constexpr float silenceThreshold = 0.00001f;
constexpr double enableLimit = 0.45; // of the sample rate
constexpr double strikeTimeConstantSeconds = 0.004;
constexpr int chunkSize = ModeBank::chunkSize;
}

StruckObject::StruckObject() noexcept
{
    setSampleRate (44100.0);
}

std::array<ModeBank::Mode, StruckObject::numModes> StruckObject::modesFor (const ModeShape& shape, double fundamentalHz,
                                                                           double sampleRate) noexcept
{
    std::array<ModeBank::Mode, numModes> mode;
    for (size_t k = 0; k < (size_t) numModes; ++k)
    {
        const double frequency = shape.ratio[k] * fundamentalHz;
        mode[k].increment = frequency / sampleRate;
        mode[k].enabled = frequency < enableLimit * sampleRate;
        mode[k].decayFactor = shape.decayFactor[k];
        mode[k].gain = shape.gain[k];
    }
    return mode;
}

void StruckObject::setSampleRate (double newSampleRate) noexcept
{
    if (juce::exactlyEqual (newSampleRate, sampleRate))
        return;
    sampleRate = newSampleRate;
    bend.setSampleRate (sampleRate);
    strikeDecayFactor = static_cast<float> (std::exp (-1.0 / (sampleRate * strikeTimeConstantSeconds)));
}

void StruckObject::strike (const VoicePatch& patch, double fundamentalHz, float velocity, std::uint32_t noiseSeed,
                           double bendSemitones) noexcept
{
    auto modeSettings = modesFor (shapes.shapeFor (patch, sampleRate), fundamentalHz, sampleRate);
    bend.strike (modeSettings, bendSemitones);
    modes.start (modeSettings, 0.65f * velocity + 0.35f);
    strikeLevel = velocity * patch.strike;
    noiseState = noiseSeed;
}

void StruckObject::dampModes() noexcept
{
    modes.silence();
}

void StruckObject::silence() noexcept
{
    modes.silence();
    strikeLevel = 0.0f;
}

bool StruckObject::hasFallenSilent() const noexcept
{
    return modes.enabledLevelSum() < silenceThreshold && strikeLevel < silenceThreshold;
}

void StruckObject::renderBending (float* sums, int numSamples) noexcept
{
    // Control steps fall every controlPeriod samples from the start of a render:
    // a chunk starts on one, as chunkSize is a multiple of the period.
    static_assert (chunkSize % ModeBend::controlPeriod == 0, "chunks start on a control step");
    for (int done = 0; done < numSamples; done += ModeBend::controlPeriod)
    {
        bend.update (modes);
        modes.render (sums + done, std::min (ModeBend::controlPeriod, numSamples - done));
    }
}

void StruckObject::render (float* left, float* right, int numSamples) noexcept
{
    // Per sample: the modes' sum, then the strike noise, then half of it into each channel.
    alignas (64) float sums[chunkSize];
    for (int done = 0; done < numSamples; done += chunkSize)
    {
        const int length = std::min (chunkSize, numSamples - done);
        if (bend.isSettled())
            modes.render (sums, length);
        else
            renderBending (sums, length);

        // The strike only decays: once inaudible, it stays so, and the rest of
        // the chunk is the modes' sum alone.
        int i = 0;
        for (; i < length && strikeLevel > inaudibleLevel; ++i)
        {
            noiseState = noiseState * 1664525u + 1013904223u;
            const float white = static_cast<float> (noiseState >> 8) * 1.1920929e-7f - 1.0f;
            const float sample = (sums[i] + (white * strikeLevel) * 0.5f) * 0.5f;
            strikeLevel = strikeLevel * strikeDecayFactor;
            left[done + i] += sample;
            if (right != nullptr)
                right[done + i] += sample;
        }

        if (right == nullptr)
        {
            for (; i < length; ++i)
                left[done + i] += sums[i] * 0.5f;
        }
        else
        {
            for (; i < length; ++i)
            {
                const float sample = sums[i] * 0.5f;
                left[done + i] += sample;
                right[done + i] += sample;
            }
        }
    }
}
}

#include "plugin/SorvekVoice.h"

#include <algorithm>
#include <cmath>

namespace
{
// Frequency ratios of the modes, one row per material: Bell, Bar, Glass, Membrane.
constexpr double modeRatios[4][SorvekVoice::numModes] = {
    { 0.56, 0.92, 1.19, 1.71, 2.0, 2.74, 3.0, 3.76 },
    { 1.0, 2.76, 5.4, 8.93, 13.34, 18.64, 24.8, 31.9 },
    { 1.0, 2.32, 4.25, 6.63, 9.38, 12.5, 16.0, 19.9 },
    { 1.0, 1.59, 2.14, 2.3, 2.65, 2.92, 3.16, 3.5 },
};

// The Bell row is scaled so that its lowest mode sits on the note itself.
constexpr double bellFundamentalRatio = 0.56;

constexpr double lnOneThousandth = -6.9077553;
constexpr float silenceThreshold = 0.00001f;
constexpr float inaudibleLevel = 0.000001f;
constexpr int chunkSize = qel::ModeBank::chunkSize;
}

SorvekVoice::SorvekVoice (const VoiceParams* parameterSource)
    : params (parameterSource)
{
}

bool SorvekVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SorvekSound*> (sound) != nullptr;
}

void SorvekVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    const float material = params->material->load();
    const float decay = params->decay->load();
    const float bright = params->bright->load();
    const float strike = params->strike->load();
    const float inharm = params->inharm->load();

    const int materialIndex = static_cast<int> (material);
    const int row = std::clamp (materialIndex, 0, 3);
    const bool isBell = materialIndex <= 0;

    const double sampleRate = getSampleRate();
    const double stretch = static_cast<double> (0.06f * inharm + 1.0f);
    const double fundamental = std::pow (2.0, (midiNoteNumber - 69) / 12.0) * 440.0;
    const double noteDecaySeconds = static_cast<double> (decaySeconds (decay));
    const double brightnessBase = static_cast<double> (bright) + 0.5;
    const float startLevel = 0.65f * velocity + 0.35f;

    std::array<qel::ModeBank::Mode, numModes> mode;
    for (int k = 0; k < numModes; ++k)
    {
        auto& m = mode[(size_t) k];
        double ratio = std::pow (modeRatios[row][k], stretch);
        if (isBell)
            ratio = ratio / bellFundamentalRatio;

        const double frequency = ratio * fundamental;
        m.increment = frequency / sampleRate;
        m.enabled = frequency < 0.45 * sampleRate;

        // Higher modes ring shorter; each falls by 60 dB over its own time.
        const double modeSeconds = noteDecaySeconds / (1.0 + 0.8 * k);
        m.decayFactor = static_cast<float> (std::exp (lnOneThousandth / (modeSeconds * sampleRate)));

        m.gain = static_cast<float> (std::pow (brightnessBase, 0.7 * k)) / (1.0f + 0.7f * static_cast<float> (k));
    }
    modes.start (mode, startLevel);

    strikeLevel = velocity * strike;
    noiseState = static_cast<std::uint32_t> (midiNoteNumber) ^ 0x1234567u;
}

void SorvekVoice::stopNote (float, bool allowTailOff)
{
    // A struck object rings out by itself: only a hard stop silences it.
    if (allowTailOff)
        return;

    modes.silence();
    clearCurrentNote();
}

void SorvekVoice::cut() noexcept
{
    modes.silence();
    strikeLevel = 0.0f;
    clearCurrentNote();
}

bool SorvekVoice::hasFallenSilent() const noexcept
{
    return modes.enabledLevelSum() < silenceThreshold && strikeLevel < silenceThreshold;
}

void SorvekVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (hasFallenSilent())
    {
        clearCurrentNote();
        return;
    }

    const auto strikeDecayFactor = static_cast<float> (std::exp (-1.0 / (getSampleRate() * 0.004)));

    if (numSamples < 1)
        return;

    float* left = output.getWritePointer (0, startSample);
    float* right = output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr;

    // Per sample: the modes' sum, then the strike noise, then half of it into each channel.
    alignas (64) float sums[chunkSize];
    for (int done = 0; done < numSamples; done += chunkSize)
    {
        const int length = std::min (chunkSize, numSamples - done);
        modes.render (sums, length);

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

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

constexpr double twoPi = 6.28318530718;
constexpr double lnOneThousandth = -6.9077553;
constexpr float silenceThreshold = 0.00001f;
constexpr float inaudibleLevel = 0.000001f;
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
    const double decaySeconds = static_cast<double> (decay * decay * 12.0f + 0.3f);
    const double brightnessBase = static_cast<double> (bright) + 0.5;
    const float startLevel = 0.65f * velocity + 0.35f;

    for (int k = 0; k < numModes; ++k)
    {
        double ratio = std::pow (modeRatios[row][k], stretch);
        if (isBell)
            ratio = ratio / bellFundamentalRatio;

        const double frequency = ratio * fundamental;
        modeIncrement[(size_t) k] = frequency / sampleRate;
        modeEnabled[(size_t) k] = frequency < 0.45 * sampleRate;

        // Higher modes ring shorter; each falls by 60 dB over its own time.
        const double modeSeconds = decaySeconds / (1.0 + 0.8 * k);
        modeDecayFactor[(size_t) k] = static_cast<float> (std::exp (lnOneThousandth / (modeSeconds * sampleRate)));

        modeGain[(size_t) k] = static_cast<float> (std::pow (brightnessBase, 0.7 * k))
                               / (1.0f + 0.7f * static_cast<float> (k));
        modeLevel[(size_t) k] = startLevel;
        modePhase[(size_t) k] = 0.0;
    }

    strikeLevel = velocity * strike;
    noiseState = static_cast<std::uint32_t> (midiNoteNumber) ^ 0x1234567u;
}

void SorvekVoice::stopNote (float, bool allowTailOff)
{
    // A struck object rings out by itself: only a hard stop silences it.
    if (allowTailOff)
        return;

    modeLevel.fill (0.0f);
    clearCurrentNote();
}

bool SorvekVoice::hasFallenSilent() const noexcept
{
    float sum = 0.0f;
    for (int k = 0; k < numModes; ++k)
        if (modeEnabled[(size_t) k])
            sum = sum + modeLevel[(size_t) k];

    return sum < silenceThreshold && strikeLevel < silenceThreshold;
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

    const bool stereo = output.getNumChannels() > 1;

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        float out = 0.0f;

        for (size_t k = 0; k < (size_t) numModes; ++k)
        {
            if (! modeEnabled[k] || modeLevel[k] < inaudibleLevel)
                continue;

            double phase = modeIncrement[k] + modePhase[k];
            if (phase >= 1.0)
                phase = phase - 1.0;
            modePhase[k] = phase;

            const auto s = static_cast<float> (std::sin (phase * twoPi));
            out = out + (s * modeGain[k]) * modeLevel[k];
            modeLevel[k] = modeLevel[k] * modeDecayFactor[k];
        }

        if (strikeLevel > inaudibleLevel)
        {
            noiseState = noiseState * 1664525u + 1013904223u;
            const float white = static_cast<float> (noiseState >> 8) * 1.1920929e-7f - 1.0f;
            out = out + (white * strikeLevel) * 0.5f;
            strikeLevel = strikeLevel * strikeDecayFactor;
        }

        out = out * 0.5f;
        output.addSample (0, i, out);
        if (stereo)
            output.addSample (1, i, out);
    }
}

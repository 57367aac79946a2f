#pragma once

#include "dsp/ModeBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// Live parameter values a voice reads when it strikes a note.
struct VoiceParams
{
    std::atomic<float>* material = nullptr;
    std::atomic<float>* decay = nullptr;
    std::atomic<float>* bright = nullptr;
    std::atomic<float>* strike = nullptr;
    std::atomic<float>* inharm = nullptr;
};

class SorvekSound final : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

// A struck object: eight exponentially decaying sine modes plus a short noise burst.
// The voice maps the note and the parameters onto the modes and runs their life
// cycle; the mode bank sounds them.
class SorvekVoice final : public juce::SynthesiserVoice
{
public:
    static constexpr int numModes = qel::ModeBank::numModes;

    explicit SorvekVoice (const VoiceParams* parameterSource);
    ~SorvekVoice() override = default;

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

    using juce::SynthesiserVoice::renderNextBlock;

    // Silent from now on, strike noise included, and free at once: what All Sound Off asks.
    void cut() noexcept;

    // The time in which mode 0 falls by 60 dB, at a decay setting of 0 to 1.
    static float decaySeconds (float decay) noexcept { return decay * decay * 12.0f + 0.3f; }

    // The longest a note can sound: every mode starts at a level of at most 1 and
    // stops below 0.000001, 120 dB down, at 60 dB per decay time (mode 0's is the
    // longest), so no note outlasts twice the longest decay time.
    static double longestRingSeconds() noexcept { return 2.0 * static_cast<double> (decaySeconds (1.0f)); }

private:
    bool hasFallenSilent() const noexcept;

    const VoiceParams* params;
    qel::ModeBank modes;
    float strikeLevel = 0.0f;
    std::uint32_t noiseState = 1;
};

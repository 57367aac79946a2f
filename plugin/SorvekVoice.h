#pragma once

#include "dsp/StruckObject.h"
#include "plugin/LiveTuning.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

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

// The synthesiser's voice: it strikes the engine's struck object with the note's
// frequency in the tuning and the parameters' values, bends it with its channel's
// pitch wheel, and frees itself once the object is silent.
class SorvekVoice final : public juce::SynthesiserVoice
{
public:
    explicit SorvekVoice (const VoiceParams* parameterSource, const LiveTuning& tuningSource = LiveTuning::standard());
    ~SorvekVoice() override = default;

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

    using juce::SynthesiserVoice::renderNextBlock;

    // Silent from now on, strike noise included, and free at once: what All Sound Off asks.
    void cut() noexcept;

private:
    const VoiceParams* params;
    const LiveTuning& tuning;
    qel::StruckObject object;
};

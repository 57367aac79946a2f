#pragma once

#include "plugin/SorvekSynthesiser.h"
#include "plugin/SorvekVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// The sound engine written the straightforward way, one sample at a time with
// the library's own sine, exactly as the formulas read. The plug-in's engine is
// optimised; it must produce the very same samples.
namespace reference
{
// The keys' fundamentals (NaN: the key does not sound) and the pitch wheel's range.
struct Tuning
{
    std::array<double, 128> hz {};
    int bendRange = 0;
};

class Voice final : public juce::SynthesiserVoice
{
public:
    Voice (const VoiceParams* source, const Tuning* tuningSource)
        : params (source),
          tuning (tuningSource)
    {
    }

    bool canPlaySound (juce::SynthesiserSound* sound) override { return dynamic_cast<SorvekSound*> (sound) != nullptr; }
    void startNote (int note, float velocity, juce::SynthesiserSound*, int) override;
    void stopNote (float, bool allowTailOff) override;
    void pitchWheelMoved (int position) override { bendTarget = bendOf (position); }
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // All Sound Off: silent at once, noise included.
    void cut();

private:
    double bendOf (int wheelPosition) const;
    void bendStep();

    const VoiceParams* params;
    const Tuning* tuning;
    std::array<double, 8> modePhase {}, modeIncrement {}, unbentIncrement {}, modeIncrementStep {}, incrementTarget {};
    std::array<float, 8> modeGain {}, modeLevel {}, modeDecayFactor {}, unbentGain {}, fade {};
    std::array<float, 8> modeGainStep {}, gainTarget {};
    double bendNow = 0.0, bendTarget = 0.0, bendRatio = 1.0;
    float strikeLevel = 0.0f;
    std::array<bool, 8> modeEnabled {};
    std::uint32_t noiseState = 1;
};

class Reverb
{
public:
    void prepare (double rate);
    void setParameters (float decaySeconds, float sizeFactor, double predelaySeconds);
    void process (float* left, float* right, int numSamples);

private:
    double sampleRate = 48000.0;
    std::array<std::vector<float>, 8> lines;
    std::array<std::vector<float>, 4> diffusers;
    std::vector<float> predelay;
    std::array<double, 8> lineMs {};
    std::array<int, 8> lineLength {}, lineWrite {};
    std::array<float, 8> lineGain {}, dampState {};
    std::array<int, 4> diffuserLength {}, diffuserWrite {};
    int predelayWrite = 0, predelayLength = 0;
    float damping = 0.41f;
};

// The plug-in's voice allocation, with All Sound Off cutting these voices; a key
// the tuning leaves silent starts nothing.
class Synth final : public SorvekSynthesiser
{
public:
    explicit Synth (const Tuning* tuningSource)
        : tuning (tuningSource)
    {
    }

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

protected:
    void handleMidiEvent (const juce::MidiMessage& message) override;

private:
    const Tuning* tuning;
};

// The whole instrument: synthesiser, Space, drive, volume, as one block function.
class Instrument
{
public:
    Instrument();

    void prepare (double rate);
    void setParameter (const char* id, float plainValue);
    void setTuning (const std::array<double, 128>& keyHz, int bendRange);
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

private:
    void resetDrive();
    void outputStage (juce::AudioBuffer<float>& buffer, int start, int end);

    double sampleRate = 48000.0;
    std::atomic<float> material { 0.0f }, decay { 0.5f }, bright { 0.5f }, strike { 0.3f }, inharm { 0.3f };
    float space = 0.35f, drive = 0.1f, volume = -8.0f;
    VoiceParams voiceParams { &material, &decay, &bright, &strike, &inharm };
    Tuning tuning;
    Synth synth { &tuning };
    std::array<double, 2> lastArgument {}, lastAntiderivative {};
    juce::SmoothedValue<float> driveGain { 1.0f }, volumeGain { 1.0f };
    Reverb reverb;
    juce::AudioBuffer<float> wetBuffer;
};
}

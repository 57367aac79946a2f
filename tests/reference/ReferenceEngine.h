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
class Voice final : public juce::SynthesiserVoice
{
public:
    explicit Voice (const VoiceParams* source)
        : params (source)
    {
    }

    bool canPlaySound (juce::SynthesiserSound* sound) override { return dynamic_cast<SorvekSound*> (sound) != nullptr; }
    void startNote (int note, float velocity, juce::SynthesiserSound*, int) override;
    void stopNote (float, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // All Sound Off: silent at once, noise included.
    void cut();

private:
    const VoiceParams* params;
    std::array<double, 8> modePhase {}, modeIncrement {};
    std::array<float, 8> modeGain {}, modeLevel {}, modeDecayFactor {};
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

// The plug-in's voice allocation, with All Sound Off cutting these voices.
class Synth final : public SorvekSynthesiser
{
protected:
    void handleMidiEvent (const juce::MidiMessage& message) override;
};

// The whole instrument: synthesiser, Space, drive, volume, as one block function.
class Instrument
{
public:
    Instrument();

    void prepare (double rate);
    void setParameter (const char* id, float plainValue);
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

private:
    void resetDrive();
    void outputStage (juce::AudioBuffer<float>& buffer, int start, int end);

    double sampleRate = 48000.0;
    std::atomic<float> material { 0.0f }, decay { 0.5f }, bright { 0.5f }, strike { 0.3f }, inharm { 0.3f };
    float space = 0.35f, drive = 0.1f, volume = -8.0f;
    VoiceParams voiceParams { &material, &decay, &bright, &strike, &inharm };
    Synth synth;
    std::array<double, 2> lastArgument {}, lastAntiderivative {};
    juce::SmoothedValue<float> driveGain { 1.0f }, volumeGain { 1.0f };
    Reverb reverb;
    juce::AudioBuffer<float> wetBuffer;
};
}

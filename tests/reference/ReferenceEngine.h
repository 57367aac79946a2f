#pragma once

#include "plugin/processor/ChannelFollower.h"
#include "plugin/processor/PlayingVoice.h"
#include "plugin/processor/SorvekSynthesiser.h"
#include "plugin/processor/SorvekVoice.h"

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

// One struck note's modes and noise, sample by sample.
struct Ring
{
    std::array<double, 8> modePhase {}, modeIncrement {}, unbentIncrement {}, modeIncrementStep {}, incrementTarget {};
    std::array<float, 8> modeGain {}, modeLevel {}, modeDecayFactor {}, baseDecayFactor {}, unbentGain {}, fade {};
    std::array<float, 8> modeGainStep {}, gainTarget {};
    double bendNow = 0.0, bendTarget = 0.0, bendRatio = 1.0;
    double dampNow = 0.0, dampTarget = 0.0;
    double brightNow = 0.0, brightTarget = 0.0, brightStruck = 0.0;
    float strikeLevel = 0.0f;
    float fadeGain = 1.0f, fadeStep = 0.0f;
    int fadeLeft = 0;
    std::array<bool, 8> modeEnabled {};
    std::uint32_t noiseState = 1;

    void controlStep (double sr);
    float nextSample (float strikeDecay); // the note's sample, halved, faded where it fades
    float levelSum() const;
    void silence();
};

class Voice final : public PlayingVoice
{
public:
    Voice (const VoiceParams* source, const Tuning* tuningSource, const VoiceSources& voiceSources)
        : params (source),
          tuning (tuningSource),
          sources (voiceSources),
          follower (*sources.channels, *sources.tuning, *sources.playing)
    {
    }

    bool canPlaySound (juce::SynthesiserSound* sound) override { return dynamic_cast<SorvekSound*> (sound) != nullptr; }
    void startNote (int note, float velocity, juce::SynthesiserSound*, int) override;
    void stopNote (float, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    float loudness() const noexcept override { return current.levelSum(); }
    void fadeOut() noexcept override;
    bool isFadingOut() const noexcept override { return outgoing.fadeLeft > 0; }
    void cut() noexcept override;
    // Notes named by a host are not the reference's business.
    const HostNote& hostNote() const noexcept override { return unnamed; }
    void change (const NoteChange&) noexcept override {}

private:
    const VoiceParams* params;
    const Tuning* tuning;
    VoiceSources sources;
    ChannelFollower follower;
    Ring current, outgoing;
    bool released = false;
    HostNote unnamed;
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

// The plug-in's voice allocation, channel controllers and velocity curves; a key
// the tuning leaves silent starts nothing.
class Synth final : public SorvekSynthesiser
{
public:
    explicit Synth (const Tuning* tuningSource)
        : tuning (tuningSource)
    {
    }

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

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
    void setPlaying (const SoundSettings& settings) { playing.set (settings); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

private:
    void resetDrive();
    void outputStage (juce::AudioBuffer<float>& buffer, int start, int end);

    double sampleRate = 48000.0;
    std::atomic<float> material { 0.0f }, decay { 0.5f }, bright { 0.5f }, strike { 0.3f }, inharm { 0.3f };
    float space = 0.35f, drive = 0.1f, volume = -8.0f;
    VoiceParams voiceParams { &material, &decay, &bright, &strike, &inharm };
    Tuning tuning;
    LiveTuning liveTuning; // the wheel's range, for the channels' bends
    LivePlaying playing;
    Synth synth { &tuning };
    std::array<double, 2> lastArgument {}, lastAntiderivative {};
    juce::SmoothedValue<float> driveGain { 1.0f }, volumeGain { 1.0f };
    Reverb reverb;
    juce::AudioBuffer<float> wetBuffer;
};
}

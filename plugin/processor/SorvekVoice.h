#pragma once

#include "dsp/NoteLevel.h"
#include "dsp/StruckObject.h"
#include "plugin/processor/ChannelFollower.h"
#include "plugin/processor/LivePlaying.h"
#include "plugin/processor/LiveTuning.h"
#include "plugin/processor/MidiChannels.h"
#include "plugin/processor/PlayingVoice.h"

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

// What a voice plays by besides the parameters: the tuning, the playing settings
// and every channel's controllers.
struct VoiceSources
{
    const LiveTuning* tuning = &LiveTuning::standard();
    const LivePlaying* playing = &LivePlaying::standard();
    const MidiChannels* channels = &MidiChannels::resting();
    HostNotes* hostNotes = nullptr; // where a note the host named is started and ended
};

// The synthesiser's voice: it strikes the engine's struck object with the note's
// frequency in the tuning and the parameters' values, plays it on by its channel
// (bend, damping, pressure, slide), and frees itself once the object is silent. A
// note it gives up for another fades out beside the new one, unless the voice
// plays as specified, where it stops at once.
class SorvekVoice final : public PlayingVoice
{
public:
    explicit SorvekVoice (const VoiceParams* parameterSource, const VoiceSources& sources = {});
    ~SorvekVoice() override = default;

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

    using juce::SynthesiserVoice::renderNextBlock;

    float loudness() const noexcept override { return object.loudness(); }
    void fadeOut() noexcept override;
    bool isFadingOut() const noexcept override { return outgoing.isFadingOut(); }
    void cut() noexcept override;
    const HostNote& hostNote() const noexcept override { return named; }
    void change (const NoteChange& change) noexcept override;

private:
    // What the host changed of this note alone; unchanged, it plays as its channel says.
    struct NoteControls
    {
        double tuning = 0.0;
        float pressure = -1.0f;
        float brightness = -1.0f;
    };

    qel::NoteExpression expression() noexcept;
    // Adds a sound to the output, at its level where that is not unity.
    static void render (qel::StruckObject& sound, qel::NoteLevel& soundLevel, juce::AudioBuffer<float>& output, int startSample,
                        int numSamples) noexcept;
    // The voice is free; the host learns that the note it named has ended.
    void finishNote() noexcept;

    bool isReleased() const noexcept { return released || ! isKeyDown(); }
    int channel() const;

    const VoiceParams* params;
    VoiceSources sources;
    ChannelFollower follower;
    qel::StruckObject object;
    qel::StruckObject outgoing;          // a note given up, fading out
    qel::NoteLevel level, outgoingLevel; // each sound's level, as the host set it
    NoteControls controls;
    HostNote named;
    bool released = false;
};

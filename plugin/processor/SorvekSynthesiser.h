#pragma once

#include "plugin/processor/HostNotes.h"
#include "plugin/processor/LivePlaying.h"
#include "plugin/processor/LiveTuning.h"
#include "plugin/processor/MidiChannels.h"
#include "plugin/settings/SettingsStateFormat.h"

#include <juce_audio_basics/juce_audio_basics.h>

// juce::Synthesiser with the framework's own stealing rules, chosen without the
// framework's heap allocation and extra lock, so that stealing a voice is safe on
// the audio thread. It holds voices for the largest voice count and plays as many
// as the settings ask; it keeps every channel's controllers for the voices to play
// by, and shapes each velocity by the settings' curve. With every playing setting
// at its default, it plays as the framework's synthesiser of eight voices would.
class SorvekSynthesiser : public juce::Synthesiser
{
public:
    static constexpr int maxVoices = SettingsStateFormat::largestVoiceCount;

    // The lock the framework holds while rendering and while handling MIDI.
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    // Silences every voice at once, strike noise included. Never allocates.
    void allSoundOff() noexcept;

    // A key the tuning leaves unmapped starts no note.
    void setTuning (const LiveTuning& tuningToFollow) noexcept { tuning = &tuningToFollow; }
    void setPlaying (const LivePlaying& playingToFollow) noexcept { playing = &playingToFollow; }

    // How many of the voices notes may take: the settings' count.
    int voicesInUse() const noexcept;

    // What the voices play by: every channel's controllers.
    const MidiChannels& channels() const noexcept { return channelState; }

    // The notes as a host that names them one by one knows them (CLAP).
    HostNotes& hostNotes() noexcept { return namedNotes; }

    // Applies a host's change to the sounding notes it matches. Audio thread only.
    void changeNotes (const NoteChange& change) noexcept;

    // The changes that the block's markers (NoteChangeMarker) stand for, while it renders.
    void setNoteChanges (const NoteChange* changes, int count) noexcept
    {
        noteChanges = changes;
        numNoteChanges = changes != nullptr ? count : 0;
    }

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

    // A key's velocity (0 to 1) shaped by a curve: as it is, its square root, its
    // square, or the fixed velocity (1 to 127) for every key.
    static float shapedVelocity (float velocity, VelocityCurve curve, int fixedVelocity) noexcept;

protected:
    // All Sound Off cuts every voice first; then the framework's handling.
    void handleMidiEvent (const juce::MidiMessage& message) override;

    // Only the voices in use, and those still fading out, play.
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

    juce::SynthesiserVoice* findFreeVoice (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber,
                                           bool stealIfNoneAvailable) const override;
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                              int midiNoteNumber) const override;

private:
    juce::SynthesiserVoice* frameworkVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiNoteNumber) const;
    juce::SynthesiserVoice* quietestReleasedVoice (juce::SynthesiserSound* soundToPlay) const;

    const LiveTuning* tuning = &LiveTuning::standard();
    const LivePlaying* playing = &LivePlaying::standard();
    MidiChannels channelState;
    HostNotes namedNotes;
    const NoteChange* noteChanges = nullptr;
    int numNoteChanges = 0;
    int voicesPlaying = SoundSettings::defaultVoices;
};

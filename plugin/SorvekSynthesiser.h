#pragma once

#include "plugin/LiveTuning.h"

#include <juce_audio_basics/juce_audio_basics.h>

// juce::Synthesiser with the framework's own stealing rules, chosen without the
// framework's heap allocation and extra lock, so that stealing a voice is safe on
// the audio thread.
class SorvekSynthesiser : public juce::Synthesiser
{
public:
    static constexpr int maxVoices = 8;

    // The lock the framework holds while rendering and while handling MIDI.
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    // Silences every voice at once, strike noise included. Never allocates.
    void allSoundOff() noexcept;

    // A key the tuning leaves unmapped starts no note.
    void setTuning (const LiveTuning& tuningToFollow) noexcept { tuning = &tuningToFollow; }
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

protected:
    // All Sound Off cuts every voice first; then the framework's handling.
    void handleMidiEvent (const juce::MidiMessage& message) override;

    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                              int midiNoteNumber) const override;

private:
    const LiveTuning* tuning = &LiveTuning::standard();
};

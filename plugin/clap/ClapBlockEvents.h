#pragma once

#include "ClapParameters.h"
#include "plugin/processor/HostNotes.h"

#include <clap/events.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>

namespace qel::clap
{
// One block's input events in the processor's terms: the notes (both dialects) as
// MIDI, the host's ids for the notes it starts, its changes to single notes, a
// program change, and the parameter values, which are applied at once. Events on
// another port, or addressed outside MIDI's channels and keys, are left out.
class ClapBlockEvents
{
public:
    static constexpr int maximumNoteChanges = 1024;

    // Room for the MIDI of a busy block, reserved off the audio thread.
    void reserve();

    void read (const clap_input_events_t& in, uint32_t numFrames, HostNotes& notes, ClapParameters& parameters) noexcept;

    juce::MidiBuffer midi;
    std::array<NoteChange, maximumNoteChanges> changes {};
    int numChanges = 0;
    std::optional<int> program;

private:
    void note (const clap_event_note_t& event, uint32_t time, HostNotes& notes) noexcept;
    void change (int32_t id, int channel, int key, NoteDimension dimension, double value, uint32_t time) noexcept;
    void midiMessage (const clap_event_midi_t& event, uint32_t time, HostNotes& notes) noexcept;
};

// The instrument's one note port and one audio port.
constexpr int16_t notePort = 0;
}

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// Where a host's change to its notes takes effect among a block's MIDI events: a
// system-exclusive message of the non-commercial maker id holding the change's
// index in the block's list. The synthesiser reads it only while such a list is
// given, so the same bytes from a MIDI input change nothing.
namespace NoteChangeMarker
{
// At most this many changes a block.
constexpr int maximumIndex = 16383;

// Returns false where the index does not fit. Grows the buffer only past its reserved size.
bool add (juce::MidiBuffer& midi, int sample, int index);

std::optional<int> indexOf (const juce::MidiMessage& message) noexcept;
}

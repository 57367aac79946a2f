#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace qel::render
{
// Channel messages to play, time-stamped in seconds, in time order.
struct Score
{
    juce::MidiMessageSequence events;
    double lengthSeconds = 0.0; // time of the last event
};

struct LoadedScore
{
    Score score;
    juce::String error; // empty when the data made a score
};

// A Standard MIDI File: all tracks merged, the tempo map honoured.
LoadedScore readMidiFile (const juce::File& file);
LoadedScore readMidiData (const void* data, size_t numBytes);

// A short phrase that shows off a preset: an arpeggio, then a chord.
Score demoPhrase();

// `phrase` repeated `times` times, each copy starting `spacingSeconds` after the last.
Score repeated (const Score& phrase, int times, double spacingSeconds);
}

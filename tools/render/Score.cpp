/*
 * Builds scores, either from Standard MIDI File data or from a phrase in code, and repeats them at
 * a fixed spacing. Each route collects time-stamped messages, sorts them, pairs note-ons with
 * note-offs and takes the length from the last event. Loading reports failure through the error
 * text, with an empty score beside it.
 */
#include "Score.h"

namespace qel::render
{
namespace
{
// Longer than any song; a file claiming more is corrupt.
constexpr double maximumSeconds = 24.0 * 3600.0;

// Tempo, text and other meta events have done their work once times are in seconds; what passes
// here is channel messages, whose channel is 1 to 16.
bool isPlayable (const juce::MidiMessage& message)
{
    return ! message.isMetaEvent() && ! message.isSysEx() && message.getChannel() > 0;
}
}

LoadedScore readMidiData (const void* data, size_t numBytes)
{
    juce::MemoryInputStream stream (data, numBytes, false);
    juce::MidiFile file;
    if (numBytes == 0 || ! file.readFrom (stream, true))
        return { {}, "not a Standard MIDI File, or a damaged one" };

    if (file.getTimeFormat() == 0)
        return { {}, "the MIDI file has no valid time format" };

    // This has to come before the loop drops meta events, because the conversion needs their
    // tempos. At 120 beats a minute and 480 ticks a beat, tick 480 becomes 0.5 s.
    file.convertTimestampTicksToSeconds();

    Score score;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* event : *file.getTrack (t))
        {
            const double time = event->message.getTimeStamp();
            // Checked ahead of the playable test, so a bad time on a meta event also rejects the
            // file.
            if (! std::isfinite (time) || time < 0.0 || time > maximumSeconds)
                return { {}, "the MIDI file's timing is damaged" };
            if (isPlayable (event->message))
                score.events.addEvent (event->message);
        }

    score.events.sort();
    score.events.updateMatchedPairs();
    // A file with no playable events is not an error: it gives an empty score of length 0.
    if (score.events.getNumEvents() > 0)
        score.lengthSeconds = score.events.getEndTime();

    return { score, {} };
}

LoadedScore readMidiFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return { {}, "no such MIDI file: " + file.getFullPathName() };

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return { {}, "cannot read MIDI file " + file.getFullPathName() };

    auto loaded = readMidiData (data.getData(), data.getSize());
    if (loaded.error.isNotEmpty())
        loaded.error = file.getFileName() + ": " + loaded.error;
    return loaded;
}

Score demoPhrase()
{
    struct Note
    {
        double start;
        int note;
        float velocity;
    };
    const Note notes[] = {
        { 0.00, 60, 0.90f }, { 0.25, 64, 0.70f }, { 0.50, 67, 0.75f }, { 0.75, 72, 0.85f },
        { 1.00, 76, 0.60f }, { 1.50, 48, 1.00f }, { 1.50, 55, 0.80f }, { 1.50, 64, 0.80f },
    };

    Score score;
    // Each note lasts 0.2 s, less than the 0.25 s step of the arpeggio, so its notes do not
    // overlap. The chord at 1.50 ends the phrase at 1.7 s.
    for (const auto& n : notes)
    {
        score.events.addEvent (juce::MidiMessage::noteOn (1, n.note, n.velocity).withTimeStamp (n.start));
        score.events.addEvent (juce::MidiMessage::noteOff (1, n.note).withTimeStamp (n.start + 0.2));
    }
    score.events.sort();
    score.events.updateMatchedPairs();
    score.lengthSeconds = score.events.getEndTime();
    return score;
}

// Copy i is shifted by i times the spacing: three demo phrases 2 s apart start at 0, 2 and 4 s and
// end at 5.7 s. A spacing shorter than the phrase interleaves the copies, and zero times gives an
// empty score.
Score repeated (const Score& phrase, int times, double spacingSeconds)
{
    Score score;
    for (int i = 0; i < times; ++i)
        score.events.addSequence (phrase.events, spacingSeconds * i);
    score.events.sort();
    score.events.updateMatchedPairs();
    score.lengthSeconds = score.events.getNumEvents() > 0 ? score.events.getEndTime() : 0.0;
    return score;
}
}

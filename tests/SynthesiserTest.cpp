/*
 * Feeds the same random events to a plain juce::Synthesiser and to SorvekSynthesiser and requires
 * after each block that every voice plays the same note in both. The second one's render call is
 * also watched for memory allocations. Both are filled from one rig whose parameter values the
 * voices reach by pointer, so the rig is declared first and outlives them.
 */
#include "plugin/processor/SorvekSynthesiser.h"
#include "plugin/processor/SorvekVoice.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
struct Rig
{
    std::atomic<float> material { 0.0f }, decay { 1.0f }, bright { 0.5f }, strike { 0.3f }, inharm { 0.3f };
    VoiceParams params { &material, &decay, &bright, &strike, &inharm };

    void fill (juce::Synthesiser& synth)
    {
        synth.addSound (new SorvekSound());
        for (int i = 0; i < 8; ++i)
            synth.addVoice (new SorvekVoice (&params));
        synth.setNoteStealingEnabled (true);
        synth.setCurrentPlaybackSampleRate (48000.0);
    }
};

std::vector<int> playingNotes (const juce::Synthesiser& synth)
{
    std::vector<int> notes;
    // Kept in voice order, with -1 for an idle voice, so the right note on the wrong voice also
    // counts as a difference.
    for (int i = 0; i < synth.getNumVoices(); ++i)
        notes.push_back (synth.getVoice (i)->getCurrentlyPlayingNote());
    return notes;
}
}

TEST (Synthesiser, StealsExactlyTheVoicesTheFrameworkWouldWithoutAllocating)
{
    Rig rig;
    juce::Synthesiser framework;
    SorvekSynthesiser ours;
    rig.fill (framework);
    rig.fill (ours);

    std::mt19937 random (1234);
    juce::AudioBuffer<float> buffer (2, 64);
    long allocations = 0;

    for (int step = 0; step < 3000; ++step)
    {
        juce::MidiBuffer midi;
        const int note = 36 + (int) (random() % 24);
        // Four draws in six start a note, so 24 keys compete for eight voices. Controller 64 is
        // the sustain pedal, which holds released notes.
        switch (random() % 6)
        {
            case 0: midi.addEvent (juce::MidiMessage::noteOff (1, note), 0); break;
            case 1: midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, (random() % 2) * 127), 0); break;
            default: midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0); break;
        }

        buffer.clear();
        framework.renderNextBlock (buffer, midi, 0, 64);
        buffer.clear();
        {
            // The braces limit the count to this one call; the comparison below allocates.
            const ScopedAllocationCounter counter;
            ours.renderNextBlock (buffer, midi, 0, 64);
            allocations += counter.count();
        }
        ASSERT_EQ (playingNotes (ours), playingNotes (framework)) << "step " << step;
    }

    EXPECT_TRUE (allocations == 0 || ! ScopedAllocationCounter::isAvailable()) << allocations;
}

/*
 * Follows a voice from its start to the moment it is free again: hard stops, a natural end, the
 * channels it writes and being taken over by another note. Most tests drive a single voice inside
 * a plain juce::Synthesiser, sometimes calling the voice directly to control exactly how many
 * samples it renders. The last test goes through the whole processor, because it needs note
 * changes from a host and several voices.
 */
#include "plugin/processor/NoteChangeMarker.h"
#include "plugin/processor/SorvekVoice.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{
// Accepts any note and channel, so a voice can refuse it only for its type.
struct OtherSound final : juce::SynthesiserSound
{
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

// The voice reaches the parameter values by pointer, so tests can change them after construction.
// Strike starts at 0, which keeps strike noise out of tests that expect silence after a stop.
struct SynthRig
{
    std::atomic<float> material { 0.0f }, decay { 0.0f }, bright { 0.5f }, strike { 0.0f }, inharm { 0.3f };
    VoiceParams params { &material, &decay, &bright, &strike, &inharm };
    juce::Synthesiser synth;
    juce::AudioBuffer<float> buffer { 2, 512 };

    SynthRig()
    {
        synth.addSound (new SorvekSound());
        synth.addVoice (new SorvekVoice (&params));
        synth.setCurrentPlaybackSampleRate (48000.0);
    }

    juce::SynthesiserVoice& voice() { return *synth.getVoice (0); }

    float renderBlock()
    {
        // Voices add to the buffer, so without clearing it the peak would include the block
        // before.
        buffer.clear();
        juce::MidiBuffer none;
        synth.renderNextBlock (buffer, none, 0, buffer.getNumSamples());
        return buffer.getMagnitude (0, buffer.getNumSamples());
    }
};
}

TEST (VoiceLifecycle, PlaysOnlyItsOwnSound)
{
    SynthRig rig;
    OtherSound other;
    SorvekSound own;
    EXPECT_TRUE (rig.voice().canPlaySound (&own));
    EXPECT_FALSE (rig.voice().canPlaySound (&other));
    EXPECT_FALSE (rig.voice().canPlaySound (nullptr));
    EXPECT_TRUE (own.appliesToNote (0) && own.appliesToChannel (16));
}

TEST (VoiceLifecycle, HardStopSilencesAndFreesAtOnce)
{
    SynthRig rig;
    rig.synth.noteOn (1, 60, 1.0f);
    EXPECT_GT (rig.renderBlock(), 0.05f);

    // Channel 0 means every channel, and false asks for no tail.
    rig.synth.allNotesOff (0, false);
    EXPECT_FALSE (rig.voice().isVoiceActive());
    EXPECT_EQ (rig.renderBlock(), 0.0f);
}

TEST (VoiceLifecycle, HardStopLetsTheStrikeNoiseFinish)
{
    SynthRig rig;
    rig.strike = 1.0f;
    rig.synth.noteOn (1, 60, 1.0f);
    rig.buffer.clear();
    // Only 8 samples, so that the strike noise is still under way when the stop comes.
    rig.voice().renderNextBlock (rig.buffer, 0, 8);

    rig.voice().stopNote (0.0f, false);
    EXPECT_FALSE (rig.voice().isVoiceActive());
    // The voice already counts as free, yet it must still add the rest of its noise when rendered.
    EXPECT_GT (rig.renderBlock(), 0.0f);
}

TEST (VoiceLifecycle, NaturalEndFreesTheVoiceEvenOnAnEmptyRender)
{
    SynthRig rig;
    rig.synth.noteOn (1, 60, 1.0f);

    // Decay 0 lasts about 0.6 s: one long render takes it below the end threshold.
    juce::AudioBuffer<float> longBuffer (1, 48000);
    longBuffer.clear();
    rig.voice().renderNextBlock (longBuffer, 0, 48000);
    // The render that crosses the threshold leaves the voice active; the next call frees it, even
    // when asked for 0 samples.
    EXPECT_TRUE (rig.voice().isVoiceActive());

    rig.voice().renderNextBlock (longBuffer, 0, 0);
    EXPECT_FALSE (rig.voice().isVoiceActive());
}

TEST (VoiceLifecycle, WritesChannelsZeroAndOneOnly)
{
    for (const int channels : { 1, 2, 3 })
    {
        SynthRig rig;
        rig.buffer.setSize (channels, 64);
        rig.synth.noteOn (1, 69, 1.0f);
        rig.renderBlock();

        const auto& buffer = rig.buffer;
        EXPECT_GT (buffer.getMagnitude (0, 0, 64), 0.001f);
        // The channel count is checked first, because reading a channel the buffer lacks is out of
        // bounds.
        const float secondChannel = channels > 1 ? buffer.getRMSLevel (1, 0, 64) : 0.0f;
        const float thirdChannel = channels > 2 ? buffer.getMagnitude (2, 0, 64) : 0.0f;
        EXPECT_EQ (secondChannel, channels > 1 ? buffer.getRMSLevel (0, 0, 64) : 0.0f);
        EXPECT_EQ (thirdChannel, 0.0f);
    }
}

// A note whose level a host set fades out from that level when another note
// takes its voice over, not from full level: with eight voices, the ninth note
// sounds as it does with voices to spare.
TEST (VoiceLifecycle, ANoteTakenOverFadesFromTheLevelItsHostSet)
{
    const auto ninthNote = [] (int voices)
    {
        ProcessorRig rig;
        // Space and drive are zero in both runs, so the comparison rests on the voices alone.
        rig.setParameter ("space", 0.0f);
        rig.setParameter ("drive", 0.0f);
        SoundSettings settings;
        settings.voices = voices;
        settings.damping = 0.5f; // a playing setting off its default: a note taken over fades out
        rig.processor.settings.restore (settings);

        // Eight held notes; every note's level goes to nothing.
        const NoteChange silence { -1, -1, -1, NoteDimension::volume, 0.0 };
        juce::AudioBuffer<float> buffer (2, rig.blockSize);
        juce::MidiBuffer midi;
        for (int key = 60; key < 68; ++key)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, 1.0f), 0);
        // The marker goes in after the note-ons at the same sample, and a MidiBuffer keeps that
        // order, so the change meets notes that have already started.
        NoteChangeMarker::add (midi, 0, 0);
        rig.processor.processBlock (buffer, midi, &silence, 1);
        // Gives the level time to settle at silence before the ninth note arrives.
        for (int block = 0; block < 20; ++block)
            rig.processBlock();

        juce::MidiBuffer ninth;
        ninth.addEvent (juce::MidiMessage::noteOn (1, 70, 1.0f), 0);
        const auto out = rig.processBlock (ninth);
        return std::vector<float> (out.getReadPointer (0), out.getReadPointer (0) + rig.blockSize);
    };

    const auto takingOver = ninthNote (8), spare = ninthNote (16);
    // Two silent blocks would also be equal, so the ninth note must be heard first.
    EXPECT_GT (*std::max_element (spare.begin(), spare.end()), 0.01f);
    EXPECT_EQ (takingOver, spare);
}

/*
 * Runs the whole plugin processor as a host would, block by block with MIDI, and checks its buses,
 * its voices and what can silence or alter a ringing note. ProcessorRig holds a processor and its
 * settings between blocks, so notes struck in one block ring on into the next. Tests that claim
 * something has no effect render the same notes twice, with and without it, and demand identical
 * samples. Those about silence first make sound, so that there is something to stop.
 */
#include "support/AllocationCounter.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

TEST (Processor, IdentityAndHostContract)
{
    SorvekProcessor processor;
    // The longest note (twice the 12.3 s decay time at decay 1) and then the Space
    // tail (RT60 6 s) falling from the output's ceiling, (1 + tanh 0.3) / tanh 1 at
    // +6 dB (+10.59 dBFS), to -90 dBFS: 24.6 + 6 * 100.59 / 60 seconds.
    EXPECT_NEAR (processor.getTailLengthSeconds(), 34.659, 0.001);
    EXPECT_EQ (processor.getBusCount (true), 0);
    // Asserted, because getBus returns null for an index without a bus and the next lines
    // dereference it.
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    // Voices for the largest count are made at once; eight play unless the settings ask for more.
    EXPECT_EQ (processor.getSynthesiser().getNumVoices(), 64);
    EXPECT_EQ (processor.getSynthesiser().voicesInUse(), 8);
    EXPECT_EQ (processor.getSynthesiser().getNumSounds(), 1);
    EXPECT_TRUE (processor.getSynthesiser().isNoteStealingEnabled());
}

TEST (Processor, AcceptsMonoAndStereoOutputsOnly)
{
    SorvekProcessor processor;
    const auto layoutWith = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        return layout;
    };

    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono())));
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo())));
    // Two discrete channels are as many as stereo but a different set, so counting channels would
    // not be enough. The empty layout further down has no output bus to look at and must be
    // refused too.
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::discreteChannels (2))));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::disabled())));
    EXPECT_FALSE (processor.isBusesLayoutSupported ({}));
}

TEST (Processor, SilentBlockIsExactZeros)
{
    // Space and Drive stand at their defaults, above zero, so the reverb and the drive's bias must
    // not add anything of their own.
    ProcessorRig rig;
    for (int b = 0; b < 4; ++b)
    {
        const auto block = rig.processBlock();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < rig.blockSize; ++i)
                ASSERT_EQ (block.getSample (c, i), 0.0f);
    }
}

TEST (Processor, NinthNoteStealsOneOfEightVoices)
{
    ProcessorRig rig;
    // At the longest decay all eight notes still ring when the ninth arrives, so no voice in use
    // is free for it.
    rig.setParameter ("decay", 1.0f);

    juce::MidiBuffer chord;
    for (int n = 0; n < 8; ++n)
        chord.addEvent (juce::MidiMessage::noteOn (1, 48 + n, 1.0f), n);
    rig.processBlock (chord);
    EXPECT_EQ (rig.activeVoices(), 8);

    juce::MidiBuffer ninth;
    ninth.addEvent (juce::MidiMessage::noteOn (1, 72, 1.0f), 0);
    rig.processBlock (ninth);
    EXPECT_EQ (rig.activeVoices(), 8);

    int playingNinth = 0;
    // The voices in use are the first eight of the 64. 72 lies outside the chord's 48 to 55, so it
    // can only be the new note.
    for (int i = 0; i < 8; ++i)
        playingNinth += rig.processor.getSynthesiser().getVoice (i)->getCurrentlyPlayingNote() == 72 ? 1 : 0;
    EXPECT_EQ (playingNinth, 1);
}

TEST (Processor, ReleaseMessagesLeaveTheRingingUnchanged)
{
    // Renders 40 blocks of channel 0 with two notes struck in block 0, and calls release for block
    // 3, while both ring. An empty function gives the undisturbed reference.
    const auto render = [] (const std::function<void (juce::MidiBuffer&)>& release)
    {
        ProcessorRig rig;
        return rig.renderChannel (40, 0,
                                  [&] (int block, juce::MidiBuffer& midi)
                                  {
                                      if (block == 0)
                                      {
                                          midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 10);
                                          midi.addEvent (juce::MidiMessage::noteOn (1, 67, 0.7f), 20);
                                      }
                                      if (block == 3 && release)
                                          release (midi);
                                  });
    };

    const auto reference = render ({});
    // Without this, silent renders would compare equal and prove nothing.
    ASSERT_GT (*std::max_element (reference.begin(), reference.end()), 0.1f);

    struct Case
    {
        const char* name;
        std::function<void (juce::MidiBuffer&)> release;
    };
    const Case cases[] = {
        { "note-off", [] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::noteOff (1, 60), 100); } },
        { "sustain down then note-off then up",
          [] (juce::MidiBuffer& m)
          {
              m.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 5);
              m.addEvent (juce::MidiMessage::noteOff (1, 67), 50);
              m.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 300);
          } },
        { "all notes off", [] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::allNotesOff (1), 7); } },
        { "pitch wheel and controllers",
          [] (juce::MidiBuffer& m)
          {
              m.addEvent (juce::MidiMessage::pitchWheel (1, 0), 3);
              m.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 4);
          } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (render (c.release), reference) << c.name;
}

TEST (Processor, AllSoundOffOnAnyChannelSilencesVoicesTailAndDriveAtOnce)
{
    // The notes are played on channel 1, so channel 16 shows that the message acts on the whole
    // plugin and not just on its own channel.
    for (const int channel : { 1, 16 })
    {
        SCOPED_TRACE (channel);
        ProcessorRig rig;
        rig.setParameter ("space", 1.0f);
        rig.setParameter ("drive", 1.0f);
        rig.setParameter ("strike", 1.0f);
        rig.setParameter ("decay", 1.0f);
        for (int b = 0; b < 20; ++b)
        {
            juce::MidiBuffer midi;
            if (b % 4 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + b, 1.0f), 0);
            rig.processBlock (midi);
        }

        // Silence from the event on; a note after it in the same block sounds.
        juce::MidiBuffer panic;
        panic.addEvent (juce::MidiMessage::allSoundOff (channel), 100);
        panic.addEvent (juce::MidiMessage::noteOn (1, 72, 1.0f), 300);
        const auto block = rig.processBlock (panic);
        // The block has to be split at its events: sound before sample 100, exact zeros from 100
        // to 299, the new note from 300 to 511. The drive averages over neighbouring samples, so a
        // zero right at 100 also needs its memory emptied.
        EXPECT_GT (block.getMagnitude (0, 100), 0.01f);
        EXPECT_EQ (block.getMagnitude (100, 200), 0.0f);
        EXPECT_GT (block.getMagnitude (300, 212), 0.01f);

        // This second message also stops the note struck at 300. No note follows it, so the zeros
        // have to last over whole blocks, in which a delay line left filled could be heard again.
        juce::MidiBuffer again;
        again.addEvent (juce::MidiMessage::allSoundOff (channel), 0);
        for (int b = 0; b < 4; ++b)
        {
            const auto silent = rig.processBlock (b == 0 ? again : juce::MidiBuffer());
            EXPECT_EQ (silent.getMagnitude (0, rig.blockSize), 0.0f) << b;
        }
        EXPECT_EQ (rig.activeVoices(), 0);
    }
}

TEST (Processor, ResetSilencesEverythingWithoutAllocating)
{
    ProcessorRig rig;
    rig.setParameter ("space", 1.0f);
    juce::MidiBuffer chord;
    for (const int note : { 48, 52, 55 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
    rig.processBlock (chord);
    for (int b = 0; b < 10; ++b)
        rig.processBlock();

    long allocations = 0;
    {
        // The counter lives within these braces, so allocations made by the checks stay out of the
        // count. Where counting is unavailable, the silence is still tested.
        const ScopedAllocationCounter counter;
        rig.processor.reset();
        allocations = counter.count();
    }
    if (ScopedAllocationCounter::isAvailable())
    {
        EXPECT_EQ (allocations, 0);
    }

    EXPECT_EQ (rig.activeVoices(), 0);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (rig.processBlock().getMagnitude (0, rig.blockSize), 0.0f) << b;

    // And it plays on.
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    EXPECT_GT (rig.processBlock (note).getMagnitude (0, rig.blockSize), 0.05f);
}

TEST (Processor, StrikingARingingNoteAgainUsesASecondVoice)
{
    ProcessorRig rig;
    juce::MidiBuffer first, second;
    first.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    second.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    rig.processBlock (first);
    // No note-off comes between the two, and the first strike has to ring on under the second
    // instead of being cut or restarted.
    rig.processBlock (second);
    EXPECT_EQ (rig.activeVoices(), 2);
}

TEST (Processor, OnScreenKeyboardNoteSoundsInTheNextBlock)
{
    ProcessorRig rig;
    rig.processBlock();
    // This note does not come in the host's MidiBuffer: keyboardState holds it until the next
    // processBlock merges it in.
    rig.processor.keyboardState.noteOn (1, 64, 0.8f);

    const auto block = rig.processBlock();
    EXPECT_GT (block.getMagnitude (0, 0, rig.blockSize), 0.05f);
    EXPECT_EQ (rig.activeVoices(), 1);
}

TEST (Processor, PreparingAtTheSameRateStillReachesEveryVoice)
{
    ProcessorRig rig (48000.0);
    auto* voice = rig.processor.getSynthesiser().getVoice (3);
    // juce::Synthesiser passes a sample rate on to its voices only when it differs from the one it
    // has. It still has 48000 here, so this voice's 22050 is replaced only if prepareToPlay gets
    // past that check.
    voice->setCurrentPlaybackSampleRate (22050.0);

    rig.processor.prepareToPlay (48000.0, 512);

    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ (rig.processor.getSynthesiser().getVoice (i)->getSampleRate(), 48000.0) << i;
}

TEST (Processor, ParameterChangesReachOnlyNotesStruckAfterThem)
{
    const auto render = [] (bool changeWhileRinging)
    {
        ProcessorRig rig;
        return rig.renderChannel (8, 0,
                                  [&] (int block, juce::MidiBuffer& midi)
                                  {
                                      if (block == 0)
                                          midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
                                      if (block == 2 && changeWhileRinging)
                                      {
                                          // Both are settings a voice takes when its note starts.
                                          // Drive or Volume would not do here, as they act on the
                                          // summed output and so on ringing notes too.
                                          rig.setParameter ("material", 2.0f);
                                          rig.setParameter ("decay", 0.0f);
                                      }
                                  });
    };
    EXPECT_EQ (render (true), render (false));
}

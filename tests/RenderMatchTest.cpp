/*
 * Runs the command line renderer on a MIDI file and requires its WAV output to equal, sample for
 * sample, what the processor produces in this process. Both sides get the same events, block size,
 * length, program and parameter values, since a difference in one of them could change the
 * samples. The in-process side does its own MIDI parsing and block slicing, then the two buffers
 * are compared.
 */
#include "BuildPaths.h"
#include "support/ProcessorRig.h"
#include "support/TestMidiFile.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Not passed on the tool's command line, so it has to equal the rate the tool uses when none is
// given.
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr double seconds = 5.0;

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    // An unreadable file yields an empty buffer, which then fails the channel count check in the
    // test.
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return audio;
}

// The same events, played into the processor in this process at the same block size.
juce::AudioBuffer<float> renderInProcess (const juce::MemoryBlock& midiData, int program,
                                          std::initializer_list<std::pair<const char*, float>> settings)
{
    ProcessorRig rig (rate, block);
    // The program goes first, so that a single setting wins if both name the same parameter.
    rig.processor.setCurrentProgram (program);
    for (const auto& [id, value] : settings)
        rig.setParameter (id, value);
    rig.processor.prepareToPlay (rate, block);

    juce::MidiFile file;
    juce::MemoryInputStream stream (midiData, false);
    file.readFrom (stream);
    // Time stamps must be in seconds before they are multiplied by the rate below.
    file.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence events;
    for (int t = 0; t < file.getNumTracks(); ++t)
        events.addSequence (*file.getTrack (t), 0.0);
    // The tracks were appended one after another; the block loop stops at the first later event
    // and so relies on ascending times.
    events.sort();

    const auto total = (int) std::llround (seconds * rate);
    juce::AudioBuffer<float> out (2, total);
    int next = 0;
    for (int position = 0; position < total; position += block)
    {
        juce::MidiBuffer midi;
        for (; next < events.getNumEvents(); ++next)
        {
            const auto& message = events.getEventPointer (next)->message;
            // An event at 0.5 s is sample 24000. It falls in the block starting at 23808, at
            // offset 192.
            const auto at = (int) std::llround (message.getTimeStamp() * rate);
            if (at >= position + block)
                break;
            // Meta events are not played, but next still moves past them.
            if (! message.isMetaEvent())
                midi.addEvent (message, std::max (0, at - position));
        }
        juce::AudioBuffer<float> buffer (2, block);
        rig.processor.processBlock (buffer, midi);
        // 240000 samples are 937.5 blocks, so only 128 samples of the last block are kept.
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, position, buffer, c, 0, std::min (block, total - position));
    }
    return out;
}
}

TEST (RenderMatch, RendererThroughTheBundleEqualsTheProcessorInProcess)
{
    const juce::TemporaryFile midiFile (".mid"), wavFile (".wav");
    const auto midiData = testMidiFile();
    ASSERT_TRUE (midiFile.getFile().replaceWithData (midiData.getData(), midiData.getSize()));

    const auto run = ToolRun::run (qel::test::renderTool,
                                   { "--midi", midiFile.getFile().getFullPathName(), "--seconds", juce::String (seconds),
                                     "--float", "--block", juce::String (block), "--program", "Gamelan", "--set", "space=0.8",
                                     "--set", "volume=-3", "--out", wavFile.getFile().getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto rendered = readWav (wavFile.getFile());
    // Index 5 is Gamelan, the program the tool was given by name.
    const auto expected = renderInProcess (midiData, 5, { { "space", 0.8f }, { "volume", -3.0f } });
    ASSERT_EQ (rendered.getNumChannels(), 2);
    ASSERT_EQ (rendered.getNumSamples(), expected.getNumSamples());
    // Guards against a match between two silent renders.
    EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.1f);

    // Exact equality is a fair demand because --float was requested, so no rounding to integer
    // samples is expected.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " sample " << i;
}

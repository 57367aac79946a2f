/*
 * Renders the same notes and options once with each plug-in format and compares the two outputs
 * for exact equality, with no tolerance. The MIDI sequences are built in code and written once to
 * a scratch folder; each case refers to them by placeholder, and the loop puts in the real paths
 * before it calls render() for both formats.
 */
#include "support/RenderRun.h"

#include <gtest/gtest.h>

// The CLAP plays what the VST3 plays, sample for sample, through sorvek-render.
namespace
{
juce::MidiMessageSequence chord()
{
    juce::MidiMessageSequence notes;
    // Velocity is 40 + key, from 88 to 112, so each note has its own and all stay within MIDI's
    // 127.
    for (const int key : { 48, 55, 60, 64, 67, 72 })
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) (40 + key)).withTimeStamp (0.0));
        notes.addEvent (juce::MidiMessage::noteOff (1, key).withTimeStamp (700.0));
    }
    return notes;
}

// A phrase with the wheel moving while notes ring, and the sustain pedal. A VST3
// gets the wheel and the pedal as parameters at the start of a block: played in
// blocks of 500 samples (10 ticks), every event starts a block.
juce::MidiMessageSequence bentPhrase()
{
    juce::MidiMessageSequence notes;
    // Every time in this phrase is a multiple of 10 ticks, which is what lets each event start a
    // block.
    for (int i = 0; i < 6; ++i)
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, 57 + 3 * i, (juce::uint8) 100).withTimeStamp (240.0 * i));
        notes.addEvent (juce::MidiMessage::noteOff (1, 57 + 3 * i).withTimeStamp (240.0 * i + 200.0));
    }
    // The wheel climbs from its centre, 8192, to 14192, below the 14-bit limit of 16383.
    for (int step = 0; step <= 40; ++step)
        notes.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + step * 150).withTimeStamp (30.0 * step + 10.0));
    // The pedal is down from tick 500 to 1100, so the note-offs at 680 and 920 arrive while it
    // holds.
    notes.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127).withTimeStamp (500.0));
    notes.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0).withTimeStamp (1100.0));
    notes.updateMatchedPairs();
    return notes;
}

struct Case
{
    const char* name;
    juce::StringArray options; // besides the plug-in; "@chord" and "@bent" name the MIDI files
};

TEST (ClapRenders, EqualTheVst3sSampleForSample)
{
    const Scratch scratch;
    const auto chordFile = scratch.writeMidi ("chord.mid", chord());
    const auto bentFile = scratch.writeMidi ("bent.mid", bentPhrase());

    const Case cases[] = {
        { "each factory program", { "--each-program" } },
        { "a chord at 44.1 kHz", { "--midi", "@chord", "--rate", "44100" } },
        { "a chord at 96 kHz in blocks of 64", { "--midi", "@chord", "--rate", "96000", "--block", "64" } },
        { "a chord at 192 kHz in blocks of 1024", { "--midi", "@chord", "--rate", "192000", "--block", "1024" } },
        { "a program with parameters set", { "--midi", "@chord", "--program", "3", "--set", "decay=0.3", "--set", "drive=0.6" } },
        { "a tuned, bent phrase",
          { "--midi", "@bent", "--block", "500", "--tuning", "quarter-comma-meantone", "--bend-range", "7", "--voices", "16",
            "--damping", "0.5" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray options;
        for (const auto& option : c.options)
            options.add (option == "@chord" ? chordFile : option == "@bent" ? bentFile : option);

        juce::String vst3Output, clapOutput;
        auto vst3Options = options, clapOptions = options;
        vst3Options.addArray ({ "--plugin", qel::test::builtVst3Bundle });
        clapOptions.addArray ({ "--plugin", qel::test::builtClapModule });
        const auto vst3 = render (vst3Options, scratch, &vst3Output);
        const auto clap = render (clapOptions, scratch, &clapOutput);

        ASSERT_FALSE (vst3.empty()) << vst3Output;
        ASSERT_FALSE (clap.empty()) << clapOutput;
        // The loop below is bounded by the VST3's length alone, so the lengths must be equal
        // before it indexes the CLAP's samples.
        ASSERT_EQ (clap.size(), vst3.size());
        // Two silent renders would be equal too; this makes sure there is sound to compare.
        EXPECT_GT (*std::max_element (vst3.begin(), vst3.end()), 0.01f);
        // Ends at the full length when every sample matches, otherwise at the first index that
        // differs.
        size_t firstDifference = 0;
        while (firstDifference < vst3.size() && juce::exactlyEqual (vst3[firstDifference], clap[firstDifference]))
            ++firstDifference;
        EXPECT_EQ (firstDifference, vst3.size()) << "the renders part at sample " << firstDifference;
    }
}
}

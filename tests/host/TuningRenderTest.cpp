/*
 * Renders short songs with chosen tuning and bend options, then compares the takes sample for
 * sample or measures the pitch that came out. Each test makes its own Scratch folder, puts the
 * song, scale or mapping files it needs there, and hands their paths to render() as arguments. An
 * empty result means that the render failed, so the tests rule that out before they compare: two
 * failed renders would otherwise count as equal. Pitch readings go through measuredHz(), against a
 * frequency worked out in the test itself.
 */
#include "BuildPaths.h"
#include "support/RenderRun.h"
#include "support/TestMidiFile.h"
#include "support/ToneProbe.h"

#include <gtest/gtest.h>

#include <cmath>

// Tunings and pitch bend through the built bundle, as sorvek-render plays it.
namespace
{
constexpr double rate = 48000.0;

// A Bar without stretch rings at exactly its note's frequency (mode 0), with no
// noise and no reverb to blur it.
const juce::StringArray pureBar { "--set", "material=Bar", "--set", "inharm=0",  "--set",  "strike=0",
                                  "--set", "space=0",      "--set", "decay=0.6", "--rate", "48000" };

// The note's fundamental as measured in the second after `startSeconds`.
double measuredHz (const std::vector<float>& left, double startSeconds, double expectedHz)
{
    // Reading starts 2400 samples (50 ms) after the given time, past the onset, and takes 24000
    // samples, half a second. The 3 % search width is narrower than a semitone, about 6 %, so a
    // neighbouring key cannot pass for the expected one.
    const ToneProbe probe (left, rate);
    return probe.peakNear (expectedHz, expectedHz * 0.03, (int) (startSeconds * rate) + 2400, 24000);
}
}

TEST (TuningRender, TwelveEqualStepsFromAFileSoundExactlyAsNoTuning)
{
    Scratch scratch;
    const auto midi = testMidiFile(); // its pitch wheel moves on channel 1
    scratch.folder.getChildFile ("song.mid").replaceWithData (midi.getData(), midi.getSize());
    const juce::StringArray song { "--midi", scratch.folder.getChildFile ("song.mid").getFullPathName() };

    const auto plain = render (song, scratch);
    ASSERT_FALSE (plain.empty());
    auto twelve = song;
    // The song's wheel moves, so the two takes can match only if a render without options also
    // leaves the wheel without effect.
    twelve.addArray ({ "--tuning", juce::File (qel::test::tuningsFolder).getChildFile ("12-tet.scl").getFullPathName(),
                       "--reference", "440", "--bend-range", "0" });
    // No tolerance here: a rounding difference in one key's frequency would be enough to fail.
    EXPECT_EQ (render (twelve, scratch), plain);

    // With a bend range the same file's wheel bends.
    auto bent = song;
    // Shows that the wheel in this song can be heard at all; without it the comparison above would
    // prove nothing about bending.
    bent.addArray ({ "--bend-range", "2" });
    const auto bentTake = render (bent, scratch);
    ASSERT_FALSE (bentTake.empty());
    EXPECT_NE (bentTake, plain);
}

TEST (TuningRender, NineteenEqualStepsAndAMappingTuneEachKeyAsTheScaleSays)
{
    Scratch scratch;
    juce::String scale = "! 19-edo.scl\n19 equal steps to the octave\n19\n";
    // Step 0 is implied in a scale file. The loop writes steps 1 to 18 in cents (step 1 is
    // 63.157895), and 2/1 closes the list as the nineteenth pitch.
    for (int step = 1; step < 19; ++step)
        scale << juce::String (1200.0 * step / 19.0, 6) << "\n";
    scale << "2/1\n";
    // Twelve keys to nineteen steps, key 62 at 300 Hz; key 61 does not sound.
    const int pattern[] = { 0, -1, 3, 5, 6, 8, 10, 11, 13, 14, 16, 18 };
    // In order: pattern size, first and last key, the key that plays degree 0, the reference key
    // and its frequency, and the degree at which the pattern repeats. One line for each of the
    // twelve keys follows, with x for a key left out.
    juce::String mapping = "12\n0\n127\n60\n62\n300.0\n19\n";
    for (const int degree : pattern)
        mapping << (degree < 0 ? juce::String ("x") : juce::String (degree)) << "\n";

    const int keys[] = { 48, 55, 62, 69, 79 };
    juce::MidiMessageSequence notes;
    for (int i = 0; i < 5; ++i)
    {
        // 960 ticks make one second here, so the notes start 1.5 s apart, which is where the
        // readings below look for them. Each key goes up after about 0.1 s and the bar rings on
        // through the reading.
        notes.addEvent (juce::MidiMessage::noteOn (1, keys[i], 1.0f).withTimeStamp (960.0 * 1.5 * i));
        notes.addEvent (juce::MidiMessage::noteOff (1, keys[i]).withTimeStamp (960.0 * 1.5 * i + 100));
    }
    auto arguments = pureBar;
    arguments.addArray ({ "--midi", scratch.writeMidi ("notes.mid", notes), "--tuning", scratch.write ("19-edo.scl", scale),
                          "--mapping", scratch.write ("keys.kbm", mapping) });
    const auto left = render (arguments, scratch);
    ASSERT_FALSE (left.empty());

    for (int i = 0; i < 5; ++i)
    {
        const int offset = keys[i] - 60;
        // Rounds down, also below key 60: key 55 has offset -5, which gives octave -1 and pattern
        // index 7. Integer division would give octave 0 and an index of -5, outside the array.
        const int octaves = (int) std::floor (offset / 12.0);
        const int degree = pattern[offset - 12 * octaves] + 19 * octaves;
        // Key 62 plays degree 3, hence the 3. Key 55 has degree 11 - 19 = -8, which is 11 steps
        // lower: 300 * 2^(-11/19), about 200.8 Hz.
        const double expected = 300.0 * std::pow (2.0, (degree - 3) / 19.0);
        EXPECT_NEAR (measuredHz (left, 1.5 * i, expected) / expected, 1.0, 1.0e-5) << "key " << keys[i];
    }

    // The silent key: a render of it alone is silence, exactly.
    juce::MidiMessageSequence silentKey;
    silentKey.addEvent (juce::MidiMessage::noteOn (1, 61, 1.0f));
    // Swaps the path that follows --midi and keeps the rest, so the silent key is tried under the
    // same scale and mapping.
    arguments.set (arguments.indexOf ("--midi") + 1, scratch.writeMidi ("silent.mid", silentKey));
    arguments.addArray ({ "--seconds", "0.5" });
    const auto silent = render (arguments, scratch);
    ASSERT_EQ (silent.size(), 24000u);
    EXPECT_EQ (*std::max_element (silent.begin(), silent.end()), 0.0f);
    EXPECT_EQ (*std::min_element (silent.begin(), silent.end()), 0.0f);
}

TEST (TuningRender, TheWheelBendsTheNotesOfItsOwnChannelOnly)
{
    Scratch scratch;
    // Channel 2's wheel fully up before its note; channel 3's down while its note sounds.
    juce::MidiMessageSequence events;
    // The wheel has 14 bits: 16383 is its top, 8192 its centre and 0 its bottom. This one moves
    // before the note starts, so the note has to pick up a bend that is already in place.
    events.addEvent (juce::MidiMessage::pitchWheel (2, 16383).withTimeStamp (0));
    events.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f).withTimeStamp (96));
    events.addEvent (juce::MidiMessage::noteOn (2, 62, 1.0f).withTimeStamp (96));
    events.addEvent (juce::MidiMessage::noteOn (3, 55, 1.0f).withTimeStamp (96));
    events.addEvent (juce::MidiMessage::pitchWheel (3, 0).withTimeStamp (960));
    auto arguments = pureBar;
    arguments.addArray ({ "--midi", scratch.writeMidi ("bend.mid", events), "--bend-range", "2", "--seconds", "3" });
    const auto left = render (arguments, scratch);
    ASSERT_FALSE (left.empty());

    // Three notes at once: measured to a part in ten thousand, where two semitones are 12 %.
    const auto hz = [] (int key) { return 440.0 * std::pow (2.0, (key - 69) / 12.0); };
    // The notes start at tick 96, which is 0.1 s, and channel 3's wheel moves at 1 s. The readings
    // at 1.1 s therefore see it bent, and check that channel 1 has stayed where it was.
    EXPECT_NEAR (measuredHz (left, 0.1, hz (69)) / hz (69), 1.0, 1.0e-4);
    EXPECT_NEAR (measuredHz (left, 0.1, hz (62) * std::pow (2.0, 2.0 / 12.0)) / hz (62), std::pow (2.0, 2.0 / 12.0), 1.0e-4);
    EXPECT_NEAR (measuredHz (left, 1.1, hz (55) / std::pow (2.0, 2.0 / 12.0)) / hz (55), 1.0 / std::pow (2.0, 2.0 / 12.0),
                 1.0e-4);
    EXPECT_NEAR (measuredHz (left, 1.1, hz (69)) / hz (69), 1.0, 1.0e-4);
}

TEST (TuningRender, AShippedScaleIsFoundByItsBareName)
{
    // As the manual's example gives it, from a folder that holds no such file.
    Scratch scratch;
    const auto byName = render ({ "--tuning", "pelog", "--seconds", "0.5" }, scratch);
    const auto byPath = render (
        { "--tuning", juce::File (qel::test::tuningsFolder).getChildFile ("pelog.scl").getFullPathName(), "--seconds", "0.5" },
        scratch);
    ASSERT_FALSE (byName.empty());
    EXPECT_EQ (byName, byPath);
}

TEST (TuningRender, ABadTuningOptionGetsOneLineAndNoFile)
{
    Scratch scratch;
    const auto twelve = juce::File (qel::test::tuningsFolder).getChildFile ("12-tet.scl").getFullPathName();
    struct Case
    {
        juce::StringArray arguments;
        juce::String mentions;
    };
    // The far.kbm mapping is well formed by itself and fails only against this scale: it asks for
    // degree 15 where the highest is 12. The same text in mymap.txt shows that the message takes
    // the file's name as given. Several numbers, such as 49 and 399, lie just outside their range.
    const Case cases[] = {
        { { "--tuning", scratch.write ("none.scl", "nothing\n0\n") }, "none.scl: line 2: no pitches" },
        { { "--tuning", scratch.write ("ratio.scl", "bad\n2\n3/-2\n2/1\n") },
          "ratio.scl: line 3: the ratio 3/-2 is not above zero" },
        { { "--tuning", twelve, "--mapping", scratch.write ("far.kbm", "1\n0\n127\n60\n60\n440\n12\n15\n") },
          "far.kbm: the mapping names degree 15, but the scale has degrees 0 to 12" },
        { { "--tuning", scratch.folder.getChildFile ("missing.scl").getFullPathName() }, "cannot read" },
        { { "--bend-range", "49" }, "--bend-range takes a whole number of semitones from 0 to 48" },
        { { "--reference", "399" }, "--reference takes A4's pitch from 400 to 480 Hz" },
        { { "--tuning", twelve, "--mapping", scratch.write ("mymap.txt", "1\n0\n127\n60\n60\n440\n12\n15\n") },
          "mymap.txt: the mapping names degree 15" },
        { { "--rate", "44100.5" }, "a whole number of Hz" },
        { { "--voices", "12" }, "--voices takes 8, 16, 32 or 64" },
        { { "--damping", "1.5" }, "--damping takes an amount from 0 to 1" },
        { { "--velocity-curve", "loud" }, "--velocity-curve takes one of linear, soft, hard, fixed" },
        { { "--fixed-velocity", "0" }, "--fixed-velocity takes a whole number from 1 to 127" },
    };
    for (const auto& c : cases)
    {
        juce::String output;
        EXPECT_TRUE (render (c.arguments, scratch, &output).empty()) << c.mentions;
        EXPECT_EQ (juce::StringArray::fromLines (output.trim()).size(), 1) << output;
        EXPECT_TRUE (output.startsWith ("sorvek-render: ") && output.contains (c.mentions)) << output;
        EXPECT_FALSE (scratch.folder.getChildFile ("out.wav").exists()) << c.mentions;
    }
}

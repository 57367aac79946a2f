/*
 * Runs the built sorvek-render tool with real command lines and judges it by its exit code, its
 * printed lines and the files it leaves. The tests work in a scratch folder of their own, pass
 * arguments through render and read finished WAV files back through openWav. Refused input must
 * give a non-zero exit code and no output file; accepted input is checked by format, length, level
 * or equality of samples.
 */
#include "BuildPaths.h"
#include "support/TestMidiFile.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Owns a folder for the length of one test. Pass it by reference: a copy would delete the same
// folder when it went out of scope.
struct ScratchFolder
{
    // createTempFile only picks an unused name; the folder exists once the constructor has made
    // it.
    juce::File folder = juce::File::createTempFile ("sorvek-render");

    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    // Counts files and folders directly inside, not what lies deeper, so a folder counts as one
    // entry whatever it holds.
    int count() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories); }
};

ToolRun render (const juce::StringArray& arguments)
{
    return ToolRun::run (qel::test::renderTool, arguments);
}

// The reader takes over the released stream and deletes it with itself. The true argument has the
// stream deleted as well when the data is no WAV file, in which case the result is null.
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}
}

TEST (RenderCommand, BadInputGetsOneLineAndNoFile)
{
    ScratchFolder scratch;
    const auto out = scratch.file ("out.wav").getFullPathName();

    const auto midi = testMidiFile();
    // From here on the test puts eight entries in the folder, and the count at its end must still
    // be eight. Change that number along with these lines.
    scratch.file ("song.mid").replaceWithData (midi.getData(), midi.getSize());
    // Starts with the right chunk name and goes wrong after it, so looking at the first four bytes
    // alone would not be enough; notes.txt fails from its first byte.
    scratch.file ("corrupt.mid").replaceWithText ("MThd this is not a MIDI file");
    scratch.file ("notes.txt").replaceWithText ("hello");
    scratch.file ("notes.clap").replaceWithText ("hello");
    // The right extension on a folder, where notes.clap has it on a file with the wrong content:
    // the two must be told apart in the message. A VST3 bundle is itself a folder, so Empty.vst3
    // lacks only its contents.
    scratch.file ("a-folder.clap").createDirectory();
    scratch.file ("Empty.vst3").createDirectory();
    scratch.file ("a-folder").createDirectory();
    // The wrong value stands on the second line, which is the line number the expected message
    // names.
    scratch.file ("bad.sorvekpreset").replaceWithText ("format = 1\nvoices = 9\n");
    const auto inScratch = [&scratch] (const char* name) { return scratch.file (name).getFullPathName(); };

    struct Case
    {
        juce::StringArray arguments;
        // A part of the output, not the whole line, so paths and the rest of the wording are left
        // open.
        const char* mentions;
    };
    // The rows hold one mistake apiece, so the message can be tied to it. Near pairs keep causes
    // apart: 0 channels is refused as an argument, 3 by the plug-in.
    const Case cases[] = {
        { { "--plugin", inScratch ("missing.vst3") }, "no such file" },
        { { "--plugin", inScratch ("notes.txt") }, "not a VST3 bundle" },
        { { "--plugin", inScratch ("Empty.vst3") }, "no VST3 plug-in could be loaded" },
        { { "--plugin", inScratch ("missing.clap") }, "no such file" },
        { { "--plugin", inScratch ("notes.clap") }, "cannot load" },
        { { "--plugin", inScratch ("a-folder.clap") }, "not a CLAP module" },
        { { "--midi", inScratch ("missing.mid") }, "no such MIDI file" },
        { { "--midi", inScratch ("corrupt.mid") }, "not a Standard MIDI File" },
        { { "--midi", inScratch ("notes.txt") }, "not a Standard MIDI File" },
        { { "--program", "9" }, "unknown program '9'" },
        { { "--program", "Tubular Bells" }, "unknown program 'Tubular Bells'" },
        { { "--preset", "Nope" }, "unknown preset 'Nope' (--list-presets lists them)" },
        { { "--preset", inScratch ("bad.sorvekpreset") }, "bad.sorvekpreset: line 2: voices must be 8, 16, 32 or 64" },
        { { "--preset", "Temple Bell", "--program", "1" }, "--preset, --program and --each-program each choose the sound" },
        { { "--set", "resonance=0.5" }, "unknown parameter 'resonance'" },
        { { "--set", "decay" }, "--set takes ID=VALUE" },
        { { "--set", "decay=1.5" }, "decay=1.5 is outside its range (0 to 1)" },
        { { "--set", "volume=-61" }, "volume=-61 is outside its range (-60 to 6)" },
        { { "--set", "material=Wood" }, "material takes one of Bell, Bar, Glass, Membrane" },
        { { "--set", "strike=loud" }, "strike takes a number" },
        { { "--rate", "1000" }, "sample rate '1000'" },
        { { "--rate", "fast" }, "sample rate 'fast'" },
        { { "--block", "0" }, "block size '0'" },
        { { "--channels", "3" }, "the plug-in refuses 3 output channels" },
        { { "--channels", "0" }, "channel count '0'" },
        { { "--seconds", "-1" }, "--seconds takes a length" },
        { { "--frobnicate" }, "unknown option '--frobnicate'" },
        { { "--out", out, "--midi" }, "--midi needs a value" },
    };

    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        // The last row brings its own --out so that --midi stays at the end with nothing after it.
        // Appending --out there would put a word where the missing value belongs.
        if (! arguments.contains ("--out"))
            arguments.addArray ({ "--out", out });

        const auto run = render (arguments);
        const auto what = arguments.joinIntoString (" ");
        EXPECT_NE (run.exitCode, 0) << what;
        // Asserted, not expected, because the next check reads the first line by index.
        ASSERT_EQ (run.lines().size(), 1) << what << "\n" << run.output;
        EXPECT_TRUE (run.lines()[0].startsWith ("sorvek-render: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.mentions)) << what << "\n" << run.output;
        EXPECT_FALSE (juce::File (out).exists()) << what;
    }

    // Both command lines are sound but for the target: one lies in a folder that does not exist,
    // the other is a folder itself. Creating the missing parents would also upset the final count.
    for (const auto& target : { inScratch ("no/such/folder/out.wav"), inScratch ("a-folder") })
    {
        const auto run = render ({ "--seconds", "0.1", "--out", target });
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.startsWith ("sorvek-render: cannot write")) << run.output;
    }

    // Only what the test put there: no partial or temporary files.
    EXPECT_EQ (scratch.count(), 8);
}

TEST (RenderCommand, ABundleHoldingOnlyAnEffectIsRefused)
{
    // The bundle is optional. Without one the test is reported as skipped, so a run that never
    // tried an effect does not show as a pass.
    if (juce::String (qel::test::effectVst3Bundle).isEmpty())
        GTEST_SKIP() << "no effect bundle given (QEL_VST3_EFFECT_FOR_TESTS); tools/test.sh provides one";

    ScratchFolder scratch;
    const auto out = scratch.file ("out.wav");
    const auto run = render ({ "--plugin", qel::test::effectVst3Bundle, "--out", out.getFullPathName() });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_EQ (run.lines().size(), 1) << run.output;
    EXPECT_TRUE (run.output.startsWith ("sorvek-render: the bundle holds no instrument")) << run.output;
    EXPECT_FALSE (out.exists());
}

TEST (RenderCommand, WritesWavFilesThatReadBackWithTheirFormat)
{
    ScratchFolder scratch;

    struct Case
    {
        juce::StringArray arguments;
        double rate;
        int channels;
        int bits;
        bool isFloat;
        // In frames, seconds times rate: 0.5 x 44100 = 22050.
        juce::int64 length;
    };
    // The last two block sizes do not divide their lengths: 22050 frames are 220 blocks of 100 and
    // 50 more, so a render rounded up to whole blocks would fail. The rows that leave options out
    // also pin the defaults, such as 48 kHz, stereo and 24-bit integer samples.
    const Case cases[] = {
        { { "--seconds", "1.5", "--float" }, 48000.0, 2, 32, true, 72000 },
        { { "--seconds", "0.5", "--rate", "44100", "--channels", "1", "--block", "100" }, 44100.0, 1, 24, false, 22050 },
        { { "--seconds", "0.25", "--rate", "96000", "--block", "4096", "--program", "Deep Gong" }, 96000.0, 2, 24, false, 24000 },
    };

    for (const auto& c : cases)
    {
        // The same name serves all rows, so the later ones also show that an existing file is
        // replaced.
        const auto out = scratch.file ("take.wav");
        auto arguments = c.arguments;
        arguments.addArray ({ "--out", out.getFullPathName() });

        const auto run = render (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        ASSERT_EQ (run.lines().size(), 1) << run.output;
        EXPECT_TRUE (run.output.startsWith ("Rendered ")) << run.output;
        EXPECT_TRUE (run.output.contains ("dBFS") && run.output.contains ("x real time")) << run.output;

        const auto reader = openWav (out);
        ASSERT_NE (reader, nullptr);
        EXPECT_DOUBLE_EQ (reader->sampleRate, c.rate);
        EXPECT_EQ ((int) reader->numChannels, c.channels);
        EXPECT_EQ ((int) reader->bitsPerSample, c.bits);
        // The bit depth alone cannot tell 32-bit float from 32-bit integer.
        EXPECT_EQ (reader->usesFloatingPointData, c.isFloat);
        EXPECT_EQ (reader->lengthInSamples, c.length);
        EXPECT_EQ (scratch.count(), 1) << "no temporary file left beside it";
    }
}

TEST (RenderCommand, StopsWhenTheSoundHasDiedButNeverPastTheTail)
{
    ScratchFolder scratch;
    const auto midi = testMidiFile();
    const auto song = scratch.file ("song.mid");
    song.replaceWithData (midi.getData(), midi.getSize());

    // The file's last event falls at 1 s + 1880 ticks at 90 bpm, about 3.61 s; the
    // plug-in reports a tail of about 34.7 s, which covers its longest ring.
    const double lastEvent = 1.0 + 1880.0 / 480.0 * 0.666667;
    // Renders the song with the extra options and returns the file's length in seconds. An
    // unreadable file gives 0, which fails the lower bounds below.
    const auto lengthOf = [&] (const juce::StringArray& extra)
    {
        auto arguments =
            juce::StringArray { "--midi", song.getFullPathName(), "--float", "--out", scratch.file ("t.wav").getFullPathName() };
        arguments.addArray (extra);
        const auto run = render (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        const auto reader = openWav (scratch.file ("t.wav"));
        return reader != nullptr ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
    };

    // With no reverb and the shortest decay, the render must outlast the last event at 3.61 s but
    // end before 5.11 s, which shows that it stops on silence and does not run out the reported
    // tail.
    const double dryAndShort = lengthOf ({ "--set", "space=0", "--set", "decay=0" });
    EXPECT_GT (dryAndShort, lastEvent);
    EXPECT_LT (dryAndShort, lastEvent + 1.5);

    // Deep Gong with Space open rings far longer, and the render waits for it.
    const double longest = lengthOf ({ "--program", "Deep Gong", "--set", "space=1" });
    // Between about 18.6 s and 38.3 s: long enough to show that the ring was not cut early, yet
    // short of the last event plus the tail.
    EXPECT_GT (longest, lastEvent + 15.0);
    EXPECT_LT (longest, lastEvent + 34.66);
}

TEST (RenderCommand, EachProgramPlaysThePhraseWithEveryPreset)
{
    ScratchFolder scratch;
    const auto out = scratch.file ("demo.wav");
    const auto run = render ({ "--each-program", "--out", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto reader = openWav (out);
    ASSERT_NE (reader, nullptr);
    // Eight phrases of 3 s are 1,152,000 frames, and the file must be longer than that.
    EXPECT_GT (reader->lengthInSamples, (juce::int64) (8 * 3.0 * 48000));

    // Every phrase sounds.
    for (int program = 0; program < 8; ++program)
    {
        // Takes the first second of the program's 3 s slot; program 2 starts at frame 288,000.
        juce::AudioBuffer<float> phrase (2, 48000);
        reader->read (&phrase, 0, 48000, (juce::int64) (program * 3.0 * 48000), true, true);
        EXPECT_GT (phrase.getMagnitude (0, 48000), 0.05f) << "program " << program;
    }
}

TEST (RenderCommand, PlaysAPresetByNameOrFileAndListsThemByCategory)
{
    ScratchFolder scratch;
    const auto file = juce::File (qel::test::presetsFolder).getChildFile ("Gamelan/Gong Ageng.sorvekpreset");
    // Renders one second with the given options and returns channel 0. The fixed length and float
    // samples let whole takes be compared exactly. The file name is reused, so the exit code check
    // matters: after a failed render an earlier take could still be there to read.
    const auto leftChannel = [&scratch] (juce::StringArray arguments)
    {
        const auto out = scratch.file ("out.wav");
        arguments.addArray ({ "--seconds", "1", "--float", "--out", out.getFullPathName() });
        const auto run = render (arguments);
        EXPECT_EQ (run.exitCode, 0) << arguments.joinIntoString (" ") << "\n" << run.output;
        std::vector<float> samples;
        if (auto reader = openWav (out))
        {
            juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
            samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
        }
        return samples;
    };

    // The reference for the comparisons below. It must not be empty, since two takes that could
    // not be read would compare equal.
    const auto byPath = leftChannel ({ "--preset", "Gamelan/Gong Ageng" });
    ASSERT_FALSE (byPath.empty());
    // The name alone finds the preset too, without its category and in another case.
    EXPECT_TRUE (leftChannel ({ "--preset", "gong ageng" }) == byPath);
    EXPECT_TRUE (leftChannel ({ "--preset", file.getFullPathName() }) == byPath);
    // A different sound must differ, or the equalities above would prove nothing.
    EXPECT_FALSE (leftChannel ({ "--program", "Deep Gong" }) == byPath);
    // Its pelog tuning comes with it: without the preset's tuning it plays otherwise.
    EXPECT_FALSE (leftChannel ({ "--preset", "Gong Ageng", "--tuning", "12-tet" }) == byPath);
    if (juce::String (qel::test::builtClapModule).isNotEmpty())
    {
        // The CLAP build must give the very same floats as the default plug-in.
        EXPECT_TRUE (leftChannel ({ "--plugin", qel::test::builtClapModule, "--preset", "Gong Ageng" }) == byPath);
    }

    // Entries are matched as whole lines: a category stands at the margin, a preset is indented by
    // two spaces and followed by its description.
    const auto list = render ({ "--list-presets" });
    EXPECT_EQ (list.exitCode, 0);
    for (const auto* line : { "Gamelan", "Textures",
                              "  Gong Ageng - The great gong that closes each cycle: slow, deep and "
                              "beating, in pelog" })
        EXPECT_TRUE (list.lines().contains (line)) << line << "\n" << list.output;
    // A lower bound of 51 lines, so the library can grow without a change here.
    EXPECT_GE (list.lines().size(), 45 + 6);
}

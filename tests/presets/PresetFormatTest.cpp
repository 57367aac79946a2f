/*
 * Checks the preset text format from both sides: what parse() refuses and how it words the
 * problem, what it accepts from other versions, and whether write() followed by parse() gives the
 * same sound back. parse() returns either a PresetSound or a message, and the helpers parsed() and
 * problemOf() each pick out one of the two. The last test runs the same reader and writer over the
 * shipped library, so a change to the format also has to keep those files valid and byte for byte
 * reproducible.
 */
#include "plugin/presets/PresetFormat.h"
#include "BuildPaths.h"
#include "plugin/presets/PresetFiles.h"
#include "plugin/presets/PresetLibrary.h"

#include <gtest/gtest.h>

namespace
{
const juce::String header = "# QEL SORVEK preset\nformat = 1\n";

// A refused text is recorded as a failure but does not stop the test, which goes on with a default
// PresetSound.
PresetSound parsed (const juce::String& text)
{
    auto result = PresetFormat::parse (text);
    if (const auto* problem = std::get_if<juce::String> (&result))
        ADD_FAILURE() << *problem;
    return std::holds_alternative<PresetSound> (result) ? std::get<PresetSound> (result) : PresetSound {};
}

juce::String problemOf (const juce::String& text)
{
    // An accepted text gives an empty string. That holds none of the expected messages, so a bad
    // file that slips through fails the check below.
    const auto result = PresetFormat::parse (text);
    return std::holds_alternative<juce::String> (result) ? std::get<juce::String> (result) : juce::String();
}

juce::File library()
{
    return juce::File (qel::test::presetsFolder);
}
}

TEST (PresetFormat, BadFilesSayWhatIsWrongInOneLine)
{
    const struct
    {
        juce::String text;
        juce::String problem; // what the message must hold
    } cases[] = {
        { "", "does not start with its format line" },
        { "name = Bell\nformat = 1\n", "does not start with its format line" },
        { "<?xml version=\"1.0\"?><PARAMETERS/>", "does not start with its format line" },
        { "\x01\x02binary\n", "line 1: \"\x01\x02binary\" is not a \"key = value\" line" },
        { "format = one\n", "line 1: format must be a number" },
        { "format = 0\n", "line 1: format must be a number from 1" },
        { header + "decay = 1.5\n", "line 3: decay must be a number from 0 to 1" },
        { header + "decay = nan\n", "line 3: decay" },
        { header + "decay = 0x10\n", "line 3: decay" },
        { header + "volume = -61\n", "line 3: volume must be a number from -60 to 6" },
        { header + "material = Wood\n", "line 3: material must be Bell, Bar, Glass or Membrane" },
        { header + "material = 1.5\n", "line 3: material must be Bell" },
        { header + "voices = 12\n", "line 3: voices must be 8, 16, 32 or 64" },
        { header + "bendRange = 2.5\n", "line 3: bendRange must be a whole number" },
        { header + "velocityCurve = steep\n", "line 3: velocityCurve must be one of linear, soft, hard, fixed" },
        { header + "mpe = yes\n", "line 3: mpe must be 0 or 1" },
        { header + "decay = 0.1\n\ndecay = 0.2\n", "line 5: decay is given twice" },
        { header + "name = \"Bell\n", "line 3: name: the quoted text is not closed" },
        { header + "name = \"Bell\\\"\n", "line 3: name: the quoted text is not closed" },
        { header + "scale = \"! x\\q\"\n", "line 3: scale: the quoted text is not closed, or holds an unknown escape" },
        { header + "scale = \"! broken\\nnot a count\\n\"\n", "the preset's scale: " },
        { header + "decay 0.4\n", "line 3: \"decay 0.4\" is not a \"key = value\" line" },
    };
    for (const auto& c : cases)
    {
        const auto problem = problemOf (c.text);
        EXPECT_TRUE (problem.contains (c.problem)) << c.text << " gave: " << problem;
        EXPECT_FALSE (problem.containsAnyOf ("\r\n")) << problem;
    }

    // Bytes that are not text, and more than any preset holds, are not read as text at all.
    // Nor are sequences the framework would read past the end of a line (a lead byte cut short).
    for (const auto& bytes : { std::string ("format = 1\n\xff\xfe\0name", 18), std::string ("format = 1\nname = a\xc3\xe0\n") })
    {
        // The first sequence is given its length, 18, because it holds a zero byte that would
        // otherwise end the string. In the second, the byte c3 needs a continuation byte but is
        // followed by e0, itself a lead byte, and then the line ends.
        const auto notText = PresetFormat::parse (bytes.data(), bytes.size());
        ASSERT_TRUE (std::holds_alternative<juce::String> (notText)) << bytes;
        EXPECT_EQ (std::get<juce::String> (notText), "the file is not text (UTF-8)");
    }
    // One byte over the limit, and filled with # so that it would read as a single comment line.
    // Size is then the one reason to refuse it.
    juce::MemoryBlock huge (PresetFormat::maximumBytes + 1, true);
    huge.fillWith ('#');
    const auto tooLarge = PresetFormat::parse (huge.getData(), huge.getSize());
    ASSERT_TRUE (std::holds_alternative<juce::String> (tooLarge));
    EXPECT_TRUE (std::get<juce::String> (tooLarge).contains ("larger than a preset can be"));
}

TEST (PresetFormat, ALaterVersionLoadsWhatItKnowsAndMissingKeysKeepTheirDefaults)
{
    // The unknown entries come in three shapes: a plain number, a quoted text with an escape, and
    // a key in brackets. They must be skipped without losing voices, which comes after them.
    const auto sound = parsed ("# from a later version\nformat = 7\nname = Future\ndecay = 0.25\nshimmer = 0.8\n"
                               "modulation = \"lfo\\n2\"\n[section]=x\nvoices = 16\n");
    EXPECT_EQ (sound.name, "Future");
    auto expected = PresetSound::defaultValues();
    // Index 1 is decay; the values stand in parameter order, material first.
    expected[1] = 0.25f;
    EXPECT_EQ (sound.values, expected);
    EXPECT_EQ (sound.settings.voices, 16);
    SoundSettings defaults;
    defaults.voices = 16;
    EXPECT_TRUE (sound.settings.sameSound (defaults));
}

TEST (PresetFormat, WhatIsWrittenReadsBackAsTheSameSound)
{
    PresetSound sound;
    sound.name = "  \"Quoted\" name\twith a tab";
    sound.description = "Costs 5 \\ 2 # not a comment";
    // Material is at its highest choice and volume close to its lowest, -60 dB; the others include
    // both ends of 0 to 1 and fractions that need three decimals.
    sound.values = { 3.0f, 0.001f, 0.999f, 0.123f, 0.0f, 1.0f, 0.777f, -59.9f };
    auto& s = sound.settings;
    s.bendRange = 48;
    s.referencePitch = 432.125;
    s.scaleName = "odd \"name\"";
    // Holds each character that quoting has to escape (quote, backslash, tab, line break) and
    // leading spaces. The scale text must come back exactly, unlike the name.
    s.scaleText = "! odd.scl\n!\nA scale with \"quotes\", a back\\slash\tand a tab\n 2\n!\n 700.0\n 2/1\n";
    s.mappingName = "map";
    s.mappingText = "! map.kbm\n0\n0\n127\n60\n69\n440.0\n0\n";
    s.voices = 64;
    s.damping = 0.3f;
    s.velocityCurve = VelocityCurve::fixed;
    s.fixedVelocity = 1;
    s.mpe = true;
    s.bellInTune = true;

    const auto text = PresetFormat::write (sound);
    const auto back = parsed (text);
    // Holds even though the name was tidied on the way, so sameSound() does not insist on
    // identical names.
    EXPECT_TRUE (back.sameSound (sound)) << text;
    EXPECT_EQ (back.settings.scaleText, s.scaleText);
    EXPECT_EQ (back.settings.scaleName, s.scaleName);
    // Names and descriptions are one line: a tab becomes a space.
    EXPECT_EQ (back.name, "\"Quoted\" name with a tab");
    EXPECT_EQ (back.description, sound.description);
    EXPECT_TRUE (text.startsWith (header + "name = ")) << text;
}

TEST (PresetFormat, EveryShippedPresetReadsHasItsAimAndIsListed)
{
    juce::StringArray listed;
    listed.addLines (library().getChildFile ("shipped.txt").loadFileAsString());
    listed.removeEmptyStrings();
    // Keeps an empty or unreadable list from passing, since the loop below would then check
    // nothing.
    EXPECT_GE (listed.size(), 40);

    // The list names every file in the library, and only those.
    juce::StringArray found;
    for (const auto& entry : PresetLibrary::scan (library(), false))
        found.add (entry.path() + PresetFormat::extension);
    // Both lists are sorted the same way, so their order in shipped.txt is free, but a file listed
    // twice or left out makes them differ.
    found.sort (false);
    auto sortedList = listed;
    sortedList.sort (false);
    EXPECT_EQ (found, sortedList);

    const juce::StringArray categories { "Bars and Mallets",    "Bells and Chimes", "Gamelan", "Glass",
                                         "Membranes and Drums", "Textures" };
    juce::StringArray names;
    for (const auto& path : listed)
    {
        const auto file = library().getChildFile (path);
        auto read = PresetFiles::read (file);
        // The message is built only when the check fails; std::get would throw if it were
        // evaluated for a preset that was read properly.
        ASSERT_TRUE (std::holds_alternative<PresetSound> (read)) << std::get<juce::String> (read);
        const auto& sound = std::get<PresetSound> (read);
        EXPECT_EQ (sound.name, file.getFileNameWithoutExtension()) << path;
        EXPECT_TRUE (categories.contains (file.getParentDirectory().getFileName())) << path;
        EXPECT_GT (sound.description.length(), 20) << path;
        // Names must be unique across the whole library, not just within a category folder.
        EXPECT_FALSE (names.contains (sound.name)) << path;
        names.add (sound.name);
        // Written as the editor writes it: saving it again changes no byte.
        EXPECT_EQ (PresetFormat::write (sound), file.loadFileAsString()) << path;

        // The gamelan plays in the shipped slendro and pelog, as those files have them.
        if (path.startsWith ("Gamelan/"))
        {
            const auto scale = sound.settings.scaleName;
            EXPECT_TRUE (scale == "slendro" || scale == "pelog") << path;
            // A preset carries the full text of its scale, so an edit to the shipped scale file
            // has to be copied into these presets too.
            EXPECT_EQ (sound.settings.scaleText,
                       juce::File (qel::test::tuningsFolder).getChildFile (scale + ".scl").loadFileAsString())
                << path;
        }
    }
}

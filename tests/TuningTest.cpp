/*
 * Checks the sound settings (tuning, bend range, reference pitch and playing options) from three
 * sides: saved and restored with the processor's state, chosen through the settings menu, and
 * found as scale files in the data folders. Most state tests apply one unusual set of settings,
 * save it, load the bytes into a second processor and compare settings or rendered samples. The
 * menu and the settings report success as an empty string, which is why so many results are
 * compared with "". The folder tests change environment variables of the whole process and put
 * them back before they assert.
 */
#include "BuildPaths.h"
#include "legacy/LegacyStateReader.h"
#include "plugin/editor/SettingsMenu.h"
#include "plugin/settings/SettingsStateFormat.h"
#include "plugin/settings/ShippedTunings.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::File shippedTuning (const char* name)
{
    return juce::File (qel::test::tuningsFolder).getChildFile (name);
}

// A pentatonic scale on a pattern of twelve keys with silent ones, bent by up to a
// fifth, at a baroque A.
SoundSettings gamelanSettings()
{
    SoundSettings settings;
    settings.bendRange = 7;
    settings.referencePitch = 415.0;
    settings.scaleName = "slendro";
    settings.scaleText = shippedTuning ("slendro.scl").loadFileAsString();
    settings.mappingName = "black-keys";
    // In the Scala mapping format: a pattern of 12 keys, for keys 0 to 127, starting at key 60,
    // with key 61 tuned to 277.18 Hz and the pattern repeating 5 scale degrees higher. The twelve
    // entries follow from key 60, and "x" leaves a key silent. So 61, 63, 66, 68 and 70 play
    // degrees 0 to 4, and 60 plays nothing.
    settings.mappingText = "12\n0\n127\n60\n61\n277.18\n5\nx\n0\nx\n1\nx\nx\n2\nx\n3\nx\n4\nx\n";
    return settings;
}

// Notes on two channels, one of them bent, rendered block by block.
std::vector<float> playSomeNotes (ProcessorRig& rig)
{
    // Keys 61 and 66 are both mapped, so both sound under the gamelan settings. The wheel value
    // 12000 lies about 46 % of the way from the centre, 8192, to the top, so a wrong bend range
    // changes the samples.
    return rig.renderChannel (40, 0,
                              [] (int block, juce::MidiBuffer& midi)
                              {
                                  if (block == 0)
                                  {
                                      midi.addEvent (juce::MidiMessage::noteOn (1, 61, 0.8f), 0);
                                      midi.addEvent (juce::MidiMessage::noteOn (2, 66, 0.8f), 10);
                                  }
                                  if (block == 5)
                                      midi.addEvent (juce::MidiMessage::pitchWheel (2, 12000), 100);
                              });
}
}

TEST (Tuning, TheSettingsTravelWithTheStateAndSoundTheSameThere)
{
    ProcessorRig source;
    // An assertion and not an expectation: had the settings been refused, the rest would compare
    // defaults with defaults.
    ASSERT_EQ (source.processor.settings.apply (gamelanSettings()), "");
    const auto blob = savedState (source.processor);

    ProcessorRig target;
    loadState (target.processor, blob);
    EXPECT_TRUE (target.processor.settings.current() == gamelanSettings());
    // Exact equality is possible because neither rig has rendered anything before this point.
    EXPECT_EQ (playSomeNotes (source), playSomeNotes (target));

    // The default tuning saves nothing, so the state is what older builds save;
    // such a state brings the defaults back.
    ProcessorRig plain, tuned;
    const auto plainBlob = savedState (plain.processor);
    const auto tree = juce::ValueTree::readFromData (plainBlob.getData(), plainBlob.getSize());
    EXPECT_FALSE (tree.getChildWithName (SettingsStateFormat::treeType).isValid());
    // The settings are moved off their defaults first, so the load has something to undo; a state
    // without the settings child must not simply leave them as they were.
    tuned.processor.settings.apply (gamelanSettings());
    loadState (tuned.processor, plainBlob);
    EXPECT_TRUE (tuned.processor.settings.current() == SoundSettings {});
    EXPECT_EQ (playSomeNotes (plain), playSomeNotes (tuned));
}

TEST (Tuning, ABuildFromBeforeTheSettingsStillLoadsTheEightParameters)
{
    ProcessorRig source;
    source.setParameter ("decay", 0.81f);
    source.setParameter ("volume", -17.5f);
    source.setParameter ("material", 2.0f);
    auto settings = gamelanSettings();
    // The playing options are moved as well as the tuning, so the saved blob carries more than the
    // parameters.
    settings.voices = 32;
    settings.damping = 0.6f;
    settings.velocityCurve = VelocityCurve::soft;
    settings.mpe = true;
    settings.bellInTune = true;
    ASSERT_EQ (source.processor.settings.apply (settings), "");
    const auto blob = savedState (source.processor);

    // What such a build does with a blob: its reader, then the parameter tree's own replace.
    const auto tree = LegacyStateReader::read (blob.getData(), blob.getSize());
    ASSERT_TRUE (tree.isValid());
    ProcessorRig older;
    // This goes straight to the parameter tree and past the processor's own state loading, so
    // nothing here reads the settings.
    older.processor.apvts.replaceState (tree);
    for (auto* parameter : source.processor.getParameters())
    {
        // The cast is to a reference, so a parameter of another type throws and fails the test
        // instead of being passed over.
        const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();
        EXPECT_EQ (older.processor.apvts.getRawParameterValue (id)->load(),
                   source.processor.apvts.getRawParameterValue (id)->load())
            << id;
    }
}

TEST (Tuning, ADamagedTuningInAStateKeepsWhatMakesATuning)
{
    // One kind of damage: the first function edits the saved settings, the second edits an intact
    // copy into what loading must leave.
    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> damage;
        std::function<void (SoundSettings&)> expect;
    };
    // The scale has degrees 0 to 4, so a mapping to degree 9 is dropped and the scale stays. A
    // scale that can't be read takes the mapping with it. Numbers out of range go to the nearest
    // limit (1000 becomes 48, 10 Hz becomes 400 Hz), while a value that is not a number falls back
    // to 440 Hz.
    const Case cases[] = {
        { "a mapping that names a degree the scale lacks",
          [] (juce::ValueTree& t) { t.setProperty (SettingsStateFormat::mapping, "1\n0\n127\n60\n60\n440\n5\n9\n", nullptr); },
          [] (SoundSettings& s) { s.mappingName = s.mappingText = {}; } },
        { "a scale that does not parse",
          [] (juce::ValueTree& t) { t.setProperty (SettingsStateFormat::scale, "broken\n2\n1/0\n2/1\n", nullptr); },
          [] (SoundSettings& s) { s.mappingName = s.mappingText = s.scaleName = s.scaleText = {}; } },
        { "a bend range out of range", [] (juce::ValueTree& t) { t.setProperty (SettingsStateFormat::bendRange, 1000, nullptr); },
          [] (SoundSettings& s) { s.bendRange = 48; } },
        { "a reference pitch that is no number",
          [] (juce::ValueTree& t) { t.setProperty (SettingsStateFormat::referencePitch, std::nan (""), nullptr); },
          [] (SoundSettings& s) { s.referencePitch = 440.0; } },
        { "a reference pitch out of range",
          [] (juce::ValueTree& t) { t.setProperty (SettingsStateFormat::referencePitch, 10.0, nullptr); },
          [] (SoundSettings& s) { s.referencePitch = 400.0; } },
    };

    for (const auto& c : cases)
    {
        ProcessorRig source;
        source.processor.settings.apply (gamelanSettings());
        const auto blobWithTuning = savedState (source.processor);
        auto tree = juce::ValueTree::readFromData (blobWithTuning.getData(), blobWithTuning.getSize());
        // A ValueTree is a handle to shared data, so damage done through this child also shows in
        // the tree written below.
        auto tuning = tree.getChildWithName (SettingsStateFormat::treeType);
        c.damage (tuning);
        juce::MemoryBlock blob;
        {
            // The stream trims the block to the bytes written when it is destroyed, so it must be
            // gone before the blob is loaded.
            juce::MemoryOutputStream stream (blob, false);
            tree.writeToStream (stream);
        }

        ProcessorRig target;
        loadState (target.processor, blob);
        auto expected = gamelanSettings();
        c.expect (expected);
        EXPECT_TRUE (target.processor.settings.current() == expected) << c.what;
    }
}

TEST (Tuning, AKeyTheMappingLeavesOutStartsNoNote)
{
    ProcessorRig rig;
    rig.processor.settings.apply (gamelanSettings());
    const auto out = rig.renderChannel (4, 0,
                                        [] (int block, juce::MidiBuffer& midi)
                                        {
                                            if (block == 0)
                                                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0); // an "x"
                                        });
    // No voice may be taken at all; a voice playing silently would pass the sample check below but
    // still use up a place.
    EXPECT_EQ (rig.activeVoices(), 0);
    for (const float sample : out)
        ASSERT_EQ (sample, 0.0f);
}

TEST (Tuning, TheMenuSetsTheRangeTheTuningAndTheReference)
{
    SorvekProcessor processor;
    SettingsMenu menu (processor.settings, { shippedTuning ("12-tet.scl"), shippedTuning ("pelog.scl") });

    // The shipped scales by their own descriptions, equal temperament ticked and
    // listed once: the shipped twelve-tone scale is what it already offers.
    const auto items = menu.build (100);
    juce::StringArray texts, ticked;
    // With true the iterator also enters submenus, where an item would otherwise be missed.
    for (juce::PopupMenu::MenuItemIterator it (items, true); it.next();)
    {
        texts.add (it.getItem().text);
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    }
    EXPECT_FALSE (texts.contains ("12-tone equal temperament"));
    EXPECT_TRUE (texts.contains ("Pelog, one Central Javanese gamelan (approximate)"));
    EXPECT_EQ (ticked, juce::StringArray ({ "Off", "Equal temperament", "440 Hz", "8", "Off", "Linear", "100 %" }));

    EXPECT_EQ (menu.choose (SettingsMenu::bendRangeItem (12)), "");
    // Positions count the scales the menu lists, not the files it was given: the twelve-tone file
    // is left out, so pelog is number 0.
    EXPECT_EQ (menu.choose (SettingsMenu::shippedItem (0)), "");
    EXPECT_EQ (menu.choose (SettingsMenu::referencePitchItem (7)), "");
    auto settings = processor.settings.current();
    EXPECT_EQ (settings.bendRange, 12);
    EXPECT_EQ (settings.scaleName, "pelog");
    EXPECT_EQ (settings.referencePitch, 442.0);
    EXPECT_EQ (settings.describe(), "pelog, A4 442 Hz");
    // 16383 is the top of the 14-bit wheel and must reach the full 12 semitones. This asks the
    // live tuning, so it also shows that the menu's choice got there.
    EXPECT_NEAR (processor.settings.live().bendSemitones (16383), 12.0, 1.0e-12);

    EXPECT_EQ (menu.choose (SettingsMenu::equalTemperamentItem), "");
    EXPECT_FALSE (processor.settings.current().hasScale());
}

TEST (Tuning, AReferencePitchCanBeTypedWithinItsRange)
{
    SorvekProcessor processor;
    SettingsMenu menu (processor.settings, {});
    // This item leads to a request for input and not directly to a new setting; the typed text
    // comes in through typeReferencePitch.
    EXPECT_EQ (SettingsMenu::requestOf (SettingsMenu::typedReferencePitchItem), SettingsMenu::Request::referencePitch);

    // Both limits, 400 and 480, are accepted, as are a leading space and the unit in either case.
    for (const auto& [typed, expected] :
         { std::pair { "431.5", 431.5 }, std::pair { " 400 Hz", 400.0 }, std::pair { "480hz", 480.0 } })
    {
        EXPECT_EQ (menu.typeReferencePitch (typed), "") << typed;
        EXPECT_EQ (processor.settings.current().referencePitch, expected) << typed;
    }
    for (const auto* typed : { "399.9", "481", "", "a440", "4.4.0", "-440" })
    {
        EXPECT_TRUE (menu.typeReferencePitch (typed).contains ("400 to 480")) << typed;
        // A refused text leaves the last accepted pitch, 480 from the loop above, in force.
        EXPECT_EQ (processor.settings.current().referencePitch, 480.0) << typed;
    }
}

TEST (Tuning, TheMenuSetsHowTheInstrumentPlays)
{
    SorvekProcessor processor;
    SettingsMenu menu (processor.settings, {});
    // The number is a position in the menu's list, not a count of voices: position 3 stands for 64
    // voices, and damping position 2 for 0.5.
    EXPECT_EQ (menu.choose (SettingsMenu::voicesItem (3)), "");
    EXPECT_EQ (menu.choose (SettingsMenu::dampingItem (2)), "");
    EXPECT_EQ (menu.choose (SettingsMenu::velocityCurveItem (VelocityCurve::hard)), "");
    EXPECT_EQ (menu.choose (SettingsMenu::mpeItem), "");
    EXPECT_EQ (menu.choose (SettingsMenu::bellInTuneItem), "");

    const auto settings = processor.settings.current();
    EXPECT_EQ (settings.voices, 64);
    EXPECT_EQ (settings.damping, 0.5f);
    EXPECT_EQ (settings.velocityCurve, VelocityCurve::hard);
    EXPECT_TRUE (settings.mpe);
    EXPECT_TRUE (settings.bellInTune);
    // Looks at what the voices play by as well as at the stored settings, as the two are reached
    // separately.
    EXPECT_EQ (processor.settings.playing().voices(), 64);
    EXPECT_FALSE (processor.settings.playing().playsAsSpecified());

    // Choosing the same item again switches it off.
    EXPECT_EQ (menu.choose (SettingsMenu::mpeItem), "");
    EXPECT_FALSE (processor.settings.current().mpe);
}

TEST (Tuning, ShippedScalesComeFromTheDataFoldersFirstOneFirst)
{
    // createTempFile only makes up an unused name; the folders come into being with
    // createDirectory below, which also creates missing parents.
    const juce::File root = juce::File::createTempFile ("tunings");
    const auto user = root.getChildFile ("user"), system = root.getChildFile ("system");
    // b.scl is in both folders to show which one wins, a.scl only in the second, and notes.txt
    // must be passed over as no scale.
    for (const auto& [folder, name] : { std::pair { user, "b.scl" }, std::pair { system, "b.scl" }, std::pair { system, "a.scl" },
                                        std::pair { system, "notes.txt" } })
    {
        folder.getChildFile ("qel-sorvek/tunings").createDirectory();
        folder.getChildFile ("qel-sorvek/tunings").getChildFile (name).replaceWithText ("x\n1\n2/1\n");
    }

    // A variable that was not set reads as empty here, so empty is put back by removing it.
    const auto restore = [] (const char* name, const juce::String& value)
    {
        if (value.isEmpty())
            unsetenv (name);
        else
            setenv (name, value.toRawUTF8(), 1);
    };
    const auto home = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto dirs = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});
    setenv ("XDG_DATA_HOME", user.getFullPathName().toRawUTF8(), 1);
    // The XDG standard allows only absolute paths in this list, so the relative entry must be
    // skipped without losing the one after it.
    setenv ("XDG_DATA_DIRS", ("relative/ignored:" + system.getFullPathName()).toRawUTF8(), 1);
    const auto found = shippedTunings();
    // Restored before the first assertion, because a failing ASSERT returns at once and would
    // leave later tests with these folders.
    restore ("XDG_DATA_HOME", home);
    restore ("XDG_DATA_DIRS", dirs);
    root.deleteRecursively();

    ASSERT_EQ (found.size(), 2);
    // Sorted by name across folders: a.scl comes first although the user's folder, searched first,
    // lacks it.
    EXPECT_EQ (found[0].getFileName(), "a.scl");
    EXPECT_EQ (found[1], user.getChildFile ("qel-sorvek/tunings/b.scl"));
}

TEST (Tuning, RunFromTheBuildTreeWithNoneInstalledTheShippedScalesAreFound)
{
    // Both variables point to a folder that exists but holds no tunings, so whatever is found
    // comes from the build tree.
    const juce::File empty = juce::File::createTempFile ("no-tunings");
    empty.createDirectory();
    const auto home = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto dirs = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});
    setenv ("XDG_DATA_HOME", empty.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_DIRS", empty.getFullPathName().toRawUTF8(), 1);
    const auto found = shippedTunings();
    const auto pelog = findShippedTuning ("pelog");
    const auto byFileName = findShippedTuning ("pelog.scl");
    const auto path = findShippedTuning ("tunings/pelog.scl");
    setenv ("XDG_DATA_HOME", home.toRawUTF8(), 1);
    setenv ("XDG_DATA_DIRS", dirs.toRawUTF8(), 1);
    if (home.isEmpty())
        unsetenv ("XDG_DATA_HOME");
    if (dirs.isEmpty())
        unsetenv ("XDG_DATA_DIRS");
    empty.deleteRecursively();

    EXPECT_EQ (found.size(), 5);
    EXPECT_EQ (pelog, shippedTuning ("pelog.scl"));
    EXPECT_EQ (byFileName, pelog);
    // Only a bare name is looked up, with or without its ending; one with a folder in it gives an
    // empty File.
    EXPECT_EQ (path, juce::File());
}

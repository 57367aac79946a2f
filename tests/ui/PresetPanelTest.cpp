/*
 * Takes the preset panel through saving, choosing, renaming, deleting and stepping, and checks
 * that failures give a one-line message and change nothing. OpenEditor sets up a user folder, a
 * processor and an editor for each test; the tests call the panel's methods and then compare the
 * selector, the parameters and the files on disk. Failures of the file system are real ones:
 * asPlainUser gives up root in a child process to meet a folder without write permission, and a
 * file-size limit plays the full disk.
 */
#include "plugin/editor/PluginEditor.h"
#include "plugin/presets/PresetFiles.h"
#include "plugin/presets/PresetFormat.h"
#include "support/ProcessorRig.h"
#include "support/TemporaryUser.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace
{
constexpr int presetBoxIndex = 8;

std::unique_ptr<SorvekEditor> openEditor (SorvekProcessor& processor)
{
    return std::unique_ptr<SorvekEditor> (dynamic_cast<SorvekEditor*> (processor.createEditorIfNeeded()));
}

juce::ComboBox& boxOf (SorvekEditor& editor)
{
    // Throws if the child at this index is no combo box, so a changed child order ends the test at
    // once.
    return dynamic_cast<juce::ComboBox&> (*editor.getChildComponent (presetBoxIndex));
}

// An editor on a prepared processor, for a user of the test's own.
struct OpenEditor
{
    // The order of members matters: the user's folders are set up before the processor and editor
    // that use them, and are removed after both are gone. panel and box refer into the editor and
    // last only as long as it does.
    const TemporaryUser user;
    ProcessorRig rig;
    SorvekProcessor& processor = rig.processor;
    std::unique_ptr<SorvekEditor> editor = openEditor (processor);
    PresetPanel& panel = editor->presetPanel();
    juce::ComboBox& box = boxOf (*editor);
};

float plain (SorvekProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

// Turns a preset's path into its id in the selector. 0 means that it is not listed, as a combo box
// uses 0 for no selection.
int itemOf (PresetPanel& panel, const juce::String& path)
{
    const auto& entries = panel.entries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].path() == path)
            return PresetPanel::firstEntryItem + (int) i;
    return 0;
}

// What `act` returns when run as a user who may not write where root may: root
// writes into any folder, so a root test runs it in a child process without root.
juce::String asPlainUser (const std::function<juce::String()>& act)
{
    if (geteuid() != 0)
        return act();
    int pipe[2];
    if (::pipe (pipe) != 0)
        return "no pipe";
    // The child works on a copy of the process, so whatever `act` changes in memory is lost with
    // it; only files and the returned message reach the parent.
    const pid_t child = fork();
    if (child == 0)
    {
        close (pipe[0]);
        // The group goes first, because once the user id has changed the process may no longer
        // change its group.
        const bool dropped = setgid (65534) == 0 && setuid (65534) == 0;
        const auto message = dropped ? act() : juce::String ("could not drop root");
        const auto written = write (pipe[1], message.toRawUTF8(), message.getNumBytesAsUTF8());
        // _exit skips destructors and exit handlers, which belong to the parent; run here as well,
        // they could remove folders the test still uses.
        _exit (written < 0 ? 1 : 0);
    }
    // The parent must close its own writing end, or read would never see the end of the stream and
    // the loop would hang.
    close (pipe[1]);
    juce::MemoryOutputStream received;
    char buffer[512];
    for (ssize_t n; (n = read (pipe[0], buffer, sizeof (buffer))) > 0;)
        received.write (buffer, (size_t) n);
    close (pipe[0]);
    int status = 0;
    // Collects the finished child, so that it does not stay behind as a zombie.
    waitpid (child, &status, 0);
    return received.toString();
}
}

TEST (PresetPanel, SavesListsLoadsRenamesAndDeletesTheMusiciansOwn)
{
    OpenEditor open;
    auto& rig = open.rig;
    auto& processor = open.processor;
    auto& panel = open.panel;
    auto& box = open.box;
    EXPECT_EQ (box.getText(), "Church Bell");
    EXPECT_FALSE (panel.isOwnPreset());

    // Save as: in a category of the user's own, listed under "My presets", shown by its name.
    rig.setParameter ("decay", 0.77f);
    ASSERT_EQ (panel.saveAs ("Keys/My Bell"), "");
    const auto file = PresetLibrary::userFolder().getChildFile ("Keys/My Bell.sorvekpreset");
    ASSERT_TRUE (file.existsAsFile());
    const int own = itemOf (panel, "Keys/My Bell");
    ASSERT_NE (own, 0);
    // Selector ids are offset by firstEntryItem, so it is subtracted to index the entries.
    EXPECT_TRUE (panel.entries()[(size_t) (own - PresetPanel::firstEntryItem)].isUser);
    EXPECT_EQ (box.getSelectedId(), own);
    EXPECT_EQ (box.getText(), "My Bell");
    EXPECT_TRUE (panel.isOwnPreset());

    // Changed: marked; saved: unmarked, and the file holds the change.
    rig.setParameter ("decay", 0.66f);
    // No message loop runs in the test, so the panel is told to compare the sound with the preset
    // again.
    panel.refresh();
    EXPECT_EQ (box.getText(), juce::String ("My Bell") + PresetPanel::modifiedMark);
    ASSERT_EQ (panel.save(), "");
    EXPECT_EQ (box.getText(), "My Bell");
    // Value 1 is decay. std::get throws if the read gave an error instead of a sound.
    EXPECT_FLOAT_EQ (std::get<PresetSound> (PresetFiles::read (file)).values[1], 0.66f);

    // The library's, then the user's own again, as the selector chooses them.
    const int temple = itemOf (panel, "Bells and Chimes/Temple Bell");
    ASSERT_NE (temple, 0);
    ASSERT_EQ (panel.choose (temple), "");
    EXPECT_EQ (box.getSelectedId(), temple);
    EXPECT_EQ (box.getText(), "Temple Bell");
    EXPECT_FLOAT_EQ (plain (processor, "decay"), 0.9f);
    EXPECT_FALSE (panel.isOwnPreset());
    EXPECT_EQ (panel.save(), juce::String ("Only a preset of your own can be saved over: use Save as")
                                 + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")));
    EXPECT_EQ (panel.saveAs ("Keys/My Bell"), "There is a preset named \"My Bell\" already: choose another name");
    // The id is still good, because no preset was added or removed since it was looked up.
    ASSERT_EQ (panel.choose (own), "");
    EXPECT_FLOAT_EQ (plain (processor, "decay"), 0.66f);

    // Renamed: the file goes with the name; the old one is gone.
    ASSERT_EQ (panel.rename ("Bright Bell"), "");
    const auto renamed = file.getSiblingFile ("Bright Bell.sorvekpreset");
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (std::get<PresetSound> (PresetFiles::read (renamed)).name, "Bright Bell");
    EXPECT_EQ (box.getText(), "Bright Bell");
    EXPECT_NE (itemOf (panel, "Keys/Bright Bell"), 0);
    EXPECT_EQ (itemOf (panel, "Keys/My Bell"), 0);

    // Deleted: the sound plays on by its name, from no file.
    ASSERT_EQ (panel.remove(), "");
    EXPECT_FALSE (renamed.exists());
    EXPECT_EQ (itemOf (panel, "Keys/Bright Bell"), 0);
    EXPECT_FALSE (panel.isOwnPreset());
    EXPECT_EQ (box.getText(), "Bright Bell");
    // After the deletion there is no file behind the sound, so a second one is refused.
    EXPECT_EQ (panel.remove(), "Only a preset of your own can be deleted");
}

TEST (PresetPanel, ArrowsStepThroughProgramsThenTheLibraryAndWrapAround)
{
    OpenEditor open;
    auto& processor = open.processor;
    auto& panel = open.panel;
    auto& box = open.box;
    ASSERT_GE (panel.entries().size(), 40u);

    // Program 7 is the last, so one step on reaches the first library entry.
    processor.setCurrentProgram (7);
    ASSERT_EQ (panel.step (1), "");
    EXPECT_EQ (box.getSelectedId(), PresetPanel::firstEntryItem);
    EXPECT_EQ (box.getText(), panel.entries().front().name);
    ASSERT_EQ (panel.step (1), "");
    EXPECT_EQ (box.getText(), panel.entries()[1].name);
    // From the second entry, two steps back pass the first and land on program 7, Deep Gong.
    ASSERT_EQ (panel.step (-2), "");
    EXPECT_EQ (box.getText(), "Deep Gong");
    EXPECT_EQ (processor.getCurrentProgram(), 7);

    processor.setCurrentProgram (0);
    // Back from program 0 wraps round to the last entry, and one step on from there returns to
    // program 0.
    ASSERT_EQ (panel.step (-1), "");
    EXPECT_EQ (box.getText(), panel.entries().back().name);
    ASSERT_EQ (panel.step (1), "");
    EXPECT_EQ (box.getText(), "Church Bell");
}

TEST (PresetPanel, BadFilesUnwritableFoldersAndAFullDiskChangeNothing)
{
    OpenEditor open;
    auto& rig = open.rig;
    auto& processor = open.processor;
    auto& panel = open.panel;
    auto& box = open.box;
    const juce::TemporaryFile scratch;
    ASSERT_TRUE (scratch.getFile().createDirectory());

    // A bad or hostile file: one line naming it, and nothing changes.
    const auto before = processor.currentSound();
    const auto bad = scratch.getFile().getChildFile ("bad.sorvekpreset");
    for (const auto* text : { "format = 1\ndecay = 7\n", "<?xml version=\"1.0\"?>", "format = 1\nscale = \"!\\n\\n-3\\n\"\n" })
    {
        bad.replaceWithText (text);
        const auto problem = panel.loadFile (bad);
        EXPECT_TRUE (problem.startsWith ("bad.sorvekpreset: ")) << problem;
        EXPECT_FALSE (problem.containsAnyOf ("\r\n")) << problem;
        EXPECT_TRUE (processor.currentSound().sameSound (before));
        EXPECT_EQ (box.getText(), "Church Bell");
    }
    EXPECT_TRUE (panel.loadFile (scratch.getFile().getChildFile ("missing.sorvekpreset")).contains ("cannot be read"));

    // One from a later version: what this one knows.
    const auto later = scratch.getFile().getChildFile ("later.sorvekpreset");
    // The unknown key and the higher format number are passed over, while the keys known here
    // still apply.
    later.replaceWithText ("format = 2\nname = Later\ndecay = 0.42\nsparkle = 3\nvoices = 32\n");
    ASSERT_EQ (panel.loadFile (later), "");
    EXPECT_FLOAT_EQ (plain (processor, "decay"), 0.42f);
    EXPECT_EQ (processor.settings.current().voices, 32);
    EXPECT_EQ (box.getText(), "Later");

    // A folder that cannot be written: a message, and the preset saved before stays whole.
    ASSERT_EQ (panel.saveAs ("Kept"), "");
    const auto kept = PresetLibrary::userFolder().getChildFile ("Kept.sorvekpreset");
    const auto keptText = kept.loadFileAsString();
    // Changes the sound after saving, so a save that went through would alter the file's text.
    rig.setParameter ("decay", 0.11f);
    // 0555 lets everyone list and enter the folder but not write in it.
    ASSERT_EQ (chmod (PresetLibrary::userFolder().getFullPathName().toRawUTF8(), 0555), 0);
    // The child runs as another user, so the folders above must be open to it; otherwise it would
    // fail there and not at the folder under test.
    ASSERT_EQ (chmod (open.user.data().getFullPathName().toRawUTF8(), 0755), 0);
    ASSERT_EQ (chmod (open.user.config().getFullPathName().toRawUTF8(), 0755), 0);
    for (const auto& act :
         std::vector<std::function<juce::String()>> { [&] { return panel.save(); }, [&] { return panel.saveAs ("New"); } })
    {
        const auto problem = asPlainUser (act);
        EXPECT_TRUE (problem.startsWith ("Cannot write in " + PresetLibrary::userFolder().getFullPathName())) << problem;
        EXPECT_FALSE (problem.containsAnyOf ("\r\n")) << problem;
    }
    EXPECT_EQ (kept.loadFileAsString(), keptText);
    EXPECT_FALSE (PresetLibrary::userFolder().getChildFile ("New.sorvekpreset").exists());
    // Write permission comes back, because the next part must fail for lack of space and not of
    // rights.
    ASSERT_EQ (chmod (PresetLibrary::userFolder().getFullPathName().toRawUTF8(), 0755), 0);

    // A full disk, as a file-size limit below what the preset needs: the old file stays whole.
    auto tuned = processor.settings.current();
    tuned.scaleName = "long";
    // 200 lines of 22 bytes make 4400, well over the limit of 2048 set below.
    tuned.scaleText = "! long.scl\n" + juce::String::repeatedString ("! a long comment line\n", 200) + "Long\n 1\n!\n 2/1\n";
    ASSERT_EQ (processor.settings.apply (tuned), "");
    // By default this signal ends the process when a write passes the limit; ignored, it lets the
    // write fail with an error the code can report.
    const auto signalBefore = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limit {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &limit), 0);
    const auto softBefore = limit.rlim_cur;
    // Only the soft limit is lowered, since a process may raise that again up to the hard one
    // without special rights.
    limit.rlim_cur = 2048;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limit), 0);
    const auto problem = panel.save();
    // Restored before any check, because the limit holds for every file the process writes, the
    // test's own output included.
    limit.rlim_cur = softBefore;
    setrlimit (RLIMIT_FSIZE, &limit);
    std::signal (SIGXFSZ, signalBefore);
    EXPECT_TRUE (problem.startsWith ("Cannot write Kept.sorvekpreset")) << problem;
    EXPECT_EQ (kept.loadFileAsString(), keptText);
    // Only Kept remains, so the failed save left no partly written file beside it.
    EXPECT_EQ (PresetLibrary::userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

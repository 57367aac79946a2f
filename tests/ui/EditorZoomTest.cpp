/*
 * Checks that one zoom percentage scales the whole editor window, whether it comes from the
 * settings panel or from a host's resize, and that it is kept in a preference file for later
 * editors. The tests open real editors with openEditor, note the children's bounds at 100 %, and
 * have expectZoomed compare them with where the children show after a change. Tests that go on to
 * the file first declare a TemporaryUser, under whose config folder the file lies. The last test
 * needs an X display, because it sends real pointer events through a desktop window.
 */
#include "plugin/editor/EditorZoom.h"
#include "plugin/editor/PluginEditor.h"
#include "support/FakePointer.h"
#include "support/MessagePump.h"
#include "support/ProcessorRig.h"
#include "support/TemporaryUser.h"

#include <gtest/gtest.h>

namespace
{
// The caller owns the editor. createEditorIfNeeded returns the editor the processor already has,
// if there is one, so the earlier pointer must be gone before the next call, or two pointers would
// own the same object. An editor of another type gives a null pointer.
std::unique_ptr<SorvekEditor> openEditor (SorvekProcessor& processor)
{
    return std::unique_ptr<SorvekEditor> (dynamic_cast<SorvekEditor*> (processor.createEditorIfNeeded()));
}

// Where a child shows in the editor's window, in the window's pixels.
juce::Rectangle<int> shownBounds (juce::Component& editor, juce::Component& child)
{
    // getLocalArea counts a transform on the child, which getBounds leaves out; the zoom only
    // shows in the former.
    return editor.getLocalArea (&child, child.getLocalBounds());
}

// Since getBounds ignores transforms, this gives the plain layout at any zoom, listed in child
// order.
std::vector<juce::Rectangle<int>> unzoomedBounds (juce::Component& editor)
{
    std::vector<juce::Rectangle<int>> bounds;
    for (auto* child : editor.getChildren())
        bounds.push_back (child->getBounds());
    return bounds;
}

// Pairs children with the noted bounds by index, so the child order must not change in between.
// Each edge may be off by one pixel, because the shown bounds are whole numbers: an edge at 101
// zoomed by 1.25 belongs at 126.25, and 126 or 127 passes.
void expectZoomed (juce::Component& editor, const std::vector<juce::Rectangle<int>>& unzoomed, float zoom)
{
    // A failed ASSERT leaves only this helper, not the test that called it; it keeps the loop from
    // reading past the noted bounds.
    ASSERT_EQ ((size_t) editor.getNumChildComponents(), unzoomed.size());
    for (int i = 0; i < editor.getNumChildComponents(); ++i)
    {
        const auto shown = shownBounds (editor, *editor.getChildComponent (i));
        const auto expected = unzoomed[(size_t) i].toFloat() * zoom;
        EXPECT_NEAR ((float) shown.getX(), expected.getX(), 1.0f) << "child " << i << " at " << zoom;
        EXPECT_NEAR ((float) shown.getY(), expected.getY(), 1.0f) << "child " << i << " at " << zoom;
        EXPECT_NEAR ((float) shown.getRight(), expected.getRight(), 1.0f) << "child " << i << " at " << zoom;
        EXPECT_NEAR ((float) shown.getBottom(), expected.getBottom(), 1.0f) << "child " << i << " at " << zoom;
    }
}
}

TEST (EditorZoom, ThePreferenceFileGivesItsZoomOrNone)
{
    // An empty optional means that the text gives no zoom. Whole numbers from 100 to 300 count,
    // spaces around key and value are allowed, and of two zoom lines the first wins.
    const struct
    {
        const char* text;
        std::optional<int> zoom;
    } cases[] = {
        { "zoom=150\n", 150 },
        { "# QEL SORVEK\n\n  zoom = 200  \n", 200 },
        { "theme=dark\nzoom=125\nzoom=300\n", 125 },
        { "zoom=137", 137 }, // a size the window was dragged to
        { "zoom=99", {} },   // smaller than the editor's own size
        { "zoom=301", {} },  // larger than the largest
        { "zoom=1500", {} }, //
        { "zoom=-150", {} }, //
        { "zoom=1.5", {} },  //
        { "zoom=", {} },     //
        { "zoom", {} },      //
        { "", {} },          //
        { "[editor]\nscale=2", {} },
        { "\x89PNG\r\n\x1a\n\x00\x00", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (EditorZoom::read (juce::String::fromUTF8 (c.text)), c.zoom) << c.text;
}

TEST (EditorZoom, TheMenusZoomSizesTheWindowAndIsRememberedForEveryNewEditor)
{
    const TemporaryUser user;
    SorvekProcessor processor;
    // Declared outside the block, because editors opened later are measured against the same
    // unzoomed layout.
    std::vector<juce::Rectangle<int>> unzoomed;
    {
        auto editor = openEditor (processor);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->zoomPercent(), 100);
        unzoomed = unzoomedBounds (*editor);

        for (const int percent : EditorZoom::steps)
        {
            // onZoom returns a message for the user; an empty one means that the zoom was applied
            // and stored.
            EXPECT_EQ (editor->settingsPanel().onZoom (percent), "");
            EXPECT_EQ (editor->getWidth(), 720 * percent / 100);
            EXPECT_EQ (editor->getHeight(), 400 * percent / 100);
            EXPECT_EQ (editor->zoomPercent(), percent);
            expectZoomed (*editor, unzoomed, (float) percent / 100.0f);
            // Each child keeps the place it has in the unzoomed editor.
            EXPECT_EQ (unzoomedBounds (*editor), unzoomed);
        }
        // The loop ends on whatever step comes last, so a known zoom is chosen before the editor
        // closes.
        EXPECT_EQ (editor->settingsPanel().onZoom (150), "");
    }
    EXPECT_EQ (EditorZoom::preferenceFile(), user.config().getChildFile ("qel-sorvek/editor.conf"));
    EXPECT_EQ (EditorZoom::read (EditorZoom::preferenceFile().loadFileAsString()), 150);

    // The same instance's next editor, and a new instance's, open at it.
    for (auto* owner : { &processor, new SorvekProcessor() })
    {
        auto editor = openEditor (*owner);
        // 150 % of 720 x 400 is 1080 x 600.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1080, 600));
        expectZoomed (*editor, unzoomed, 1.5f);
        // The editor must go before its processor, which the next lines delete when it is the new
        // one.
        editor.reset();
        if (owner != &processor)
            delete owner;
    }
}

TEST (EditorZoom, AHostResizingTheWindowZoomsInProportionAtAnyHostScale)
{
    const TemporaryUser user;
    SorvekProcessor processor;
    {
        auto editor = openEditor (processor);
        const auto unzoomed = unzoomedBounds (*editor);

        // A host's drag to any size keeps the proportions, within the zooms offered.
        editor->setBoundsConstrained ({ 0, 0, 1000, 500 });
        EXPECT_EQ (editor->getWidth(), 1000);
        // The width decides: 1000 x 400 / 720 is 555.6, rounded to 556, and the 500 asked for is
        // dropped. The zoom is 1000 / 720, or 138.9 %, shown as 139.
        EXPECT_EQ (editor->getHeight(), 556);
        EXPECT_EQ (editor->zoomPercent(), 139);
        expectZoomed (*editor, unzoomed, 1000.0f / 720.0f);
        // 5000 is cut to 300 %, which is 2160 x 1200, and 100 is raised to 100 %, which is 720 x
        // 400.
        editor->setBoundsConstrained ({ 0, 0, 5000, 5000 });
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 2160, 1200));
        editor->setBoundsConstrained ({ 0, 0, 100, 100 });
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 720, 400));

        // The host's scale multiplies the zoom: 125 % of 200 % fills 1800 x 1000 pixels.
        editor->setBoundsConstrained ({ 0, 0, 1000, 556 });
        editor->setScaleFactor (1.25f);
        EXPECT_EQ (editor->settingsPanel().onZoom (200), "");
        // At 200 % the editor's own size is 1440 x 800; only its screen bounds include the host's
        // factor of 1.25.
        const auto window = editor->getScreenBounds();
        EXPECT_EQ (window.getWidth(), 1800);
        EXPECT_EQ (window.getHeight(), 1000);
        // This follows the menu's 200, so finding 139 in the file shows that the last size counts
        // rather than the last menu choice. The host's scale is not stored with it, or the file
        // would hold 174.
        editor->setBoundsConstrained ({ 0, 0, 1000, 556 });
    }
    // Closed at a size the host dragged it to, it opens at that size again.
    EXPECT_EQ (EditorZoom::read (EditorZoom::preferenceFile().loadFileAsString()), 139);
    // 139 % of 720 is 1000.8, and the expected width is that without its fraction; 139 % of 400 is
    // exactly 556.
    EXPECT_EQ (openEditor (processor)->getBounds(), juce::Rectangle<int> (0, 0, 1000, 556));
}

TEST (EditorZoom, ADamagedForeignOrUnwritableFileGivesTheDefaultAndAMessage)
{
    const TemporaryUser user;
    SorvekProcessor processor;
    const auto file = EditorZoom::preferenceFile();
    // createDirectory also succeeds when the folder is there already.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    juce::MemoryBlock huge (200 * 1024);
    // Each entry leaves something unusable at the file's path. The binary one passes its length of
    // 10, since its leading zero byte would end a C string at once.
    const std::function<void()> damages[] = {
        [&] { file.replaceWithText ("zoom=250000\n"); },
        [&] { file.replaceWithData ("\x00\xff\xfe zoom=\x01", 10); },
        [&] { file.replaceWithText ("<?xml version=\"1.0\"?><settings zoom=\"200\"/>"); },
        [&]
        {
            // Far larger than the file ever is: not read at all.
            huge.fillWith ('#');
            // The filler is one long comment line of 204800 bytes, followed by a valid zoom. A
            // reader that took in the whole file would therefore answer 200; only a limit on size
            // gives 100.
            file.replaceWithData (huge.getData(), huge.getSize());
            file.appendText ("\nzoom=200\n");
        },
        [&]
        {
            file.deleteFile();
            file.createDirectory();
        },
    };
    for (const auto& damage : damages)
    {
        damage();
        EXPECT_EQ (EditorZoom::load(), 100);
        // The temporary editor is destroyed at the end of this statement, so each round opens a
        // new one.
        EXPECT_EQ (openEditor (processor)->getBounds(), juce::Rectangle<int> (0, 0, 720, 400));
        // Removes a file as well as the folder made by the last entry, so that every round starts
        // with nothing at the path.
        file.deleteRecursively();
    }

    // Where the folder cannot be made, the menu says so in one line and the zoom still applies.
    file.getParentDirectory().deleteRecursively();
    // A plain file at the folder's path makes creating the folder fail even for root, whom missing
    // write permission would not stop.
    file.getParentDirectory().replaceWithText ("a file where the folder belongs");
    auto editor = openEditor (processor);
    const auto problem = editor->settingsPanel().onZoom (200);
    EXPECT_TRUE (problem.startsWith ("Cannot create")) << problem;
    EXPECT_FALSE (problem.containsChar ('\n'));
    EXPECT_EQ (editor->getWidth(), 1440);
    EXPECT_EQ (file.getParentDirectory().loadFileAsString(), "a file where the folder belongs");
}

TEST (EditorZoom, PointerEventsLandOnTheControlUnderThemAtAnyZoom)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run, as tools/test.sh does";
    FakePointer pointer;
    ASSERT_TRUE (pointer.isAvailable()) << "the X server has no XTEST extension";

    const TemporaryUser user;
    ProcessorRig rig;
    auto editor = openEditor (rig.processor);
    auto* decay = rig.processor.apvts.getParameter ("decay");
    auto* bright = rig.processor.apvts.getParameter ("bright");

    // 200 % in a host at 150 %: three times the editor's own size, in a host's window.
    editor->settingsPanel().onZoom (200);
    editor->setScaleFactor (1.5f);
    juce::Component window;
    window.addAndMakeVisible (*editor);
    // Mapping the editor's area into the window includes its scale, so the window gets the size
    // the editor really fills: 720 x 400 times 3.
    window.setBounds (window.getLocalArea (editor.get(), editor->getLocalBounds()));
    ASSERT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 2160, 1200));
    window.addToDesktop (0);
    window.setVisible (true);
    // Window and pointer events only arrive while messages are pumped, so the window gets time to
    // appear before the pointer moves.
    pumpMessages (800);
    // Takes unzoomed coordinates. The factor 2 is the zoom, and localPointToGlobal adds the host's
    // 1.5: (147, 125) becomes (294, 250) in the editor and lies 441 and 375 pixels from the
    // window's corner.
    const auto onScreen = [&] (int x, int y) { return editor->localPointToGlobal (juce::Point<int> (x * 2, y * 2)); };

    // A drag of 25 unzoomed pixels upwards on the decay knob turns it by a tenth, and nothing else.
    const auto decayBefore = decay->getValue(), brightBefore = bright->getValue();
    const auto knob = onScreen (147, 125);
    pointer.moveTo (knob.x, knob.y);
    pointer.button (true);
    // Five moves of 15 screen pixels make 75, which is 25 unzoomed pixels at three times the size.
    for (int step = 1; step <= 5; ++step)
        pointer.moveTo (knob.x, knob.y - step * 15);
    pointer.button (false);
    pumpMessages (200);
    EXPECT_NEAR (decay->getValue(), decayBefore + 0.1f, 0.002f);
    EXPECT_EQ (bright->getValue(), brightBefore);

    // A click low on a white key plays that key: the fifteenth from C1 is C3.
    const auto key = onScreen (18 + 14 * 20 + 10, 366);
    pointer.moveTo (key.x, key.y);
    pointer.button (true);
    pumpMessages (100);
    EXPECT_TRUE (rig.processor.keyboardState.isNoteOn (1, 60));
    EXPECT_FALSE (rig.processor.keyboardState.isNoteOn (1, 59));
    EXPECT_FALSE (rig.processor.keyboardState.isNoteOn (1, 62));
    pointer.button (false);
    pumpMessages (100);
    EXPECT_FALSE (rig.processor.keyboardState.isNoteOn (1, 60));

    window.removeFromDesktop();
    // The window never owned the editor; the unique_ptr does, so the editor is taken out before
    // both are destroyed.
    window.removeChildComponent (editor.get());
}

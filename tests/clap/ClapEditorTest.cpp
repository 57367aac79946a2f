/*
 * Opens the plug-in's X11 editor through the CLAP GUI extension, with ClapTestHost playing the
 * host. The first test takes a picture of the VST3's editor as reference, then goes through
 * create, set_parent and show, and runs timers and messages until the embedded editor matches it.
 * The second opens no window: it checks how scale, resize hints, adjust_size and set_size agree on
 * one size. Both skip when DISPLAY is unset or empty.
 */
#include "ClapTestHost.h"
#include "host/PluginHost.h"
#include "host/WindowCapture.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/Screenshots.h"
#include "support/TemporaryUser.h"

#include <cmath>

// The CLAP's editor, embedded in an X11 window of the host's, shows what the
// VST3's shows, pixel for pixel.
namespace
{
// The editor's size at scale 1. The second test's literals follow from it: 1440 x 800 is this size
// at scale 2, and 720 and 400 give the proportion.
constexpr int width = 720, height = 400;

// A window of the host's own to embed into, and what the X server shows of it.
struct HostWindow
{
    juce::Component holder;

    // addToDesktop creates the native peer that handle() reads, so the handle is good only while
    // the holder stays on the desktop.
    HostWindow()
    {
        holder.setOpaque (true);
        holder.setBounds (0, 0, width, height);
        holder.addToDesktop (0);
        holder.setVisible (true);
    }

    // An X11 window is an integer id that JUCE hands out as a pointer, hence the cast through an
    // integer of pointer size.
    unsigned long handle() const { return (unsigned long) (juce::pointer_sized_uint) holder.getPeer()->getNativeHandle(); }
};

juce::Image vst3Screenshot()
{
    auto loaded = qel::host::loadVst3Instrument (juce::File (qel::test::builtVst3Bundle), 48000.0, 512);
    EXPECT_NE (loaded.instance, nullptr) << loaded.error;
    // Declared after the instance, so it is destroyed before the processor it belongs to.
    std::unique_ptr<juce::AudioProcessorEditor> editor (loaded.instance->createEditorIfNeeded());
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    // Nothing is painted until messages are dispatched, so the editor gets 1.5 seconds before it
    // is captured.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
    auto image =
        qel::host::captureWindow ((unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle(), width, height);
    editor->removeFromDesktop();
    return image;
}

}

TEST (ClapEditor, OpensEmbeddedAndLooksAsTheVst3s)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run, as tools/test.sh does";

    const auto expected = vst3Screenshot();
    ASSERT_TRUE (expected.isValid());

    ClapTestHost host;
    const auto* plugin = host.create();
    const auto* gui = ClapTestHost::extension<clap_plugin_gui_t> (plugin, CLAP_EXT_GUI);
    ASSERT_TRUE (gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, true)) << "embedded only";
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    // The plug-in registers its timer during create; the count must be back to 0 after destroy.
    EXPECT_EQ (host.timerCount(), 1u) << "the editor's messages run on the host's timer";
    uint32_t w = 0, h = 0;
    ASSERT_TRUE (gui->get_size (plugin, &w, &h));
    EXPECT_EQ (w, (uint32_t) width);
    EXPECT_EQ (h, (uint32_t) height);
    EXPECT_TRUE (gui->can_resize (plugin));

    HostWindow window;
    clap_window_t parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window.handle();
    ASSERT_TRUE (gui->set_parent (plugin, &parent));
    ASSERT_TRUE (gui->show (plugin));

    juce::Image shown;
    // Painting finishes at no fixed time, so the window is captured again after every ten ticks,
    // for at most 400 ticks, and the loop ends at the first exact match. Without a match the last
    // capture goes on to the checks below.
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        for (int tick = 0; tick < 10; ++tick)
        {
            host.runTimers();
            pumpMessages (16);
        }
        shown = qel::host::captureWindow (window.handle(), width, height);
        if (shown.isValid() && differingPixels (shown, expected) == 0)
            break;
    }
    ASSERT_TRUE (shown.isValid());

    // Saved before the comparison, so the picture is there to look at when that fails.
    ASSERT_TRUE (saveScreenshot (shown, "editor-clap.png"));
    EXPECT_EQ (differingPixels (shown, expected), 0) << "see editor-clap.png";

    gui->hide (plugin);
    // Destroyed here, while the parent window still exists: the window goes out of scope before
    // the host does.
    gui->destroy (plugin);
    EXPECT_EQ (host.timerCount(), 0u);
}

TEST (ClapEditor, FollowsTheHostsScaleAndResizesInProportion)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run, as tools/test.sh does";

    const TemporaryUser user; // the size the host leaves is remembered
    ClapTestHost host;
    const auto* plugin = host.create();
    const auto* gui = ClapTestHost::extension<clap_plugin_gui_t> (plugin, CLAP_EXT_GUI);
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    const auto sizeIs = [&] (uint32_t expectedWidth, uint32_t expectedHeight)
    {
        uint32_t w = 0, h = 0;
        gui->get_size (plugin, &w, &h);
        return ::testing::AssertionResult (w == expectedWidth && h == expectedHeight) << w << " x " << h;
    };

    // Sizes are the window's pixels: the editor's own at the host's scale.
    ASSERT_TRUE (gui->set_scale (plugin, 2.0));
    EXPECT_TRUE (sizeIs (1440, 800));
    // A refused scale must leave the size alone. NaN is among them because it compares false with
    // every bound, so a check for "too small or too large" alone would let it through.
    for (const double nonsense : { 0.0, -1.0, 100.0, std::nan ("") })
        EXPECT_FALSE (gui->set_scale (plugin, nonsense)) << nonsense;
    EXPECT_TRUE (sizeIs (1440, 800));

    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
    EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
    // Cross-multiplied, so any form of the ratio passes: 9 to 5 gives 3600 on both sides.
    EXPECT_EQ (hints.aspect_ratio_width * 400, hints.aspect_ratio_height * 720);

    // Any size asked for becomes the nearest the editor takes, in its proportions.
    const struct
    {
        uint32_t width, height, adjustedWidth, adjustedHeight;
    } sizes[] = { { 1000, 700, 1440, 800 }, { 2000, 1000, 2000, 1112 }, { 9000, 9000, 4320, 2400 }, { 0, 0, 1440, 800 } };
    for (const auto& size : sizes)
    {
        uint32_t w = size.width, h = size.height;
        ASSERT_TRUE (gui->adjust_size (plugin, &w, &h));
        EXPECT_EQ (w, size.adjustedWidth) << size.width << " x " << size.height;
        EXPECT_EQ (h, size.adjustedHeight) << size.width << " x " << size.height;
    }
    ASSERT_TRUE (gui->set_size (plugin, 2000, 1112));
    EXPECT_TRUE (sizeIs (2000, 1112));
    EXPECT_TRUE (host.resizeRequests.empty()) << "a size the host set is not asked for again";

    // The editor's own size survives a change of scale: 2000 x 1112 at scale 2 is 1000 x 556 at
    // scale 1.
    ASSERT_TRUE (gui->set_scale (plugin, 1.0));
    EXPECT_TRUE (sizeIs (1000, 556));
    gui->destroy (plugin);
}

#include "ClapTestHost.h"
#include "host/PluginHost.h"
#include "host/WindowCapture.h"
#include "support/MessagePump.h"

// The CLAP's editor, embedded in an X11 window of the host's, shows what the
// VST3's shows, pixel for pixel.
namespace
{
constexpr int width = 720, height = 400;

// A window of the host's own to embed into, and what the X server shows of it.
struct HostWindow
{
    juce::Component holder;

    HostWindow()
    {
        holder.setOpaque (true);
        holder.setBounds (0, 0, width, height);
        holder.addToDesktop (0);
        holder.setVisible (true);
    }

    unsigned long handle() const { return (unsigned long) (juce::pointer_sized_uint) holder.getPeer()->getNativeHandle(); }
};

juce::Image vst3Screenshot()
{
    auto loaded = qel::host::loadVst3Instrument (juce::File (qel::test::builtVst3Bundle), 48000.0, 512);
    EXPECT_NE (loaded.instance, nullptr) << loaded.error;
    std::unique_ptr<juce::AudioProcessorEditor> editor (loaded.instance->createEditorIfNeeded());
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
    auto image =
        qel::host::captureWindow ((unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle(), width, height);
    editor->removeFromDesktop();
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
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
    EXPECT_EQ (host.timerCount(), 1u) << "the editor's messages run on the host's timer";
    uint32_t w = 0, h = 0;
    ASSERT_TRUE (gui->get_size (plugin, &w, &h));
    EXPECT_EQ (w, (uint32_t) width);
    EXPECT_EQ (h, (uint32_t) height);
    EXPECT_FALSE (gui->can_resize (plugin));

    HostWindow window;
    clap_window_t parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window.handle();
    ASSERT_TRUE (gui->set_parent (plugin, &parent));
    ASSERT_TRUE (gui->show (plugin));

    juce::Image shown;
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

    const auto folder = juce::File (qel::test::screenshotFolder);
    folder.createDirectory();
    const auto file = folder.getChildFile ("editor-clap.png");
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shown, out));
    }
    EXPECT_EQ (differingPixels (shown, expected), 0) << "see " << file.getFullPathName();

    gui->hide (plugin);
    gui->destroy (plugin);
    EXPECT_EQ (host.timerCount(), 0u);
}

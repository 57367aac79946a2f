/*
 * Loads the built VST3, opens its editor in a real window, grabs that window's pixels and looks
 * for three colours the editor paints. The order matters: the native handle exists only once the
 * editor is on the desktop, and the message loop has to run before the capture so that something
 * has been painted. Without a display the test is skipped.
 */
#include "BuildPaths.h"
#include "host/PluginHost.h"
#include "host/WindowCapture.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

namespace
{
bool regionHasColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Each channel may be off by at most 11: for the background's red of 12, values 1 to
            // 23 pass and pure black does not. One matching pixel is enough.
            if (std::abs (p.getRed() - colour.getRed()) < 12 && std::abs (p.getGreen() - colour.getGreen()) < 12
                && std::abs (p.getBlue() - colour.getBlue()) < 12)
                return true;
        }
    return false;
}
}

TEST (EditorWindow, HostOpensTheEditorThroughTheWrapperAndCapturesIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run, as tools/test.sh does";

    auto loaded = qel::host::loadVst3Instrument (juce::File (qel::test::builtVst3Bundle), 48000.0, 512);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 720);
    EXPECT_EQ (editor->getHeight(), 400);

    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);

    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto screenshot =
        qel::host::captureWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), 720, 400);
    ASSERT_TRUE (screenshot.isValid());

    ASSERT_TRUE (saveScreenshot (screenshot, "editor.png"));

    // The plug-in painted its own window: background, title and amber maker tag.
    EXPECT_TRUE (regionHasColour (screenshot, { 0, 390, 10, 10 }, juce::Colour (0xff0c0c0e)));
    EXPECT_TRUE (regionHasColour (screenshot, { 20, 28, 380, 30 }, juce::Colour (0xffeceae6)));
    EXPECT_TRUE (regionHasColour (screenshot, { 20, 16, 60, 14 }, juce::Colour (0xffe8b24c)));

    // The editor goes before the plug-in instance that made it, which `loaded` owns until the test
    // ends.
    editor->removeFromDesktop();
    editor.reset();
}

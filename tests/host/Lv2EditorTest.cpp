#include "BuildPaths.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// The plug-in's own editor in an LV2 host, driven with real pointer events: a
// value changed there, and a program chosen there, reach the host's controls
// through the parameters' control ports.
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
// In the 720 x 400 editor: the decay knob's centre, the program selector, and its
// menu's items as they open below it, 22 pixels apart.
constexpr int decayX = 147, decayY = 125;
constexpr int programBoxX = 622, programBoxY = 46;
constexpr int firstProgramY = 98, programItemHeight = 22;

juce::AudioProcessorParameter* byName (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

struct Pointer
{
    Display* display = XOpenDisplay (nullptr);
    ~Pointer()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    void click (int x, int y)
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
    }
};
}

TEST (Lv2Editor, AValueAndAProgramChosenInTheEditorReachTheHostsControls)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run, as tools/test.sh does";
    Pointer pointer;
    ASSERT_NE (pointer.display, nullptr);

    auto loaded = qel::host::loadLv2Instrument (juce::File (qel::test::builtLv2Bundle), rate, block);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;
    plugin.setPlayConfigDetails (0, 2, rate, block);
    plugin.prepareToPlay (rate, block);

    // The host plays blocks while the editor is open, as a host does.
    const auto run = [&plugin] (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            plugin.processBlock (buffer, midi);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
    };

    auto* decay = byName (plugin, "Decay");
    auto* space = byName (plugin, "Space");
    ASSERT_TRUE (decay != nullptr && space != nullptr);
    decay->setValueNotifyingHost (0.9f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    run (1500);
    EXPECT_NEAR (decay->getValue(), 0.9f, 1.0e-6f);

    // A double-click returns the knob to its default, 50 %: the host's control follows.
    pointer.click (decayX, decayY);
    pointer.click (decayX, decayY);
    run (600);
    EXPECT_NEAR (decay->getValue(), 0.5f, 1.0e-6f);

    // Deep Gong, the last program, from the editor's selector: every port it sets moves.
    pointer.click (programBoxX, programBoxY);
    run (600);
    pointer.click (programBoxX, firstProgramY + 7 * programItemHeight);
    run (800);
    EXPECT_NEAR (decay->getValue(), 1.0f, 1.0e-6f);
    EXPECT_NEAR (byName (plugin, "Brightness")->getValue(), 0.2f, 1.0e-6f);
    EXPECT_NEAR (byName (plugin, "Inharmonic")->getValue(), 0.8f, 1.0e-6f);
    EXPECT_NEAR (space->getValue(), 0.35f, 1.0e-6f);

    editor->removeFromDesktop();
    editor.reset();
    plugin.releaseResources();
}

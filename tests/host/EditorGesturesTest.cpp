#include "BuildPaths.h"
#include "host/PluginHost.h"
#include "support/FakePointer.h"

#include <gtest/gtest.h>

// The plug-in's own window in a host, driven with real pointer and key events on
// the X server: what a musician's hand does reaches the host as values and gestures.
namespace
{
// The decay knob's centre in the 720 x 400 editor: the second cell of the grid.
constexpr int decayX = 147, decayY = 125;

struct GestureLog final : juce::AudioProcessorParameter::Listener
{
    juce::StringArray events;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
};

}

TEST (EditorGestures, DoubleClickAndFineDragReachTheHostAsGestures)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run, as tools/test.sh does";
    FakePointer pointer;
    ASSERT_TRUE (pointer.isAvailable()) << "the X server has no XTEST extension";

    auto loaded = qel::host::loadVst3Instrument (juce::File (qel::test::builtVst3Bundle), 48000.0, 512);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;
    auto* decay = qel::host::findParameter (plugin, "decay");
    ASSERT_NE (decay, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);

    GestureLog gestures;
    decay->addListener (&gestures);
    const auto settle = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (300); };

    // A double-click returns the knob to its default, 50 %.
    decay->setValueNotifyingHost (0.9f);
    settle();
    pointer.moveTo (decayX, decayY);
    for (int click = 0; click < 2; ++click)
    {
        pointer.button (true);
        pointer.button (false);
    }
    settle();
    EXPECT_NEAR (decay->getValue(), 0.5f, 1.0e-6f);
    EXPECT_TRUE (gestures.events.contains ("begin")) << gestures.events.joinIntoString (" ");
    EXPECT_EQ (gestures.events.size() % 2, 0) << gestures.events.joinIntoString (" ");

    // A drag of 100 pixels upwards with Shift held turns it a tenth as far as
    // without: 100 / 2500 of its range. The host sees one gesture.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600); // past the double-click time
    gestures.events.clear();
    pointer.moveTo (decayX, decayY);
    pointer.shift (true);
    pointer.button (true);
    for (int step = 1; step <= 10; ++step)
        pointer.moveTo (decayX, decayY - step * 10);
    pointer.button (false);
    pointer.shift (false);
    settle();
    EXPECT_NEAR (decay->getValue(), 0.54f, 0.0015f);
    EXPECT_EQ (gestures.events.joinIntoString (" "), "begin end");

    // Without Shift, 25 pixels turn it by a tenth.
    gestures.events.clear();
    pointer.moveTo (decayX, decayY);
    pointer.button (true);
    for (int step = 1; step <= 5; ++step)
        pointer.moveTo (decayX, decayY - step * 5);
    pointer.button (false);
    settle();
    EXPECT_NEAR (decay->getValue(), 0.64f, 0.0015f);
    EXPECT_EQ (gestures.events.joinIntoString (" "), "begin end");

    decay->removeListener (&gestures);
    editor->removeFromDesktop();
    editor.reset();
}

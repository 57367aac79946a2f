#include "BuildPaths.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <functional>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// The plug-in's own editor in an LV2 host, driven with real pointer events: a
// value changed there, and a program chosen there, reach the host's controls
// through the parameters' control ports.
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
// In the 720 x 400 editor: the decay knob's centre and the program selector.
constexpr int decayX = 147, decayY = 125;
constexpr int programBoxX = 622, programBoxY = 46;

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
    void moveTo (int x, int y)
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XFlush (display);
    }
    void click (int x, int y)
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
    }

    // The windows on the screen now, as the X server has them mapped.
    std::vector<juce::Rectangle<int>> mappedWindows() const
    {
        std::vector<juce::Rectangle<int>> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return found;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                found.emplace_back (attributes.x, attributes.y, attributes.width, attributes.height);
        }
        XFree (children);
        return found;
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

    // The host plays blocks while the editor is open, as a host does, for a time
    // or, given a condition, until it holds (at most five seconds: a slow build
    // takes its time).
    const auto run = [&plugin] (int milliseconds, const std::function<bool()>& until = {})
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) (until ? 5000 : milliseconds);
        while (juce::Time::getMillisecondCounter() < end && ! (until && until()))
        {
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            plugin.processBlock (buffer, midi);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
    };
    const auto near = [] (juce::AudioProcessorParameter* parameter, float value)
    { return std::abs (parameter->getValue() - value) < 1.0e-6f; };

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

    // A double-click returns the knob to its default, 50 %: the host's control
    // follows. The embedded editor takes its events when the host gives it time,
    // so a gesture a busy machine lost is made again, twice at most.
    for (int attempt = 0; attempt < 3 && ! near (decay, 0.5f); ++attempt)
    {
        pointer.click (decayX, decayY);
        pointer.click (decayX, decayY);
        run (0, [&] { return near (decay, 0.5f); });
    }
    EXPECT_NEAR (decay->getValue(), 0.5f, 1.0e-6f);

    // Marimba, the second of the eight programs in the menu the selector opens
    // (the first is chosen already): every port it sets moves. The library's
    // categories follow the programs, a row each, after a separator.
    juce::StringArray categories;
    for (const auto& path :
         juce::StringArray::fromLines (juce::File (qel::test::presetsFolder).getChildFile ("shipped.txt").loadFileAsString()))
        if (path.isNotEmpty())
            categories.addIfNotAlreadyThere (path.upToFirstOccurrenceOf ("/", false, false));
    const int rows = 8 + categories.size();
    for (int attempt = 0; attempt < 3 && ! near (decay, 0.25f); ++attempt)
    {
        const auto before = pointer.mappedWindows();
        juce::Rectangle<int> menu;
        pointer.click (programBoxX, programBoxY);
        run (0,
             [&]
             {
                 for (const auto& window : pointer.mappedWindows())
                     if (std::find (before.begin(), before.end(), window) == before.end())
                         menu = window;
                 return ! menu.isEmpty();
             });
        if (menu.isEmpty())
            continue;
        run (400); // a menu takes no click in its first moments
        // and may be mapped before it has its final size: measure it again.
        for (const auto& window : pointer.mappedWindows())
            if (std::find (before.begin(), before.end(), window) == before.end() && window.getHeight() > menu.getHeight())
                menu = window;
        // The menu picks the item it has highlighted: let it see the pointer arrive first.
        const auto itemX = menu.getCentreX(), itemY = menu.getY() + menu.getHeight() * 3 / (2 * rows);
        pointer.moveTo (itemX, itemY);
        run (200);
        pointer.click (itemX, itemY);
        run (0, [&] { return near (decay, 0.25f); });
    }
    EXPECT_NEAR (decay->getValue(), 0.25f, 1.0e-6f);
    EXPECT_NEAR (byName (plugin, "Brightness")->getValue(), 0.4f, 1.0e-6f);
    EXPECT_NEAR (byName (plugin, "Strike")->getValue(), 0.5f, 1.0e-6f);
    EXPECT_NEAR (space->getValue(), 0.35f, 1.0e-6f);

    editor->removeFromDesktop();
    editor.reset();
    plugin.releaseResources();
}

/*
 * Checks how a knob answers drags, the wheel, double clicks, typed text and the secondary button,
 * by calling the slider's mouse handlers with hand-made events. KnobRig ties a knob to the decay
 * parameter of a real processor, and its GestureLog notes each gesture the parameter reports, so a
 * test can compare both the value and the begin and end pairs. The last test uses a whole editor
 * with MenuHost in the host's place, to follow a menu request from a control to the host.
 */
#include "plugin/editor/PluginEditor.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/LabeledCombo.h"
#include "ui/LabeledKnob.h"

#include <gtest/gtest.h>

// The knob conventions, driven with the framework's own mouse events.
namespace
{
// Hosts group a parameter's changes by these gestures, so a single user action should log exactly
// "begin end". Value changes are ignored here; the tests read the value itself.
struct GestureLog final : juce::AudioProcessorParameter::Listener
{
    juce::StringArray events;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
};

// The order of members matters: the knob attaches to the processor's parameters, so the processor
// is built first and destroyed last.
struct KnobRig
{
    SorvekProcessor processor;
    qel::ui::LabeledKnob knob { "DECAY", processor.apvts, "decay" };
    juce::RangedAudioParameter& parameter = *processor.apvts.getParameter ("decay");
    GestureLog gestures;
    juce::Time clock = juce::Time::getCurrentTime();

    KnobRig()
    {
        knob.setSize (86, 90);
        parameter.addListener (&gestures);
    }
    // gestures is destroyed before the knob and the processor, so the parameter must let go of it
    // first.
    ~KnobRig() { parameter.removeListener (&gestures); }

    float value() const { return processor.apvts.getRawParameterValue ("decay")->load(); }
    // Sets the value without opening a gesture, so preparing a test leaves the log empty.
    void set (float plain) { parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain)); }

    // `at` and `downAt` are in the slider's own coordinates. Each call moves the clock on by 10
    // ms, so successive events have rising times, and the event counts as dragged once the two
    // points differ.
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> downAt, int clicks = 1)
    {
        clock += juce::RelativeTime::milliseconds (10);
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 at,
                 mods,
                 1.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 &knob.slider,
                 &knob.slider,
                 clock,
                 downAt,
                 clock,
                 clicks,
                 at != downAt };
    }

    // A press, a drag `up` pixels upwards in steps, and a release, with `mods` held.
    void drag (float up, juce::ModifierKeys mods)
    {
        const juce::Point<float> start (43.0f, 30.0f);
        const auto held = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        knob.slider.mouseDown (event (start, held, start));
        // Each position is reckoned from the start, not from the previous step, so the last one is
        // exactly `up` pixels away. For 100 pixels the steps are 10 each.
        for (int step = 1; step <= 10; ++step)
            knob.slider.mouseDrag (event (start.translated (0.0f, -up * (float) step / 10.0f), held, start));
        // The release carries the modifiers but no longer the button.
        knob.slider.mouseUp (event (start.translated (0.0f, -up), mods, start));
    }

    void wheel (float deltaY, juce::ModifierKeys mods)
    {
        // The empty braces zero the other fields, so the event is neither reversed nor marked as
        // smooth or inertial.
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        knob.slider.mouseWheelMove (event ({ 43.0f, 30.0f }, mods, { 43.0f, 30.0f }), details);
    }
};

const juce::ModifierKeys none;
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
}

TEST (Knob, DragTurnsAndShiftOrCtrlMakesItTenTimesFiner)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        float expected;
    };
    // A full turn takes 250 pixels, or 2500 when fine: 100 pixels add 0.4 and reach 0.6, or add
    // 0.04 and reach 0.24. The tolerance is just over one interval of 0.001.
    for (const auto& c : { Case { "plain", none, 0.2f + 100.0f / 250.0f }, Case { "shift", shift, 0.2f + 100.0f / 2500.0f },
                           Case { "ctrl", ctrl, 0.2f + 100.0f / 2500.0f } })
    {
        // A new rig for each case starts with an empty gesture log.
        KnobRig rig;
        rig.set (0.2f);
        rig.drag (100.0f, c.mods);
        EXPECT_NEAR (rig.value(), c.expected, 0.0011f) << c.name;
        EXPECT_EQ (rig.gestures.events.joinIntoString (" "), "begin end") << c.name;
    }
}

TEST (Knob, AModifierPressedMidDragChangesTheRateWithoutAJump)
{
    KnobRig rig;
    rig.set (0.5f);
    const juce::Point<float> start (43.0f, 30.0f);
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    rig.knob.slider.mouseDown (rig.event (start, button, start));
    rig.knob.slider.mouseDrag (rig.event (start.translated (0, -25), button, start)); // +0.1
    // Only the 25 pixels since the last event count at the fine rate: 0.5 + 0.1 + 0.01 is 0.61.
    // Applying the fine rate to the whole 50 would jump back to 0.52.
    rig.knob.slider.mouseDrag (
        rig.event (start.translated (0, -50), button.withFlags (juce::ModifierKeys::shiftModifier), start)); // +0.01
    rig.knob.slider.mouseUp (rig.event (start.translated (0, -50), none, start));
    EXPECT_NEAR (rig.value(), 0.61f, 0.0011f);
}

TEST (Knob, DoubleClickReturnsToTheDefaultAsOneGesture)
{
    KnobRig rig;
    // Set away from the default of 0.5, so that the double click has something to change.
    rig.set (0.9f);
    const juce::Point<float> at (43.0f, 30.0f);
    rig.knob.slider.mouseDoubleClick (rig.event (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), at, 2));
    EXPECT_FLOAT_EQ (rig.value(), 0.5f);
    EXPECT_EQ (rig.gestures.events.joinIntoString (" "), "begin end");
}

TEST (Knob, EachWheelNotchMovesOneStepOrOneIntervalWhenFine)
{
    KnobRig rig;
    rig.set (0.5f);
    // A delta of 0.2 stands for one notch and moves the value by 0.01; with shift it moves by the
    // interval, 0.001. The value goes 0.5, 0.51, 0.5, 0.49, 0.491.
    rig.wheel (0.2f, none);
    EXPECT_NEAR (rig.value(), 0.51f, 1.0e-6f);
    rig.wheel (-0.2f, none);
    rig.wheel (-0.2f, none);
    EXPECT_NEAR (rig.value(), 0.49f, 1.0e-6f);
    rig.wheel (0.2f, shift);
    EXPECT_NEAR (rig.value(), 0.491f, 1.0e-6f);
    // Four notches are four gestures, each closed before the next begins.
    EXPECT_EQ (rig.gestures.events.joinIntoString (" "), "begin end begin end begin end begin end");
}

TEST (Knob, TypedValueIsOneGesture)
{
    KnobRig rig;
    rig.knob.slider.showTextBox();
    // The slider keeps its value box as a child label, so it is found by type.
    for (auto* child : rig.knob.slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            box->showEditor();
            if (auto* editor = box->getCurrentTextEditor())
                editor->setText ("75 %", juce::dontSendNotification);
            // False keeps the typed text, so closing the editor commits it as the Enter key would;
            // true would discard it.
            box->hideEditor (false);
        }
    EXPECT_FLOAT_EQ (rig.value(), 0.75f);
    EXPECT_EQ (rig.gestures.events.joinIntoString (" "), "begin end");
}

TEST (Knob, SecondaryClickAsksForTheHostsMenuAndLeavesTheValue)
{
    KnobRig rig;
    rig.set (0.3f);
    juce::Point<int> askedAt;
    rig.knob.slider.onContextMenu = [&] (juce::Point<int> at) { askedAt = at; };

    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    const juce::Point<float> at (40.0f, 20.0f);
    rig.knob.slider.mouseDown (rig.event (at, right, at));
    // With the main button these 40 pixels would add 0.16, so an unchanged value shows that the
    // drag was ignored.
    rig.knob.slider.mouseDrag (rig.event (at.translated (0, -40), right, at));
    rig.knob.slider.mouseUp (rig.event (at.translated (0, -40), none, at));

    // The point is that of the press, although the pointer moved afterwards.
    EXPECT_EQ (askedAt, juce::Point<int> (40, 20));
    EXPECT_FLOAT_EQ (rig.value(), 0.3f);
    EXPECT_TRUE (rig.gestures.events.isEmpty());
}

namespace
{
// A host that offers a context menu for every parameter, and notes what it was asked.
struct MenuHost final : juce::AudioProcessorEditorHostContext
{
    struct Menu final : juce::HostProvidedContextMenu
    {
        // A reference, so a menu must not outlive the host that made it.
        MenuHost& host;
        explicit Menu (MenuHost& owner)
            : host (owner)
        {
        }
        juce::PopupMenu getEquivalentPopupMenu() const override { return {}; }
        void showNativeMenu (juce::Point<int> at) const override { host.shownAt = at; }
    };

    std::unique_ptr<juce::HostProvidedContextMenu>
    getContextMenuForParameter (const juce::AudioProcessorParameter* p) const override
    {
        askedFor = p;
        // The interface makes this method const, yet the menu has to write shownAt. The cast is
        // valid because the test's host is not a const object.
        return std::make_unique<Menu> (const_cast<MenuHost&> (*this));
    }

    // Mutable, because the const method above records the request here.
    mutable const juce::AudioProcessorParameter* askedFor = nullptr;
    juce::Point<int> shownAt { -1, -1 };
};
}

TEST (Knob, TheEditorShowsTheHostsMenuForTheParameterUnderTheMouse)
{
    SorvekProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    MenuHost host;
    editor->setHostContext (&host);

    // The children are found by index, 1 for decay and 0 for material. Casting to a reference
    // throws if another type stands there, so a changed order cannot pass unnoticed as a null
    // pointer.
    auto& decay = dynamic_cast<qel::ui::LabeledKnob&> (*editor->getChildComponent (1));
    decay.slider.onContextMenu ({ 10, 20 });
    EXPECT_EQ (host.askedFor, processor.apvts.getParameter ("decay"));
    // The click is given in the slider's coordinates, but the host must get it in the editor's.
    EXPECT_EQ (host.shownAt, editor->getLocalPoint (&decay.slider, juce::Point<int> (10, 20)));

    auto& material = dynamic_cast<LabeledCombo&> (*editor->getChildComponent (0));
    material.box.onContextMenu ({ 5, 5 });
    EXPECT_EQ (host.askedFor, processor.apvts.getParameter ("material"));

    // Without a host menu there is none at all.
    editor->setHostContext (nullptr);
    // Cleared because it still holds the material parameter from the request above.
    host.askedFor = nullptr;
    decay.slider.onContextMenu ({ 10, 20 });
    EXPECT_EQ (host.askedFor, nullptr);
}

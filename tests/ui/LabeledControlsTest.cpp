/*
 * Checks the captioned knob and selector: their layout, their look, and the two-way link between
 * what they show and the processor's parameters. Each test builds the control on a real processor,
 * acts on the control or on the parameter, and reads the other side. Notifications are sent
 * synchronously, so the result can be checked on the next line without a message loop.
 */
#include "plugin/processor/PluginProcessor.h"
#include "ui/LabeledCombo.h"
#include "ui/LabeledKnob.h"
#include "ui/QelLookAndFeel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
// Returns the first label among the slider's children, or null if it has none, so callers assert
// on it before use.
juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// The value in the parameter's own units, not the 0 to 1 that hosts see.
float plain (SorvekProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}
}

TEST (LabeledControls, KnobUnitLayout)
{
    SorvekProcessor processor;
    qel::ui::LabeledKnob knob ("DECAY", processor.apvts, "decay");

    knob.setSize (86, 90);
    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (0, 0, 86, 16));
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 16, 86, 74));

    // The caption takes its 16 pixels first. With only 10 it gets them all, and the slider's
    // height stops at 0 instead of going negative.
    knob.setSize (86, 10);
    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (0, 0, 86, 10));
    EXPECT_EQ (knob.slider.getHeight(), 0);

    EXPECT_EQ (knob.label.getText(), "DECAY");
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (knob.slider.isTextBoxEditable());
    EXPECT_EQ (knob.slider.getTextFromValue (0.5), "50 %");
}

TEST (LabeledControls, KnobCaptionKeepsItsLookUnderAnyLookAndFeel)
{
    SorvekProcessor processor;
    qel::ui::LabeledKnob knob ("SPACE", processor.apvts, "space");
    qel::ui::QelLookAndFeel lookAndFeel;
    knob.setLookAndFeel (&lookAndFeel);

    // This look and feel gives labels the theme's plain text colour, so the dim one shows that the
    // caption's own setting wins.
    EXPECT_EQ (knob.label.findColour (juce::Label::textColourId), qel::ui::theme().textDim);
    EXPECT_TRUE (knob.label.getFont().isBold());
    EXPECT_FLOAT_EQ (knob.label.getFont().getHeight(), 12.0f);
    // The look and feel is declared after the knob and so destroyed before it; the knob must drop
    // it first.
    knob.setLookAndFeel (nullptr);
}

TEST (LabeledControls, TypedValuesSetTheParameterWithinItsRange)
{
    SorvekProcessor processor;
    qel::ui::LabeledKnob knob ("DECAY", processor.apvts, "decay");
    auto* box = valueBoxOf (knob.slider);
    ASSERT_NE (box, nullptr);

    struct Case
    {
        const char* typed;
        float plainValue;
    };
    // In the unit the box shows; out of range is limited; no number leaves the value.
    for (const auto& c : { Case { "70", 0.7f }, Case { "500 %", 1.0f }, Case { "-3", 0.0f }, Case { "12.34", 0.123f },
                           Case { "half", 0.123f }, Case { "", 0.123f } })
    {
        // The cases share one parameter, so their order matters: "12.34" is 0.1234, rounded to the
        // interval as 0.123, and the two texts after it must leave that value in place.
        box->setText (c.typed, juce::sendNotificationSync);
        EXPECT_NEAR (plain (processor, "decay"), c.plainValue, 1.0e-6f) << c.typed;
    }
}

TEST (LabeledControls, SelectorLayoutAndTwoWayBinding)
{
    SorvekProcessor processor;
    LabeledCombo combo ("MATERIAL", processor.apvts, "material");

    combo.setSize (160, 56);
    EXPECT_EQ (combo.label.getBounds(), juce::Rectangle<int> (0, 0, 160, 16));
    // The box is inset by 2 on each side, which leaves 156 of 160. Its height of 14 is all that 56
    // has over 42, so at 42 nothing is left.
    EXPECT_EQ (combo.box.getBounds(), juce::Rectangle<int> (2, 34, 156, 14));
    combo.setSize (160, 42);
    EXPECT_EQ (combo.box.getHeight(), 0);

    ASSERT_EQ (combo.box.getNumItems(), 4);
    EXPECT_EQ (combo.box.getItemText (2), "Glass");
    EXPECT_EQ (combo.box.getText(), "Bell");

    // Item ids start at 1 because 0 means no selection in a combo box; id 3 is therefore choice 2.
    combo.box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (plain (processor, "material"), 2.0f);

    // Hosts set values from 0 to 1, and 1 is the last of the four choices.
    processor.apvts.getParameter ("material")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (combo.box.getText(), "Membrane");
}

TEST (LabeledControls, MissingParameterStillBuildsAndMovesNothing)
{
    SorvekProcessor processor;
    std::vector<float> before;
    for (auto* p : processor.getParameters())
        before.push_back (p->getValue());

    qel::ui::LabeledKnob knob ("GHOST", processor.apvts, "nonexistent");
    LabeledCombo combo ("GHOST", processor.apvts, "nonexistent");
    // Decay exists but is not a choice parameter, so the selector has nothing to list.
    LabeledCombo notAChoice ("DECAY", processor.apvts, "decay");

    // With no parameter behind the slider, this must not reach any of the processor's, which the
    // comparison below checks.
    knob.slider.setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (combo.box.getNumItems(), 0);
    EXPECT_EQ (notAChoice.box.getNumItems(), 0);

    std::vector<float> after;
    for (auto* p : processor.getParameters())
        after.push_back (p->getValue());
    EXPECT_EQ (after, before);
}

TEST (LabeledControls, TheTextOfEveryStepTypedIntoItsBoxGivesThatStepBack)
{
    // A musician retyping what a knob's box shows must land where it showed.
    SorvekProcessor processor;
    for (const auto* id : { "decay", "bright", "strike", "inharm", "space", "drive", "volume" })
    {
        qel::ui::LabeledKnob knob ("KNOB", processor.apvts, id);
        auto* box = valueBoxOf (knob.slider);
        ASSERT_NE (box, nullptr);
        auto& parameter = *processor.apvts.getParameter (id);
        const auto& range = parameter.getNormalisableRange();
        // The number of intervals, not of values: a range of 0 to 1 in steps of 0.001 gives 1000,
        // and the loop visits 1001 values.
        const auto count = juce::roundToInt ((range.end - range.start) / range.interval);

        int mismatches = 0;
        for (int i = 0; i <= count; ++i)
        {
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (range.start + (float) i * range.interval));
            const auto shown = knob.slider.getTextFromValue (knob.slider.getValue());
            // Moves the parameter well away first, so that the typed text has to bring it back;
            // without this, a box that ignored typing would pass.
            parameter.setValueNotifyingHost (parameter.getDefaultValue() > 0.5f ? 0.0f : 1.0f);
            box->setText (shown, juce::sendNotificationSync);
            const auto shownAfter = knob.slider.getTextFromValue (knob.slider.getValue());
            // The count only rises on a mismatch. The first three are reported in full, so a
            // broken text format does not flood the log with a line for each step.
            if (shownAfter != shown && ++mismatches <= 3)
                ADD_FAILURE() << id << ": typed \"" << shown << "\", shows \"" << shownAfter << "\"";
        }
        EXPECT_EQ (mismatches, 0) << id;
    }
}

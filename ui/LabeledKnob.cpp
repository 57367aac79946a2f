/*
 * Stacks a caption over a rotary slider with a value box and binds the slider to a parameter
 * through an attachment. The caption's font and colour are set in one helper, run at construction
 * and again on a look-and-feel change.
 */
#include "ui/LabeledKnob.h"

#include "ui/Theme.h"

namespace qel::ui
{
namespace
{
constexpr int captionHeight = 16;
}

LabeledKnob::LabeledKnob (const juce::String& caption, juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 16);
    addAndMakeVisible (slider);

    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    styleCaption();
    addAndMakeVisible (label);

    // The attachment gives the slider the parameter's range, text conversion and current value, so
    // none of them is set here.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);
}

LabeledKnob::~LabeledKnob()
{
    attachment.reset();
}

void LabeledKnob::styleCaption()
{
    const auto& t = theme();
    label.setFont (monoFont (t.labelSize, true));
    label.setColour (juce::Label::textColourId, t.textDim);
}

void LabeledKnob::lookAndFeelChanged()
{
    // Keep the caption's look whatever look-and-feel arrives.
    styleCaption();
}

void LabeledKnob::resized()
{
    const int caption = std::min (getHeight(), captionHeight);
    label.setBounds (0, 0, getWidth(), caption);
    // A height of 80 leaves the knob 64; at 16 or less the caption takes it all and the knob gets
    // none.
    slider.setBounds (0, caption, getWidth(), getHeight() - caption);
}
}

/*
 * Fills a drop-down with the value strings of a discrete parameter and binds the two through an
 * attachment, which from then on carries changes both ways. Layout gives the caption its height
 * first and the box what remains.
 */
#include "ui/LabeledCombo.h"

#include "ui/Theme.h"

namespace
{
constexpr int captionHeight = 16;
}

LabeledCombo::LabeledCombo (const juce::String& caption, juce::AudioProcessorValueTreeState& state,
                            const juce::String& parameterID)
{
    const auto& t = qel::ui::theme();
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (qel::ui::monoFont (t.labelSize, true));
    label.setColour (juce::Label::textColourId, t.textDim);

    addAndMakeVisible (label);
    addAndMakeVisible (box);

    // Item ids start at 1 because the framework keeps 0 for "nothing selected". A missing or
    // continuous parameter adds no items.
    if (auto* parameter = state.getParameter (parameterID); parameter != nullptr && parameter->isDiscrete())
        box.addItemList (parameter->getAllValueStrings(), 1);

    // After the items exist, so the box shows the current choice at once.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterID, box);
}

LabeledCombo::~LabeledCombo()
{
    attachment.reset();
}

void LabeledCombo::resized()
{
    const int caption = std::min (getHeight(), captionHeight);
    label.setBounds (0, 0, getWidth(), caption);
    // At 60 by 80 the box is 56 by 38 at y = 34, which leaves 8 pixels below it.
    box.setBounds (2, caption + 18, std::max (getWidth() - 4, 0), std::max (getHeight() - caption - 26, 0));
}

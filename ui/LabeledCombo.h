#pragma once

#include "ui/ChoiceBox.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A caption above a drop-down selector of a choice parameter's choices.
class LabeledCombo final : public juce::Component
{
public:
    LabeledCombo (const juce::String& caption, juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);
    ~LabeledCombo() override;

    void resized() override;

    juce::Label label;
    qel::ui::ChoiceBox box;

private:
    // Declared last: destroyed before the controls it binds.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
};

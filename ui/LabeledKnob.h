#pragma once

#include "ui/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qel::ui
{
// A caption above a rotary knob with an editable value box, bound to one parameter.
class LabeledKnob final : public juce::Component
{
public:
    LabeledKnob (const juce::String& caption, juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);
    ~LabeledKnob() override;

    void lookAndFeelChanged() override;
    void resized() override;

    Knob slider;
    juce::Label label;

private:
    void styleCaption();

    // Declared last: destroyed before the controls it binds.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
}

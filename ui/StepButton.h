#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qel::ui
{
// A small triangle that steps through a list: pointing left for the previous
// item, right for the next. Faint at rest, the accent colour under the pointer,
// as the settings button.
class StepButton final : public juce::Button
{
public:
    StepButton (const juce::String& tooltipText, bool pointsRight);

    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

private:
    const bool right;
};
}

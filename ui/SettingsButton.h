#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qel::ui
{
// A small round button with a cog, for a menu of settings that are not on the
// face of the instrument. Faint at rest, the accent colour under the pointer.
class SettingsButton final : public juce::Button
{
public:
    explicit SettingsButton (const juce::String& tooltipText);

    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    // The cog's outline within `area`: eight teeth around a ring.
    static juce::Path cog (juce::Rectangle<float> area);
};
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qel::ui
{
// A selector whose secondary button asks for a context menu instead of opening
// the list. Narrow as a grid cell, it gives its choice the width of the box but
// for a compact arrow, so that the longest name reads whole.
class ChoiceBox final : public juce::ComboBox
{
public:
    std::function<void (juce::Point<int>)> onContextMenu;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void placeChoice();

    bool askingForMenu = false;
};
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qel::ui
{
// A selector whose secondary button asks for a context menu instead of opening the list.
class ChoiceBox final : public juce::ComboBox
{
public:
    std::function<void (juce::Point<int>)> onContextMenu;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    bool askingForMenu = false;
};
}

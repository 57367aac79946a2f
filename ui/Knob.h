#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qel::ui
{
// A rotary knob with the conventions musicians expect of one: dragging up or to
// the right turns it up, Shift or Ctrl makes the drag and the wheel ten times
// finer, one wheel notch moves it one step, a double-click returns it to the value
// given with setDoubleClickReturnValue, and the secondary button asks for a
// context menu instead of turning it. Every change comes as one drag (begin, end)
// to the slider's listeners, which is how a host sees one gesture.
class Knob final : public juce::Slider
{
public:
    Knob();

    // The wheel moves the value by `step`, or by the slider's interval when fine.
    void setWheelStep (double step) noexcept { wheelStep = step; }

    // Called for a click of the secondary button, at the mouse position in the knob.
    std::function<void (juce::Point<int>)> onContextMenu;

    // A full turn takes this many pixels of drag, ten times as many when fine.
    static constexpr double pixelsForFullTurn = 250.0;
    static constexpr double fineFactor = 10.0;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    static bool isFine (const juce::ModifierKeys& modifiers) noexcept;

private:
    bool askingForMenu = false;
    double dragProportion = 0.0;
    juce::Point<float> lastDragPosition;
    double wheelStep = 0.01;
};
}

#include "ui/Knob.h"

#include <cmath>

namespace qel::ui
{
Knob::Knob()
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setMouseDragSensitivity ((int) pixelsForFullTurn);
}

bool Knob::isFine (const juce::ModifierKeys& modifiers) noexcept
{
    return modifiers.isShiftDown() || modifiers.isCtrlDown();
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    askingForMenu = e.mods.isPopupMenu();
    if (askingForMenu)
    {
        if (onContextMenu != nullptr)
            onContextMenu (e.getPosition());
        return;
    }

    // The framework's press: the gesture begins, and a double-click is recognised.
    juce::Slider::mouseDown (e);
    dragProportion = valueToProportionOfLength (getValue());
    lastDragPosition = e.position;
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (askingForMenu || ! isEnabled())
        return;

    // The framework measures a drag from the press, so a modifier pressed on the way
    // would make the knob jump. Here every movement counts at the rate of its moment.
    const auto moved = (e.position.x - lastDragPosition.x) + (lastDragPosition.y - e.position.y);
    lastDragPosition = e.position;
    const double pixels = pixelsForFullTurn * (isFine (e.mods) ? fineFactor : 1.0);
    dragProportion = juce::jlimit (0.0, 1.0, dragProportion + (double) moved / pixels);
    setValue (proportionOfLengthToValue (dragProportion), juce::sendNotificationSync);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    if (askingForMenu)
    {
        askingForMenu = false;
        return;
    }
    juce::Slider::mouseUp (e);
}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const float amount =
        (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY) * (wheel.isReversed ? -1.0f : 1.0f);
    if (! isEnabled() || juce::exactlyEqual (amount, 0.0f) || e.mods.isAnyMouseButtonDown())
        return;

    const double step = isFine (e.mods) ? getInterval() : wheelStep;
    const ScopedDragNotification gesture (*this);
    setValue (getValue() + (amount > 0.0f ? step : -step), juce::sendNotificationSync);
}
}

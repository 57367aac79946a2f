/*
 * Draws a filled triangle whose direction is fixed at construction and whose colour follows the
 * pointer's state, with pressed taking precedence over highlighted.
 */
#include "ui/StepButton.h"

#include "ui/Theme.h"

namespace qel::ui
{
StepButton::StepButton (const juce::String& tooltipText, bool pointsRight)
    : juce::Button (tooltipText),
      right (pointsRight)
{
    setTooltip (tooltipText);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void StepButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const auto& t = theme();
    g.setColour (isDown ? t.accentBright : isHighlighted ? t.accent : t.textDim);
    // The triangle keeps its size of 7 by 9 whatever the button's, so a larger button only widens
    // the clickable area.
    const auto area = getLocalBounds().toFloat().withSizeKeepingCentre (7.0f, 9.0f);
    juce::Path triangle;
    if (right)
        triangle.addTriangle (area.getTopLeft(), area.getBottomLeft(), { area.getRight(), area.getCentreY() });
    else
        triangle.addTriangle (area.getTopRight(), area.getBottomRight(), { area.getX(), area.getCentreY() });
    g.fillPath (triangle);
}
}

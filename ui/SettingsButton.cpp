/*
 * Draws a cog as a single path, scaled to the button, in a colour that follows the pointer's
 * state. The outline is built anew at each painting, so it needs no update on resize.
 */
#include "ui/SettingsButton.h"

#include "ui/Theme.h"

namespace qel::ui
{
namespace
{
constexpr int teeth = 8;
}

SettingsButton::SettingsButton (const juce::String& tooltipText)
    : juce::Button (tooltipText)
{
    setTooltip (tooltipText);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Path SettingsButton::cog (juce::Rectangle<float> area)
{
    const auto square =
        area.withSizeKeepingCentre (std::min (area.getWidth(), area.getHeight()), std::min (area.getWidth(), area.getHeight()));
    const auto centre = square.getCentre();
    const float outer = square.getWidth() * 0.5f, inner = outer * 0.74f, hole = outer * 0.34f;

    juce::Path path;
    for (int i = 0; i < teeth * 4; ++i)
    {
        // Each tooth: up, across the top, down, across the gap.
        const float angle = juce::MathConstants<float>::twoPi * ((float) i - 0.5f) / (float) (teeth * 4);
        // Four points make a tooth, at steps of 11.25 degrees: points 1 and 2 lie on the outer
        // radius at about 5.6 and 16.9 degrees, points 0 and 3 on the inner one.
        const float radius = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        const auto point = centre.getPointOnCircumference (radius, angle);
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    path.closeSubPath();
    path.addEllipse (juce::Rectangle<float> (hole * 2.0f, hole * 2.0f).withCentre (centre));
    // With even-odd filling the ellipse inside the outline becomes a hole, whichever way either is
    // wound.
    path.setUsingNonZeroWinding (false);
    return path;
}

void SettingsButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const auto& t = theme();
    const auto colour = isDown ? t.accentBright : isHighlighted ? t.accent : t.textDim;
    g.setColour (colour);
    g.fillPath (cog (getLocalBounds().toFloat().reduced (3.0f)));
}
}

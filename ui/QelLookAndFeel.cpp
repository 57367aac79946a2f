/*
 * Supplies the theme's colours to the framework's widgets and draws the rotary knob as layers:
 * track, glow, value arc, body, pointer. The widget colours are copied from the theme once, at
 * construction, while the knob reads the theme at each drawing. A theme changed later therefore
 * reaches the knob at its next repaint, but the copied colours keep their old values.
 */
#include "ui/QelLookAndFeel.h"

#include "ui/Theme.h"

namespace qel::ui
{
QelLookAndFeel::QelLookAndFeel()
{
    const auto& t = theme();
    setColour (juce::ResizableWindow::backgroundColourId, t.background);
    setColour (juce::Slider::textBoxTextColourId, t.text);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, t.text);
    setColour (juce::ComboBox::backgroundColourId, t.background);
    setColour (juce::ComboBox::textColourId, t.text);
    setColour (juce::ComboBox::outlineColourId, t.outline);
    setColour (juce::ComboBox::arrowColourId, t.accent);
    setColour (juce::PopupMenu::backgroundColourId, t.surface);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, t.accent.withAlpha ((juce::uint8) 0x40));
    setColour (juce::TextButton::buttonColourId, t.surface);
    setColour (juce::TextButton::buttonOnColourId, t.accent);
    setColour (juce::TextButton::textColourOffId, t.textDim);
    setColour (juce::TextButton::textColourOnId, t.background);
}

void QelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The base class places the label and sets its font; only the limit on squeezing is added,
    // down to half the natural width.
    juce::LookAndFeel_V4::positionComboBoxText (box, label);
    label.setMinimumHorizontalScale (narrowestComboText);
}

void QelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                       float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const auto& t = theme();

    const juce::Rectangle<float> bounds ((float) x + 6.0f, (float) y + 6.0f, std::max ((float) width - 12.0f, 0.0f),
                                         std::max ((float) height - 12.0f, 0.0f));
    const float radius = std::min (bounds.getWidth(), bounds.getHeight()) * 0.5f;

    // An area of 12 pixels or less has no room for a knob; even the rim would leave a speck.
    if (radius <= 0.0f)
        return;

    const float cx = bounds.getCentreX();
    const float cy = bounds.getCentreY();
    // The stroke scales with the knob. In an area of 112 by 112 the radius is 50 and the stroke 8,
    // so the arc's centre line runs at 46 and its outer edge just touches the radius.
    const float stroke = t.arcThickness * radius;
    const float arcRadius = radius - stroke * 0.5f;
    const juce::PathStrokeType arcStroke (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (t.track);
    g.strokePath (track, arcStroke);

    // This angle ends the value arc and also turns the pointer, which keeps the two in line. In a
    // range from 1.2 pi to 2.8 pi, position 0.5 gives 2 pi, straight up.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    juce::Path value;
    value.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, angle, true);

    // The translucent stroke of double width goes first, so that the solid arc covers its middle
    // and leaves a halo on both sides.
    g.setColour (t.accent.withAlpha ((juce::uint8) 0x40));
    g.strokePath (value, juce::PathStrokeType (stroke * 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (t.accent);
    g.strokePath (value, arcStroke);

    // At radius 50 and stroke 8 the body's radius is 36.4, which clears the halo's inner edge at
    // 38.
    const float bodyRadius = radius - 1.7f * stroke;
    const juce::Rectangle<float> body (cx - bodyRadius, cy - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius);
    g.setColour (t.knobBody.brighter (0.1f));
    g.fillEllipse (body);
    g.setColour (t.outline);
    g.drawEllipse (body, 1.0f);

    // The pointer is built pointing at twelve o'clock around the origin, then turned into place.
    const float pointerOuter = 0.88f * bodyRadius;
    // Half the pointer's width of 0.64 strokes, so its ends are fully round.
    const float corner = 0.32f * stroke;
    juce::Path pointer;
    pointer.addRoundedRectangle (-0.32f * stroke, -pointerOuter, 0.64f * stroke, pointerOuter * 0.55f, corner, corner, true, true,
                                 true, true);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (t.accentBright);
    g.fillPath (pointer);
}
}

/*
 * Draws a rotary knob into an image and checks single pixels and rays from its centre against the
 * theme's colours, along with the colours the look and feel sets. drawKnob calls the drawing
 * method directly, so no window or visible slider is needed. The expected distances come from a
 * 72-pixel knob and are chosen to keep clear of blended edges, except where the rim itself is
 * tested.
 */
#include "support/Pixels.h"
#include "ui/QelLookAndFeel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// Angles run clockwise from the top, so 2 pi is the top again and the middle of the sweep. The arc
// covers 288 degrees and leaves a gap of 72 at the bottom.
constexpr float startAngle = 1.2f * pi;
constexpr float endAngle = 2.8f * pi;

const auto& theme = qel::ui::theme();
const juce::Colour body = theme.knobBody.brighter (0.1f);
const juce::Colour track = theme.track;
const juce::Colour accent = theme.accent;
const juce::Colour pointer = theme.accentBright;

juce::Image drawKnob (int width, int height, float position)
{
    qel::ui::QelLookAndFeel lookAndFeel;
    juce::Slider slider;
    // The image is at least one pixel each way, while the drawing method still receives the size
    // asked for, even 0.
    auto image = blankImage (std::max (width, 1), std::max (height, 1));
    juce::Graphics g (image);
    lookAndFeel.drawRotarySlider (g, 0, 0, width, height, position, startAngle, endAngle, slider);
    return image;
}
}

TEST (LookAndFeel, SetsTheFourteenThemeColours)
{
    const qel::ui::QelLookAndFeel lookAndFeel;
    // Written out as pairs, so a failure names the colour id, in hex.
    const std::pair<int, juce::Colour> colours[] = {
        { juce::ResizableWindow::backgroundColourId, theme.background },
        { juce::Slider::textBoxTextColourId, theme.text },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { juce::Label::textColourId, theme.text },
        { juce::ComboBox::backgroundColourId, theme.background },
        { juce::ComboBox::textColourId, theme.text },
        { juce::ComboBox::outlineColourId, theme.outline },
        { juce::ComboBox::arrowColourId, theme.accent },
        { juce::PopupMenu::backgroundColourId, theme.surface },
        { juce::PopupMenu::highlightedBackgroundColourId, theme.accent.withAlpha ((juce::uint8) 0x40) },
        { juce::TextButton::buttonColourId, theme.surface },
        { juce::TextButton::buttonOnColourId, theme.accent },
        { juce::TextButton::textColourOffId, theme.textDim },
        { juce::TextButton::textColourOnId, theme.background },
    };
    for (const auto& [id, colour] : colours)
        EXPECT_EQ (lookAndFeel.findColour (id), colour) << std::hex << id;
}

TEST (LookAndFeel, KnobGeometryInASeventyTwoPixelSquare)
{
    // Centre (36, 36), radius 30, stroke 4.8: the track spans 25.2 to 30 and the body 21.84.
    const auto knob = drawKnob (72, 72, 0.0f);

    EXPECT_EQ (knob.getPixelAt (36, 36), body);
    EXPECT_EQ (knob.getPixelAt (36, 56), body); // 20 to 21 below the centre
    // The rim only partly covers this pixel, so its colour is compared as if opaque, with a little
    // room for rounding; the next line checks that something was drawn.
    EXPECT_TRUE (isNear (knob.getPixelAt (36, 58).withAlpha ((juce::uint8) 255), qel::ui::theme().outline, 3));
    EXPECT_GT (knob.getPixelAt (36, 58).getAlpha(), 0); // the rim reaches 22.34
    EXPECT_TRUE (isTransparent (knob, 36, 59));

    // At position 0 there is no value arc, so the bare track shows all round.
    EXPECT_EQ (knob.getPixelAt (7, 36), track); // 28 to 29 left of the centre
    EXPECT_EQ (knob.getPixelAt (36, 8), track); // the top of the track
    EXPECT_TRUE (isTransparent (knob, 5, 36));  // beyond the radius
    EXPECT_TRUE (isTransparent (knob, 11, 36)); // between track and body
    EXPECT_TRUE (isTransparent (knob, 36, 67)); // the gap at the bottom of the track
}

TEST (LookAndFeel, ValueArcAndPointerFollowThePosition)
{
    const auto atStart = drawKnob (72, 72, 0.0f);
    // Radii 25.5 to 29.5 stay inside the track's band of 25.2 to 30; the pointer is looked for
    // from 9 to 19, within the body.
    EXPECT_FALSE (rayHasColour (atStart, 36.0f, 36.0f, 0.0f, 25.5f, 29.5f, accent)) << "the value arc is empty";
    EXPECT_TRUE (rayHasColour (atStart, 36.0f, 36.0f, startAngle, 9.0f, 19.0f, pointer));
    EXPECT_FALSE (rayHasColour (atStart, 36.0f, 36.0f, endAngle, 9.0f, 19.0f, pointer));

    const auto atEnd = drawKnob (72, 72, 1.0f);
    // Stays 0.3 radians inside each end, away from the arc's edges; 2 pi is its middle.
    for (const float angle : { startAngle + 0.3f, 2.0f * pi, endAngle - 0.3f })
        EXPECT_TRUE (rayHasColour (atEnd, 36.0f, 36.0f, angle, 25.5f, 29.5f, accent)) << angle;
    EXPECT_EQ (atEnd.getPixelAt (36, 8), accent);
    EXPECT_TRUE (rayHasColour (atEnd, 36.0f, 36.0f, endAngle, 9.0f, 19.0f, pointer));
    EXPECT_FALSE (rayHasColour (atEnd, 36.0f, 36.0f, startAngle, 9.0f, 19.0f, pointer));
}

TEST (LookAndFeel, TinyAreasDrawNothingAndWideAreasACentredCircle)
{
    // The 72-pixel knob has a radius of 30, so 6 pixels stay free on each side; at 12 those
    // margins use up the whole area.
    for (const int side : { 0, 5, 12 })
        EXPECT_TRUE (isBlank (drawKnob (side, side, 0.5f))) << side;

    // 120 x 72: a knob of the smaller side, centred at (60, 36).
    const auto wide = drawKnob (120, 72, 0.5f);
    EXPECT_EQ (wide.getPixelAt (60, 36), body);
    // The circle spans x from 30 to 90, so 25 and 94 lie outside it. At half way the value arc
    // fills the left half only: 31 shows the accent and 88 the track.
    EXPECT_TRUE (isTransparent (wide, 25, 36));
    EXPECT_TRUE (isTransparent (wide, 94, 36));
    EXPECT_EQ (wide.getPixelAt (88, 36), track);
    EXPECT_EQ (wide.getPixelAt (31, 36), accent);
}

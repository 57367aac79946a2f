/*
 * Checks how a level meter turns peaks into a shown level, lets it fall, and paints it. MeterRig
 * puts a peak into the shared levels and calls the timer's callback itself, so each tick happens
 * at once and in a known order. Painting goes into an image whose pixels are then compared with
 * the theme's colours.
 */
#include "support/Pixels.h"
#include "ui/MeterComponent.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour accent = qel::ui::theme().accent;
const juce::Colour hot = qel::ui::theme().hot;

struct MeterRig
{
    // Declared before the meter, which is built on it.
    MeterLevels levels;
    qel::ui::MeterComponent meter { levels, "OUT" };

    float tick (float peak)
    {
        levels.peak = peak;
        meter.timerCallback();
        return meter.getShownLevel();
    }

    juce::Image paint (int width, int height)
    {
        meter.setSize (width, height);
        auto image = blankImage (std::max (width, 1), std::max (height, 1));
        juce::Graphics g (image);
        meter.paint (g);
        return image;
    }
};
}

TEST (Meter, PeaksMapToADecibelScaleAndColour)
{
    struct Case
    {
        float peak;
        float shown;
        bool hot;
    };
    // The scale covers 60 dB: 0.5 is -6.02 dB, and 1 - 6.02 / 60 is 0.8997. Peaks above 1 stay at
    // the top; 0.001 is -60 dB, the bottom, and zero, negative and NaN peaks rest there too. The
    // hot colour begins somewhere between 0.5 and 0.6.
    const Case cases[] = {
        { 1.0f, 1.0f, true },  { 0.5f, 0.8997f, false }, { 0.6f, 0.926f, true },
        { 4.0f, 1.0f, true },  { 0.001f, 0.0f, false },  { 0.0005f, 0.0f, false },
        { 0.0f, 0.0f, false }, { -0.5f, 0.0f, false },   { std::numeric_limits<float>::quiet_NaN(), 0.0f, false },
    };

    for (const auto& c : cases)
    {
        MeterRig rig;
        EXPECT_NEAR (rig.tick (c.peak), c.shown, 0.0002f) << c.peak;

        // The bar's colour, a few pixels above the track's bottom.
        const auto image = rig.paint (20, 100);
        const auto barPixel = image.getPixelAt (10, 80);
        if (c.shown > 0.0f)
            EXPECT_EQ (barPixel, c.hot ? hot : accent) << c.peak;
        else
            EXPECT_EQ (barPixel, qel::ui::theme().track) << c.peak;
    }
}

TEST (Meter, RisesAtOnceAndFallsAFifthOfTheWayPerTick)
{
    MeterRig rig;
    EXPECT_EQ (rig.tick (1.0f), 1.0f);
    // Each tick keeps four fifths of the level: 1, 0.8, 0.64, 0.512, 0.4096.
    for (const float expected : { 0.8f, 0.64f, 0.512f, 0.4096f })
        EXPECT_NEAR (rig.tick (0.0f), expected, 1.0e-6f);

    EXPECT_NEAR (rig.tick (1.0f), 1.0f, 0.0f);
}

TEST (Meter, BarGrowsFromTheBottomOfTheTrack)
{
    MeterRig rig;
    rig.tick (0.5f); // about 0.9 of an 81-pixel track
    // The bar takes about 73 of the 81 pixels, so some 8 at the top still show the track.
    const auto image = rig.paint (20, 100);
    EXPECT_EQ (image.getPixelAt (10, 80), accent);
    EXPECT_EQ (image.getPixelAt (10, 20), accent);
    EXPECT_EQ (image.getPixelAt (10, 5), qel::ui::theme().track);
    EXPECT_TRUE (isTransparent (image, 0, 40)); // the track is inset by 2
}

TEST (Meter, DegenerateSizesDrawAtMostTheCaption)
{
    MeterRig rig;
    // A full peak would paint a hot bar, so finding no hot pixel shows that no bar was drawn.
    rig.tick (1.0f);
    // In the 4 x 100 case, the inset of 2 on each side leaves a track with no width.
    for (const auto& [w, h] : { std::pair { 0, 0 }, std::pair { 4, 100 }, std::pair { 40, 10 }, std::pair { 3, 3 } })
    {
        const auto image = rig.paint (w, h);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_NE (image.getPixelAt (x, y).withAlpha ((juce::uint8) 255), hot) << w << "x" << h;
    }
}

/*
 * Pins down the theme's default values, shows that a drawing picks up a changed colour, and checks
 * what the font helpers return. The theme is one record shared by the whole process, so the test
 * that changes it must put it back.
 */
#include "ui/Theme.h"
#include "support/Pixels.h"
#include "ui/MeterComponent.h"

#include <gtest/gtest.h>

TEST (Theme, FirstUseGivesTheSpecifiedObsidianPalette)
{
    // No set-up call: the first reader gets the initialised record.
    const auto& theme = qel::ui::theme();
    const std::pair<juce::Colour, juce::uint32> colours[] = {
        { theme.background, 0xff0c0c0e },   { theme.surface, 0xff141417 },   { theme.knobBody, 0xff1a1a1e },
        { theme.track, 0xff26262b },        { theme.outline, 0xff34343b },   { theme.accent, 0xffe8b24c },
        { theme.accentBright, 0xfff3d38a }, { theme.glow, 0xff37b9a8 },      { theme.text, 0xffeceae6 },
        { theme.textDim, 0xffa6988a },      { theme.textFaint, 0xff6f6357 }, { theme.hot, 0xffff5c4d },
    };
    for (const auto& [colour, argb] : colours)
        EXPECT_EQ (colour.getARGB(), argb);
    EXPECT_EQ (theme.arcThickness, 0.16f);
    EXPECT_EQ (theme.titleSize, 22.0f);
    EXPECT_EQ (theme.labelSize, 12.0f);
    EXPECT_EQ (theme.smallSize, 10.0f);
    EXPECT_EQ (theme.choiceSize, 13.0f);
    // brighter (0.1) divides each channel's distance from 255 by 1.1: 0x1a is 26, and 255 - 229 /
    // 1.1 is 46.8, cut to 46, or 0x2e.
    EXPECT_EQ (theme.knobBody.brighter (0.1f).getARGB(), 0xff2e2e32u);
}

TEST (Theme, AChangeReachesWhatIsDrawnAfterIt)
{
    struct RestoreTheme
    {
        // A destructor restores the palette however the test is left; otherwise later tests would
        // read the changed track colour.
        ~RestoreTheme() { qel::ui::mutableTheme() = qel::ui::obsidianTheme(); }
    } restore;

    MeterLevels levels;
    qel::ui::MeterComponent meter (levels, "OUT");
    meter.setSize (20, 100);
    // Each call paints into a new image, so the second reading can't be left over from the first.
    const auto trackPixel = [&meter]
    {
        auto image = blankImage (20, 100);
        juce::Graphics g (image);
        meter.paint (g);
        return image.getPixelAt (10, 40);
    };

    EXPECT_EQ (trackPixel(), qel::ui::obsidianTheme().track);
    qel::ui::mutableTheme().track = juce::Colour (0xff2040c0);
    EXPECT_EQ (trackPixel(), juce::Colour (0xff2040c0));
}

TEST (Theme, FontsAreBoldMonospacedAndBoldOrPlainSans)
{
    const auto mono = qel::ui::monoFont (12.0f, true);
    // JUCE's default names are placeholders for a family, so this holds whichever fonts the
    // machine has.
    EXPECT_EQ (mono.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_TRUE (mono.isBold());
    EXPECT_FLOAT_EQ (mono.getHeight(), 12.0f);

    const auto title = qel::ui::sansFont (22.0f, true);
    EXPECT_TRUE (title.isBold());
    EXPECT_FLOAT_EQ (title.getHeight(), 22.0f);
    EXPECT_EQ (title.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    const auto tagline = qel::ui::sansFont (11.0f, false);
    EXPECT_FALSE (tagline.isBold());
    EXPECT_FALSE (tagline.isItalic());
}

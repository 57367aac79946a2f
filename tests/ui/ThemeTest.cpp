#include "ui/Theme.h"

#include <gtest/gtest.h>

TEST (Theme, FirstUseGivesTheObsidianPalette)
{
    // No set-up call: the first reader gets the initialised record.
    const auto& theme = qel::ui::mutableTheme();
    EXPECT_EQ (theme.background.getARGB(), 0xff0c0c0eu);
    EXPECT_EQ (theme.smallSize, 10.0f);
    EXPECT_EQ (&theme, &qel::ui::mutableTheme());

    const auto obsidian = qel::ui::obsidianTheme();
    const std::pair<juce::Colour, juce::uint32> colours[] = {
        { obsidian.surface, 0xff141417 },   { obsidian.knobBody, 0xff1a1a1e }, { obsidian.track, 0xff26262b },
        { obsidian.outline, 0xff34343b },   { obsidian.accent, 0xffe8b24c },   { obsidian.accentBright, 0xfff3d38a },
        { obsidian.glow, 0xff37b9a8 },      { obsidian.text, 0xffeceae6 },     { obsidian.textDim, 0xffa6988a },
        { obsidian.textFaint, 0xff6f6357 }, { obsidian.hot, 0xffff5c4d },
    };
    for (const auto& [colour, argb] : colours)
        EXPECT_EQ (colour.getARGB(), argb);
    EXPECT_EQ (obsidian.arcThickness, 0.16f);
    EXPECT_EQ (obsidian.titleSize, 22.0f);
    EXPECT_EQ (obsidian.labelSize, 12.0f);
    EXPECT_EQ (obsidian.knobBody.brighter (0.1f).getARGB(), 0xff2e2e32u);
}

TEST (Theme, FontsAreBoldMonospacedAndBoldOrPlainSans)
{
    const auto mono = qel::ui::monoFont (12.0f, true);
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

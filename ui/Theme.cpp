#include "ui/Theme.h"

namespace qel::ui
{
Theme obsidianTheme()
{
    return {
        juce::Colour (0xff0c0c0e), // background
        juce::Colour (0xff141417), // surface
        juce::Colour (0xff1a1a1e), // knobBody
        juce::Colour (0xff26262b), // track
        juce::Colour (0xff34343b), // outline
        juce::Colour (0xffe8b24c), // accent
        juce::Colour (0xfff3d38a), // accentBright
        juce::Colour (0xff37b9a8), // glow
        juce::Colour (0xffeceae6), // text
        juce::Colour (0xffa6988a), // textDim
        juce::Colour (0xff6f6357), // textFaint
        juce::Colour (0xffff5c4d), // hot
        0.16f,
        22.0f,
        12.0f,
        10.0f,
    };
}

Theme& mutableTheme()
{
    static Theme processTheme = obsidianTheme();
    return processTheme;
}

const Theme& theme()
{
    return mutableTheme();
}

juce::Font monoFont (float size, bool bold)
{
    return juce::Font (juce::FontOptions()
                           .withName (juce::Font::getDefaultMonospacedFontName())
                           .withHeight (size)
                           .withStyle (bold ? "Bold" : "Regular"));
}

juce::Font sansFont (float size, bool bold)
{
    return juce::Font (juce::FontOptions (size, bold ? juce::Font::bold : juce::Font::plain));
}
}

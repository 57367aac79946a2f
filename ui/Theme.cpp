/*
 * Holds the one theme record of the process and makes the two kinds of font. Readers get a const
 * reference and writers a mutable one to the same object, so a change is seen at the next read
 * without any notification; whoever makes it must ask for the repaint.
 */
#include "ui/Theme.h"

namespace qel::ui
{
Theme obsidianTheme()
{
    // Values go by position and must follow the order of the fields. The last five are all floats,
    // so two swapped ones would still compile.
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
        13.0f,
    };
}

bool operator== (const Theme& a, const Theme& b) noexcept
{
    // A field added to the record must be added here too, or themes that differ only in it compare
    // equal.
    return a.background == b.background && a.surface == b.surface && a.knobBody == b.knobBody && a.track == b.track
           && a.outline == b.outline && a.accent == b.accent && a.accentBright == b.accentBright && a.glow == b.glow
           && a.text == b.text && a.textDim == b.textDim && a.textFaint == b.textFaint && a.hot == b.hot
           && juce::exactlyEqual (a.arcThickness, b.arcThickness) && juce::exactlyEqual (a.titleSize, b.titleSize)
           && juce::exactlyEqual (a.labelSize, b.labelSize) && juce::exactlyEqual (a.smallSize, b.smallSize)
           && juce::exactlyEqual (a.choiceSize, b.choiceSize);
}

bool operator!= (const Theme& a, const Theme& b) noexcept
{
    return ! (a == b);
}

Theme& mutableTheme()
{
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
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

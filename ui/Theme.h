#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qel::ui
{
// The palette and sizes every drawn pixel of the editor comes from.
struct Theme
{
    juce::Colour background;
    juce::Colour surface;
    juce::Colour knobBody;
    juce::Colour track;
    juce::Colour outline;
    juce::Colour accent;
    juce::Colour accentBright;
    juce::Colour glow;
    juce::Colour text;
    juce::Colour textDim;
    juce::Colour textFaint;
    juce::Colour hot;

    float arcThickness; // knob arc stroke as a fraction of the knob radius
    float titleSize;
    float labelSize;
    float smallSize;
    float choiceSize; // a labeled selector's choice: its longest name whole in the cell
};

Theme obsidianTheme();

// Every field equal: what is drawn with one is drawn alike with the other.
bool operator== (const Theme& a, const Theme& b) noexcept;
bool operator!= (const Theme& a, const Theme& b) noexcept;

// The process-wide theme, initialised from obsidianTheme() on first use. Every
// reader takes its colours and sizes from it at the moment it draws or styles.
const Theme& theme();

// The same record, to change: a change reaches what is drawn or styled after it.
// The plug-in itself keeps the obsidian theme.
Theme& mutableTheme();

juce::Font monoFont (float size, bool bold);
juce::Font sansFont (float size, bool bold);
}

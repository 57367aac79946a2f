#pragma once

#include "ui/MeterLevels.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qel::ui
{
// A vertical output meter over 60 dB: instant rise, a fifth of the way down per tick.
class MeterComponent final : public juce::Component, private juce::Timer
{
public:
    // `levels` must outlive the meter.
    MeterComponent (const MeterLevels& levels, const juce::String& caption);
    ~MeterComponent() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The displayed level: 0 is -60 dBFS or below, 1 is 0 dBFS or above.
    float getShownLevel() const noexcept { return shown; }

    static constexpr float hotThreshold = 0.92f;

private:
    const MeterLevels& levels;
    juce::String caption;
    float shown = 0.0f;

    // The caption laid out as drawText lays it out, kept while its box and font stay:
    // the bar moves thirty times a second, the caption never.
    juce::GlyphArrangement captionGlyphs;
    juce::Rectangle<int> captionGlyphsArea;
    float captionGlyphsHeight = 0.0f;
};
}

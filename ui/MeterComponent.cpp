/*
 * Polls a shared peak on a timer, about thirty times a second, turns it into a position from 0 to
 * 1 on a decibel scale and draws that as a bar above a caption. The timer callback does the
 * smoothing and asks for a repaint when the position changed; painting reads the position and
 * updates only its cached caption layout.
 */
#include "ui/MeterComponent.h"

#include "ui/Theme.h"

#include <cmath>

namespace qel::ui
{
namespace
{
constexpr int tickMilliseconds = 33;
constexpr float floorDecibels = -60.0f;
constexpr float fallPerTick = 0.2f;

// A peak of 0.5 is about -6 dB, and (-6 + 60) / 60 gives 0.9. The hot colour, above 0.92, starts
// at about -4.8 dB.
float meterScale (float peak)
{
    // Zero, negative and not-a-number peaks all read as the floor.
    const float t = peak > 0.0f ? (std::max (20.0f * std::log10 (peak), floorDecibels) - floorDecibels) / -floorDecibels : 0.0f;
    return juce::jlimit (0.0f, 1.0f, t);
}
}

MeterComponent::MeterComponent (const MeterLevels& levelsToShow, const juce::String& captionText)
    : levels (levelsToShow),
      caption (captionText)
{
    startTimer (tickMilliseconds);
}

MeterComponent::~MeterComponent()
{
    stopTimer();
}

void MeterComponent::timerCallback()
{
    const float target = meterScale (levels.peak.load (std::memory_order_relaxed));
    const float before = shown;

    // With silence after full scale the bar reads 1, 0.8, 0.64, 0.512: quick at first, then ever
    // slower.
    if (shown < target)
        shown = target;
    else
        shown = shown + (target - shown) * fallPerTick;

    // A bar at rest would be drawn with the very same pixels.
    if (! juce::exactlyEqual (shown, before))
        repaint();
}

void MeterComponent::paint (juce::Graphics& g)
{
    const auto& t = theme();
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (t.textFaint);
    const int captionHeight = std::min (h, 15);
    const juce::Rectangle<int> captionArea (0, h - captionHeight, w, captionHeight);
    // The text itself is no part of this test because it is set only at construction.
    if (captionArea != captionGlyphsArea || ! juce::exactlyEqual (t.smallSize, captionGlyphsHeight))
    {
        captionGlyphs.clear();
        captionGlyphs.addCurtailedLineOfText (monoFont (t.smallSize, true), caption, 0.0f, 0.0f, (float) w, true);
        captionGlyphs.justifyGlyphs (0, captionGlyphs.getNumGlyphs(), 0.0f, (float) (h - captionHeight), (float) w,
                                     (float) captionHeight, juce::Justification::centred);
        captionGlyphsArea = captionArea;
        captionGlyphsHeight = t.smallSize;
    }
    if (caption.isNotEmpty() && g.clipRegionIntersects (captionArea))
        captionGlyphs.draw (g);

    const float trackWidth = (float) std::max (w - 4, 0);
    const float trackHeight = (float) std::max (h - captionHeight - 4, 0);
    g.setColour (t.track);
    g.fillRoundedRectangle (2.0f, 2.0f, trackWidth, trackHeight, 3.0f);

    const float bottom = trackHeight + 2.0f;
    // The bar grows upwards from the track's end: a track 100 high at 0.25 has its bottom at 102
    // and its top at 77.
    const float top = bottom - shown * trackHeight;
    g.setColour (shown > hotThreshold ? t.hot : t.accent);
    g.fillRoundedRectangle (2.0f, top, trackWidth, std::max (bottom - top, 0.0f), 3.0f);
}
}

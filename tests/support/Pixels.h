#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Offscreen drawing with the software renderer, and pixel checks on the result.
inline juce::Image blankImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

inline bool isTransparent (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() == 0;
}

inline bool isNear (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// The pixels of two images of one size that differ, outside the areas allowed to.
inline int differingPixels (const juce::Image& a, const juce::Image& b, const std::vector<juce::Rectangle<int>>& allowed = {})
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (std::none_of (allowed.begin(), allowed.end(), [x, y] (auto area) { return area.contains (x, y); })
                && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++differing;
    return differing;
}

inline bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! isTransparent (image, x, y))
                return false;
    return true;
}

// Whether any pixel along the ray from (cx, cy) at `angle` (clockwise from twelve
// o'clock) between the two radii has the colour.
inline bool rayHasColour (const juce::Image& image, float cx, float cy, float angle, float fromRadius, float toRadius,
                          juce::Colour colour)
{
    for (float r = fromRadius; r <= toRadius; r += 0.25f)
    {
        const auto x = (int) std::floor (cx + r * std::sin (angle));
        const auto y = (int) std::floor (cy - r * std::cos (angle));
        if (isNear (image.getPixelAt (x, y), colour))
            return true;
    }
    return false;
}

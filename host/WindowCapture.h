#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qel::host
{
// What the X server shows of a window, children included: an RGB image of its
// top-left width x height pixels, or a null image when there is no display.
juce::Image captureWindow (unsigned long window, int width, int height);
}

/*
 * Reads a window's pixels from the X server into a software image, over a display connection
 * opened and closed within the call.
 */
#include "host/WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qel::host
{
juce::Image captureWindow (unsigned long window, int width, int height)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    XSync (display, False);
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    // When no pixels come back the image stays black, as it was cleared on creation.
    if (auto* pixels = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7:
                // 0x336699 gives 0x33, 0x66, 0x99.
                const auto p = XGetPixel (pixels, x, y);
                image.setPixelAt (
                    x, y,
                    juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff), (juce::uint8) (p & 0xff)));
            }
        XDestroyImage (pixels);
    }
    XCloseDisplay (display);
    return image;
}
}

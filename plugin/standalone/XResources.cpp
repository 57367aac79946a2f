/*
 * Returns the X server's resource string, empty without a display or resources, copied before
 * XCloseDisplay() frees it.
 */
#include "plugin/standalone/DesktopScale.h"

#include <X11/Xlib.h>

juce::String readXResources()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};
    const auto* resources = XResourceManagerString (display);
    const auto text = resources != nullptr ? juce::String::fromUTF8 (resources) : juce::String();
    XCloseDisplay (display);
    return text;
}

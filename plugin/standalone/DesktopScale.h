#pragma once

#include <juce_core/juce_core.h>

// The scale an X11 desktop asks applications to draw at: GDK_SCALE (a whole
// number, as GTK reads it) first, else the resources' Xft.dpi over 96. 1 where
// neither says, or says nonsense; at most 4.
float desktopScale (const juce::String& gdkScale, const juce::String& xResources);

// The display's resource database (what xrdb loads), as text; empty without one.
juce::String readXResources();

#pragma once

#include <juce_core/juce_core.h>

// The Scala scales installed with the plug-in: the .scl files in qel-sorvek/tunings
// under the XDG data folders, $XDG_DATA_HOME (~/.local/share) first, then each of
// $XDG_DATA_DIRS (/usr/local/share:/usr/share). Of files with one name, the first
// found counts; the list is sorted by file name.
juce::Array<juce::File> shippedTunings();

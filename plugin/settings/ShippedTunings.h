#pragma once

#include <juce_core/juce_core.h>

// The Scala scales installed with the plug-in: the .scl files in qel-sorvek/tunings
// under the XDG data folders, $XDG_DATA_HOME (~/.local/share) first, then each of
// $XDG_DATA_DIRS (/usr/local/share:/usr/share); where none holds any and the
// program runs from the build tree it was built in, the source tree's own. Of
// files with one name, the first found counts; the list is sorted by file name.
juce::Array<juce::File> shippedTunings();

// The shipped scale of this file name, with or without its ".scl"; none where
// there is no such scale or the name is a path.
juce::File findShippedTuning (const juce::String& name);

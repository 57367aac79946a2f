#pragma once

#include <juce_core/juce_core.h>

// A program or plug-in run from the build tree it was built in, where nothing is
// installed yet, finds the data it will install in the source tree.
namespace buildTree
{
bool isRunningFromIt();

juce::File sourceTunings();
juce::File sourcePresets();
}

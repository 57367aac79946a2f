#pragma once

#include <juce_core/juce_core.h>

namespace qel::render
{
// Where a plug-in bundle is looked for when none is named.
struct PluginSearch
{
    juce::File runningProgram; // the renderer as it runs
    juce::File builtProgram;   // where the build tree puts the renderer
    juce::File builtBundle;    // the bundle the build tree makes
    juce::File home;
};

// The bundle the build tree made, when the renderer runs from the build tree;
// otherwise the first installed bundle of the same name: the user's ~/.vst3, then
// lib/vst3 beside the renderer's own bin folder, then the system's folders. With
// none installed, the place the installation would have put it.
juce::File defaultPlugin (const PluginSearch& search);
}

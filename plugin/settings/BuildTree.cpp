/*
 * Tests whether the running executable lies somewhere below qel::settings::buildTree, and turns
 * two more configured paths into juce::File objects.
 */
#include "plugin/settings/BuildTree.h"

#include "BuildTreeData.h"

namespace buildTree
{
bool isRunningFromIt()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).isAChildOf (juce::File (qel::settings::buildTree));
}

juce::File sourceTunings()
{
    return juce::File (qel::settings::sourceTunings);
}

juce::File sourcePresets()
{
    return juce::File (qel::settings::sourcePresets);
}
}

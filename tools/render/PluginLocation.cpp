/*
 * Picks the default plug-in bundle by comparing paths and testing which candidate folders exist.
 */
#include "PluginLocation.h"

namespace qel::render
{
juce::File defaultPlugin (const PluginSearch& search)
{
    if (search.runningProgram == search.builtProgram)
        return search.builtBundle;

    const auto name = search.builtBundle.getFileName();
    // Two levels up from the program file: /opt/x/bin/tool gives /opt/x.
    const auto prefix = search.runningProgram.getParentDirectory().getParentDirectory();
    const juce::File candidates[] = {
        search.home.getChildFile (".vst3").getChildFile (name),
        prefix.getChildFile ("lib/vst3").getChildFile (name),
        juce::File ("/usr/local/lib/vst3").getChildFile (name),
        juce::File ("/usr/lib/vst3").getChildFile (name),
    };

    // A bundle is a folder, so a plain file of that name is passed over.
    for (const auto& candidate : candidates)
        if (candidate.isDirectory())
            return candidate;
    return candidates[1];
}
}

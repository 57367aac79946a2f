#include "plugin/settings/ShippedTunings.h"

#include "BuildTreeData.h"
#include "plugin/settings/XdgFolders.h"

namespace
{
juce::Array<juce::File> tuningFolders()
{
    juce::Array<juce::File> folders;
    for (const auto& folder : xdg::dataFolders())
        folders.add (folder.getChildFile ("qel-sorvek/tunings"));
    return folders;
}

// A plug-in or program run from the build tree, with no tunings installed, finds
// the ones it will install.
bool runsFromBuildTree()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).isAChildOf (juce::File (qel::settings::buildTree));
}

juce::Array<juce::File> scalesIn (const juce::Array<juce::File>& folders)
{
    juce::Array<juce::File> found;
    juce::StringArray names;
    for (const auto& folder : folders)
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.scl", juce::File::FollowSymlinks::no))
        {
            if (! names.contains (file.getFileName()))
            {
                names.add (file.getFileName());
                found.add (file);
            }
        }
    }

    std::sort (found.begin(), found.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return found;
}
}

juce::Array<juce::File> shippedTunings()
{
    auto found = scalesIn (tuningFolders());
    if (found.isEmpty() && runsFromBuildTree())
        found = scalesIn ({ juce::File (qel::settings::sourceTunings) });
    return found;
}

juce::File findShippedTuning (const juce::String& name)
{
    if (name.isEmpty() || name.containsAnyOf ("/\\"))
        return {};
    const auto fileName = name.endsWithIgnoreCase (".scl") ? name : name + ".scl";
    for (const auto& file : shippedTunings())
        if (file.getFileName() == fileName)
            return file;
    return {};
}

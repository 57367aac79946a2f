/*
 * Collects scale files from an ordered list of folders and looks one up by name. Both public
 * functions scan the disk on each call and keep nothing, so a file added meanwhile is found by the
 * next call. findShippedTuning() searches the list that shippedTunings() builds and so follows the
 * same precedence.
 */
#include "plugin/settings/ShippedTunings.h"

#include "plugin/settings/BuildTree.h"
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

juce::Array<juce::File> scalesIn (const juce::Array<juce::File>& folders)
{
    juce::Array<juce::File> found;
    juce::StringArray names;
    for (const auto& folder : folders)
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.scl", juce::File::FollowSymlinks::no))
        {
            // Folders come in order of precedence, so a later file whose name is already taken is
            // passed over.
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
    if (found.isEmpty() && buildTree::isRunningFromIt())
        found = scalesIn ({ buildTree::sourceTunings() });
    return found;
}

juce::File findShippedTuning (const juce::String& name)
{
    if (name.isEmpty() || name.containsAnyOf ("/\\"))
        return {};
    // "just" becomes "just.scl"; the comparison below is case-sensitive.
    const auto fileName = name.endsWithIgnoreCase (".scl") ? name : name + ".scl";
    for (const auto& file : shippedTunings())
        if (file.getFileName() == fileName)
            return file;
    return {};
}

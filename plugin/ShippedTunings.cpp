/*
 * Collects the installed scale files from an ordered list of data folders. The order of
 * dataFolders() settles which of two files with the same name is kept; the final sort only
 * arranges the survivors.
 */
#include "plugin/ShippedTunings.h"

namespace
{
juce::StringArray dataFolders()
{
    const auto home = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    juce::StringArray folders {
        home.isNotEmpty()
            ? home
            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share").getFullPathName()
    };

    auto system = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});
    if (system.isEmpty())
        system = "/usr/local/share:/usr/share";
    // Empty entries are dropped: "/a::/b" gives /a and /b.
    folders.addTokens (system, ":", {});
    folders.removeEmptyStrings();
    return folders;
}
}

juce::Array<juce::File> shippedTunings()
{
    juce::Array<juce::File> found;
    juce::StringArray names;
    for (const auto& folder : dataFolders())
    {
        // XDG data folders must be absolute; a relative entry is ignored.
        if (! juce::File::isAbsolutePath (folder))
            continue;
        for (const auto& file : juce::File (folder)
                                    .getChildFile ("qel-sorvek/tunings")
                                    .findChildFiles (juce::File::findFiles, false, "*.scl", juce::File::FollowSymlinks::no))
        {
            // The comparison is case-sensitive: A.scl and a.scl are both kept.
            if (! names.contains (file.getFileName()))
            {
                names.add (file.getFileName());
                found.add (file);
            }
        }
    }

    // Names are unique by now, so the order does not depend on how the sort treats equals.
    std::sort (found.begin(), found.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return found;
}

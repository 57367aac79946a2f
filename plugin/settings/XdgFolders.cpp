/*
 * Turns environment variables into folders, with defaults to fall back on. Each call reads the
 * environment afresh, and neither duplicates nor missing folders are filtered out.
 */
#include "plugin/settings/XdgFolders.h"

namespace
{
juce::File homeOr (const char* variable, const char* underHome)
{
    const auto set = juce::SystemStats::getEnvironmentVariable (variable, {});
    // An unset variable reads as empty text, which is not an absolute path, so one test covers
    // both cases.
    if (juce::File::isAbsolutePath (set))
        return juce::File (set);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (underHome);
}
}

namespace xdg
{
juce::File configHome()
{
    return homeOr ("XDG_CONFIG_HOME", ".config");
}

juce::File dataHome()
{
    return homeOr ("XDG_DATA_HOME", ".local/share");
}

juce::Array<juce::File> dataFolders()
{
    juce::Array<juce::File> folders { dataHome() };

    auto system = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});
    if (system.isEmpty())
        system = "/usr/local/share:/usr/share";
    // Relative entries are dropped one by one: "share:/opt/share" adds only /opt/share.
    for (const auto& folder : juce::StringArray::fromTokens (system, ":", {}))
        if (juce::File::isAbsolutePath (folder))
            folders.add (juce::File (folder));
    return folders;
}
}

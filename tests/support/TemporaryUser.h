#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// A user of the test's own: $XDG_CONFIG_HOME and $XDG_DATA_HOME in a fresh
// folder, for as long as it lives, so that what a test leaves there (the
// editor's zoom, presets) reaches no other.
class TemporaryUser
{
public:
    TemporaryUser()
        : configBefore (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {})),
          dataBefore (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
    {
        setenv ("XDG_CONFIG_HOME", config().getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", data().getFullPathName().toRawUTF8(), 1);
    }
    ~TemporaryUser()
    {
        restore ("XDG_CONFIG_HOME", configBefore);
        restore ("XDG_DATA_HOME", dataBefore);
        folder.getFile().deleteRecursively();
    }
    TemporaryUser (const TemporaryUser&) = delete;
    TemporaryUser& operator= (const TemporaryUser&) = delete;

    juce::File config() const { return folder.getFile(); }
    juce::File data() const { return folder.getFile().getChildFile ("data"); }

private:
    static void restore (const char* name, const juce::String& before)
    {
        if (before.isEmpty())
            unsetenv (name);
        else
            setenv (name, before.toRawUTF8(), 1);
    }

    juce::String configBefore, dataBefore;
    juce::TemporaryFile folder;
};

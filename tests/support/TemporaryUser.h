#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// A user of the test's own: $XDG_CONFIG_HOME in a fresh folder, for as long as
// it lives, so that what a test leaves there (the editor's zoom) reaches no other.
class TemporaryUser
{
public:
    TemporaryUser()
        : before (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
    {
        setenv ("XDG_CONFIG_HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
    }
    ~TemporaryUser()
    {
        if (before.isEmpty())
            unsetenv ("XDG_CONFIG_HOME");
        else
            setenv ("XDG_CONFIG_HOME", before.toRawUTF8(), 1);
        folder.getFile().deleteRecursively();
    }
    TemporaryUser (const TemporaryUser&) = delete;
    TemporaryUser& operator= (const TemporaryUser&) = delete;

    juce::File config() const { return folder.getFile(); }

private:
    juce::String before;
    juce::TemporaryFile folder;
};

#pragma once

#include "BuildPaths.h"

#include <juce_core/juce_core.h>

// Runs a command-line tool the way a user would, and keeps what it printed.
struct ToolRun
{
    int exitCode = -1;
    juce::String output; // standard output and standard error together

    static ToolRun run (const juce::String& tool, const juce::StringArray& arguments, int timeoutMs = 120000)
    {
        auto command = juce::StringArray::fromTokens (qel::test::programEmulator, " ", "");
        command.add (tool);
        command.addArray (arguments);

        ToolRun result;
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return result;

        result.output = process.readAllProcessOutput();
        if (process.waitForProcessToFinish (timeoutMs))
            result.exitCode = (int) process.getExitCode();
        return result;
    }

    juce::StringArray lines() const
    {
        auto all = juce::StringArray::fromLines (output.trimEnd());
        all.removeEmptyStrings();
        return all;
    }
};

#include "CommandLine.h"
#include "DefaultPlugin.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <unistd.h>

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    return qel::render::runCommandLine (arguments, juce::File (qel::render::defaultPluginPath),
                                        std::cout, std::cerr, isatty (STDERR_FILENO) != 0);
}

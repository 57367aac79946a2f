/*
 * Gathers the arguments as UTF-8 strings and the places to search for the plug-in, then hands both
 * to runCommandLine, whose result becomes the exit code. The JUCE initialiser is declared first so
 * that it outlives everything else in main.
 */
#include "BuildTree.h"
#include "CommandLine.h"
#include "PluginLocation.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <unistd.h>

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    const qel::render::PluginSearch search { juce::File::getSpecialLocation (juce::File::currentExecutableFile),
                                             juce::File (qel::render::builtProgram), juce::File (qel::render::builtBundle),
                                             juce::File::getSpecialLocation (juce::File::userHomeDirectory) };

    return qel::render::runCommandLine (arguments, qel::render::defaultPlugin (search), std::cout, std::cerr,
                                        isatty (STDERR_FILENO) != 0);
}

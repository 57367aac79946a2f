#pragma once

#include "SettingsOptions.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace qel::render
{
struct RenderOptions
{
    juce::File plugin;
    juce::String program;                                          // number or name; empty for none
    juce::String preset;                                           // a preset's name or file; empty for none
    std::vector<std::pair<juce::String, juce::String>> parameters; // parameter id, plain value
    juce::File midiFile;                                           // none: the built-in demo phrase
    SettingsRequest settings;                                      // the tuning and playing options
    bool eachProgram = false;                                      // the phrase once per factory program
    std::optional<double> seconds;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int channels = 2;
    juce::File output;
    bool floatSamples = false;
    bool showHelp = false;
    bool showVersion = false;
    bool listPresets = false;
};

struct ParsedOptions
{
    RenderOptions options;
    juce::String error; // empty when the arguments made sense
};

// `arguments` excludes the program name; relative paths resolve against `workingDirectory`.
ParsedOptions parseArguments (const juce::StringArray& arguments, const juce::File& defaultPlugin,
                              const juce::File& workingDirectory);

juce::String usage();
}

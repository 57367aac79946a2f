#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qel::render
{
// Each returns an empty string on success, else what went wrong, in one line.

// A factory program by number (from 0) or by name, any case.
juce::String selectProgram (juce::AudioPluginInstance& plugin, const juce::String& program);

// Sets the plug-in's parameters as program `index` has them, also where the plug-in
// reports that program current already (a VST3 built with the framework then
// ignores the change, and would play the defaults as the first program).
void changeProgram (juce::AudioPluginInstance& plugin, int index);

// A parameter by identifier (or name, any case), with a plain value in the
// parameter's own units; a choice parameter also takes the choice's name.
juce::String applySetting (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& value);

// Finds the factory program's index, or -1.
int findProgram (juce::AudioPluginInstance& plugin, const juce::String& program);
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qel::render
{
// Each returns an empty string on success, else what went wrong, in one line.

// A factory program by number (from 0) or by name, any case.
juce::String selectProgram (juce::AudioPluginInstance& plugin, const juce::String& program);

// A parameter by identifier (or name, any case), with a plain value in the
// parameter's own units; a choice parameter also takes the choice's name.
juce::String applySetting (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& value);

// Finds the factory program's index, or -1.
int findProgram (juce::AudioPluginInstance& plugin, const juce::String& program);
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qel::host
{
struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error; // empty when `instance` is set
};

// Loads the first instrument in a VST3 bundle directory, as a host would.
LoadedPlugin loadVst3Instrument (const juce::File& bundle, double sampleRate, int blockSize);

// Loads the first instrument in an LV2 bundle directory, as a host would.
LoadedPlugin loadLv2Instrument (const juce::File& bundle, double sampleRate, int blockSize);

// Loads the first instrument in a CLAP module file, through this project's own CLAP host.
LoadedPlugin loadClapInstrument (const juce::File& module, double sampleRate, int blockSize);

// Loads the first instrument of the plug-in at `path`, in the format its name ends in (.vst3, .lv2, .clap).
LoadedPlugin loadInstrument (const juce::File& path, double sampleRate, int blockSize);

// The parameter of a hosted plug-in with this identifier (the host's own, or the
// identifier a JUCE-built plug-in gives it), or null.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& id);

// Identifier of a hosted parameter: the plug-in's own identifier where the host exposes it.
juce::String parameterId (const juce::AudioProcessorParameter& parameter);
}

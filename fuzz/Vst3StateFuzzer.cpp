// libFuzzer target: any bytes as the plug-in's part of a project file, restored
// through the built VST3 bundle the way a host restores a project: the wrapper's
// setState (with the framework's trailer) and the controller's setComponentState.
// Nothing may crash or hang, and every parameter must stay finite and in range,
// the instrument playing finite audio.
#include "FuzzPaths.h"
#include "RestoredPluginCheck.h"
#include "host/PluginHost.h"

#include <cstdint>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

// One instance for the whole run, never destroyed: the fuzzer ends the process
// without an orderly shutdown of the framework.
juce::AudioPluginInstance* plugin = nullptr;

// What a JUCE host keeps of a VST3 plug-in in its project: the component's state
// (here, the bytes under test) in an XML wrapper.
juce::MemoryBlock projectHolding (const std::uint8_t* data, size_t size)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (data, size).toBase64Encoding());
    juce::MemoryBlock project;
    juce::AudioProcessor::copyXmlToBinary (state, project);
    return project;
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    new juce::ScopedJuceInitialiser_GUI();
    auto loaded = qel::host::loadVst3Instrument (juce::File (qel::fuzz::builtVst3Bundle), rate, block);
    qel::fuzz::require (loaded.instance != nullptr);
    plugin = loaded.instance.release();
    plugin->setPlayConfigDetails (0, 2, rate, block);
    plugin->prepareToPlay (rate, block);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto project = projectHolding (data, size);
    plugin->setStateInformation (project.getData(), (int) project.getSize());

    qel::fuzz::requireSaneAndPlaying (*plugin, block);
    return 0;
}

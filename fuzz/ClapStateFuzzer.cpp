// libFuzzer target: any bytes as the CLAP's saved state, loaded through the built
// module by our CLAP host the way a host restores a project. The bytes are the
// VST3's, so the VST3's seeds serve. Nothing may crash or hang, and every
// parameter must stay finite and in range, the instrument playing finite audio.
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
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    new juce::ScopedJuceInitialiser_GUI();
    auto loaded = qel::host::loadClapInstrument (juce::File (qel::fuzz::builtClapModule), rate, block);
    qel::fuzz::require (loaded.instance != nullptr);
    plugin = loaded.instance.release();
    plugin->prepareToPlay (rate, block);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    plugin->setStateInformation (data, (int) size);

    qel::fuzz::requireSaneAndPlaying (*plugin, block);
    return 0;
}

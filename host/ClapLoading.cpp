/*
 * Turns a CLAP file into a ready instance by opening the module, finding its first instrument and
 * starting it; the first step that fails supplies the error text.
 */
#include "host/ClapHostedInstance.h"
#include "host/PluginHost.h"

namespace qel::host
{
LoadedPlugin loadClapInstrument (const juce::File& file, double sampleRate, int blockSize)
{
    if (! file.existsAsFile())
        return { nullptr, file.exists() ? "not a CLAP module (a file ending in .clap): " + file.getFullPathName()
                                        : "no such file or folder: " + file.getFullPathName() };

    juce::String error;
    auto module = ClapModule::open (file, error);
    if (module == nullptr)
        return { nullptr, error };

    const auto* descriptor = module->firstInstrument();
    if (descriptor == nullptr)
        return { nullptr, "the CLAP module holds no instrument: " + file.getFullPathName() };

    // The instance shares ownership of the module, so the library stays loaded after this function
    // returns.
    auto instance = ClapHostedInstance::create (module, *descriptor, error);
    if (instance == nullptr)
        return { nullptr, error };
    // This only records the figures; prepareToPlay() activates the plug-in.
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    return { std::move (instance), {} };
}
}

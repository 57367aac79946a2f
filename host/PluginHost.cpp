#include "host/PluginHost.h"

namespace qel::host
{
LoadedPlugin loadVst3Instrument (const juce::File& bundle, double sampleRate, int blockSize)
{
    if (! bundle.exists())
        return { nullptr, "no such file or folder: " + bundle.getFullPathName() };

    if (! bundle.isDirectory() || ! bundle.hasFileExtension (".vst3"))
        return { nullptr, "not a VST3 bundle (a folder ending in .vst3): " + bundle.getFullPathName() };

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
        return { nullptr, "no VST3 plug-in could be loaded from " + bundle.getFullPathName() };

    for (const auto* type : types)
    {
        if (! type->isInstrument)
            continue;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*type, sampleRate, blockSize, error);
        if (instance == nullptr)
            return { nullptr, "the plug-in \"" + type->name + "\" failed to start: " + error };

        return { std::move (instance), {} };
    }

    return { nullptr, "the bundle holds no instrument: " + bundle.getFullPathName() };
}

juce::String parameterId (const juce::AudioProcessorParameter& parameter)
{
    if (const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();
    return {};
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& id)
{
    // VST3 numbers parameters; a JUCE-built plug-in numbers each by a hash of its identifier.
    const auto hashedId = juce::String (juce::VST3ClientExtensions::convertJuceParameterId (id, true));

    for (auto* parameter : plugin.getParameters())
    {
        const auto hostedId = parameterId (*parameter);
        if (hostedId == id || hostedId == hashedId)
            return parameter;
    }
    return nullptr;
}
}

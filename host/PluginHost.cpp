/*
 * Loads the first instrument found at a path and returns either the instance or an error text, and
 * finds a loaded plug-in's parameters by identifier. The path's extension picks the loader: VST3
 * and LV2 share one routine that works through the framework's format object, while CLAP has a
 * loader of its own.
 */
#include "host/PluginHost.h"

namespace qel::host
{
namespace
{
LoadedPlugin loadInstrument (juce::AudioPluginFormat& format, const juce::File& bundle, const juce::String& extension,
                             double sampleRate, int blockSize)
{
    const auto kind = format.getName();
    if (! bundle.exists())
        return { nullptr, "no such file or folder: " + bundle.getFullPathName() };

    // The extension test ignores case, so a folder ending in .VST3 passes as well.
    if (! bundle.isDirectory() || ! bundle.hasFileExtension (extension))
        return { nullptr, "not a " + kind + " bundle (a folder ending in " + extension + "): " + bundle.getFullPathName() };

    juce::OwnedArray<juce::PluginDescription> types;
    // One bundle can hold several plug-ins, so this may add more than one description, effects
    // among them.
    format.findAllTypesForFile (types, bundle.getFullPathName());

    // The framework cannot name an LV2 bundle whose folder name has a space in it;
    // searching the folder that holds it finds its plug-ins by their URIs instead.
    if (types.isEmpty() && bundle.getFileName().containsChar (' '))
        for (const auto& identifier :
             format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false))
            format.findAllTypesForFile (types, identifier);

    if (types.isEmpty())
        return { nullptr, "no " + kind + " plug-in could be loaded from " + bundle.getFullPathName() };

    for (const auto* type : types)
    {
        if (! type->isInstrument)
            continue;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*type, sampleRate, blockSize, error);
        // The first instrument settles the result: if it fails to start, later ones in the bundle
        // are not tried.
        if (instance == nullptr)
            return { nullptr, "the plug-in \"" + type->name + "\" failed to start: " + error };

        return { std::move (instance), {} };
    }

    return { nullptr, "the bundle holds no instrument: " + bundle.getFullPathName() };
}
}

LoadedPlugin loadVst3Instrument (const juce::File& bundle, double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    return loadInstrument (format, bundle, ".vst3", sampleRate, blockSize);
}

LoadedPlugin loadLv2Instrument (const juce::File& bundle, double sampleRate, int blockSize)
{
    juce::LV2PluginFormat format;
    return loadInstrument (format, bundle, ".lv2", sampleRate, blockSize);
}

LoadedPlugin loadInstrument (const juce::File& path, double sampleRate, int blockSize)
{
    if (path.hasFileExtension (".clap"))
        return loadClapInstrument (path, sampleRate, blockSize);
    if (path.hasFileExtension (".lv2"))
        return loadLv2Instrument (path, sampleRate, blockSize);
    // Any other extension, or none, is tried as VST3, so its error text is the one a caller sees
    // for an unknown kind of file.
    return loadVst3Instrument (path, sampleRate, blockSize);
}

juce::String parameterId (const juce::AudioProcessorParameter& parameter)
{
    // Only hosted parameters carry an identifier of their own; for others the result is an empty
    // string.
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
        // Either form may match, so a caller can pass the number the host shows or the name a
        // JUCE-built plug-in uses in its own code. The first match in the plug-in's order wins.
        if (hostedId == id || hostedId == hashedId)
            return parameter;
    }
    return nullptr;
}
}

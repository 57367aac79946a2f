#include "SettingsOptions.h"

#include "plugin/settings/SettingsStateFormat.h"
#include "plugin/settings/SoundSettings.h"
#include "tuning/ScalaScale.h"

#include <variant>

namespace qel::render
{
namespace
{
struct FileText
{
    juce::String name; // without the extension
    juce::String text;
    juce::String error;
};

FileText readTuningFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return { {}, {}, "cannot read " + file.getFullPathName() };
    if (file.getSize() > (juce::int64) qel::ScalaScale::maximumBytes)
        return { {}, {}, file.getFileName() + ": the file is larger than a tuning file can be (64 KB)" };
    auto text = file.loadFileAsString();
    if (text.trim().isEmpty())
        return { {}, {}, file.getFileName() + ": the file is empty" };
    return { file.getFileNameWithoutExtension(), std::move (text), {} };
}

// The plug-in's own state inside what the host keeps of it: for a VST3, the
// component's state inside the host's XML; for a CLAP, the state itself. In both
// the plug-in's tree comes first and the framework's data follows.
struct HostedState
{
    std::unique_ptr<juce::XmlElement> xml; // null for a CLAP
    juce::ValueTree tree;
    juce::MemoryBlock trailer;
};

HostedState readHostedState (juce::AudioPluginInstance& plugin)
{
    HostedState state;
    juce::MemoryBlock blob;
    plugin.getStateInformation (blob);

    juce::MemoryBlock bytes;
    const bool isClap = plugin.getPluginDescription().pluginFormatName == "CLAP";
    if (isClap)
    {
        bytes = blob;
    }
    else
    {
        state.xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        auto* component = state.xml != nullptr ? state.xml->getChildByName ("IComponent") : nullptr;
        if (component == nullptr || ! bytes.fromBase64Encoding (component->getAllSubText()))
            return state;
    }

    juce::MemoryInputStream input (bytes, false);
    state.tree = juce::ValueTree::readFromStream (input);
    const auto used = (std::size_t) input.getPosition();
    state.trailer.append (static_cast<const char*> (bytes.getData()) + used, bytes.getSize() - used);
    return state;
}

void writeHostedState (juce::AudioPluginInstance& plugin, HostedState& state)
{
    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream output (bytes, false);
        state.tree.writeToStream (output);
    }
    bytes.append (state.trailer.getData(), state.trailer.getSize());

    if (state.xml == nullptr)
    {
        plugin.setStateInformation (bytes.getData(), (int) bytes.getSize());
        return;
    }

    auto* component = state.xml->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (bytes.toBase64Encoding());

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*state.xml, blob);
    plugin.setStateInformation (blob.getData(), (int) blob.getSize());
}
}

bool SettingsRequest::isEmpty() const noexcept
{
    return ! bendRange && scale == juce::File() && mapping == juce::File() && ! referencePitch && ! voices && ! damping
           && ! velocityCurve && ! fixedVelocity && ! mpe && ! bellInTune;
}

juce::String applySettings (juce::AudioPluginInstance& plugin, const SettingsRequest& request)
{
    if (request.isEmpty())
        return {};

    // The settings the plug-in would take from its editor, checked the same way.
    SoundSettings settings;
    settings.bendRange = request.bendRange.value_or (SoundSettings::defaultBendRange);
    settings.referencePitch = request.referencePitch.value_or (qel::KeyTuning::standardPitch);
    settings.voices = request.voices.value_or (SoundSettings::defaultVoices);
    settings.damping = request.damping.value_or (0.0f);
    settings.velocityCurve = request.velocityCurve.value_or (VelocityCurve::linear);
    settings.fixedVelocity = request.fixedVelocity.value_or (SoundSettings::defaultFixedVelocity);
    settings.mpe = request.mpe;
    settings.bellInTune = request.bellInTune;
    const auto take = [] (const juce::File& file, juce::String& name, juce::String& text)
    {
        if (file == juce::File())
            return juce::String();
        auto read = readTuningFile (file);
        name = read.name;
        text = read.text;
        return read.error;
    };
    if (const auto error = take (request.scale, settings.scaleName, settings.scaleText); error.isNotEmpty())
        return error;
    if (const auto error = take (request.mapping, settings.mappingName, settings.mappingText); error.isNotEmpty())
        return error;
    if (const auto keys = settings.keys (request.scale.getFileName(), request.mapping.getFileName());
        std::holds_alternative<juce::String> (keys))
        return std::get<juce::String> (keys);

    auto state = readHostedState (plugin);
    if (! state.tree.isValid())
        return "the plug-in's state is not one sorvek-render can add settings to: the tuning and playing options work "
               "with QEL SORVEK only";

    const auto saved = settings.toValueTree();
    for (const auto* type : { SettingsStateFormat::treeType, SettingsStateFormat::legacyTuningType })
        state.tree.removeChild (state.tree.getChildWithName (type), nullptr);
    state.tree.appendChild (saved, nullptr);
    writeHostedState (plugin, state);

    // A plug-in that keeps settings saves them again, unless they are the
    // defaults, which it saves as nothing; one that knows no settings drops them.
    const bool isDefault = settings == SoundSettings {};
    const auto kept = readHostedState (plugin).tree.getChildWithName (SettingsStateFormat::treeType);
    if (isDefault ? kept.isValid() : ! kept.isEquivalentTo (saved))
        return "the plug-in took no settings from its state: the tuning and playing options work with QEL SORVEK only";
    return {};
}
}

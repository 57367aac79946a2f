/*
 * Changes a hosted plug-in's settings or preset by editing its saved state, and lists the presets
 * that can be chosen. Both edits follow one path: read the host's state blob, unwrap the plug-in's
 * tree, change it, wrap it again and hand it back. The state is then read a second time, because
 * setting it returns no result and a plug-in may ignore what it does not know. A preset replaces
 * the whole tree while settings are laid over it, so a preset has to be applied before the
 * settings.
 */
#include "SettingsOptions.h"

#include "plugin/presets/PresetFiles.h"
#include "plugin/presets/PresetLibrary.h"
#include "plugin/presets/PresetState.h"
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

// The size is tested before loading, so an oversized file is not read into memory. On failure the
// name and text stay empty and the error is set; a file of nothing but white space counts as
// empty.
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

// An invalid tree is the sign of failure: callers must test it before changing or writing the
// state. It results when the host's XML, its IComponent element or the base64 text cannot be read,
// or when the bytes hold no tree.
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
    // The stream stops right after the tree, so its position marks where the framework's data
    // begins. With 1000 bytes and a tree of 700, the trailer is the last 300, kept byte for byte
    // for writing back.
    const auto used = (std::size_t) input.getPosition();
    state.trailer.append (static_cast<const char*> (bytes.getData()) + used, bytes.getSize() - used);
    return state;
}

// Reverses readHostedState, and needs a state whose tree was valid when read. That is what makes a
// null xml mean CLAP here, and what guarantees the IComponent element otherwise.
void writeHostedState (juce::AudioPluginInstance& plugin, HostedState& state)
{
    juce::MemoryBlock bytes;
    {
        // The inner scope ends the stream before the trailer is appended: its destructor trims the
        // block to the bytes written, and without that the trailer could land after unused space.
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
    // The old text must go first, or the new state would be added after the old one. The rest of
    // the host's XML is left as it was.
    component->deleteAllTextElements();
    component->addTextElement (bytes.toBase64Encoding());

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*state.xml, blob);
    plugin.setStateInformation (blob.getData(), (int) blob.getSize());
}
}

// An optional holding 0 still counts as a request; absence is what matters, not the value. The two
// flags count when true.
bool SettingsRequest::isEmpty() const noexcept
{
    return ! bendRange && scale == juce::File() && mapping == juce::File() && ! referencePitch && ! voices && ! damping
           && ! velocityCurve && ! fixedVelocity && ! mpe && ! bellInTune;
}

// Works on a local copy of the settings until every check has passed, so an unreadable file or a
// refused tuning returns before the plug-in's state is written.
juce::String applySettings (juce::AudioPluginInstance& plugin, const SettingsRequest& request)
{
    if (request.isEmpty())
        return {};

    auto state = readHostedState (plugin);
    if (! state.tree.isValid())
        return "the plug-in's state is not one sorvek-render can add settings to: the tuning and playing options work "
               "with QEL SORVEK only";

    // The settings the plug-in would take from its editor, checked the same way,
    // over those it has.
    auto settings = SoundSettings::fromValueTree (state.tree.getChildWithName (SettingsStateFormat::treeType));
    settings.bendRange = request.bendRange.value_or (settings.bendRange);
    settings.referencePitch = request.referencePitch.value_or (settings.referencePitch);
    settings.voices = request.voices.value_or (settings.voices);
    settings.damping = request.damping.value_or (settings.damping);
    settings.velocityCurve = request.velocityCurve.value_or (settings.velocityCurve);
    settings.fixedVelocity = request.fixedVelocity.value_or (settings.fixedVelocity);
    // These flags can switch a feature on but not off: false means the option was not given, so a
    // preset's own choice stands.
    settings.mpe = settings.mpe || request.mpe;
    settings.bellInTune = settings.bellInTune || request.bellInTune;
    // Without a file it returns no error and leaves the name and text alone, so a preset's scale
    // survives when just a mapping is given.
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
    // The scale and mapping are checked together with the other settings, after merging, since a
    // requested file may have to work with one the plug-in already had.
    if (const auto keys = settings.keys (request.scale.getFileName(), request.mapping.getFileName());
        std::holds_alternative<juce::String> (keys))
        return std::get<juce::String> (keys);

    const auto saved = settings.toValueTree();
    // Settings under either tree type are removed, so the state does not carry old ones beside the
    // new. Removing a child that is not there does nothing.
    for (const auto* type : { SettingsStateFormat::treeType, SettingsStateFormat::legacyTuningType })
        state.tree.removeChild (state.tree.getChildWithName (type), nullptr);
    state.tree.appendChild (saved, nullptr);
    writeHostedState (plugin, state);

    // A plug-in that keeps settings saves them again, unless they are the
    // defaults, which it saves as nothing; one that knows no settings drops them.
    const bool isDefault = settings == SoundSettings {};
    const auto kept =
        SoundSettings::fromValueTree (readHostedState (plugin).tree.getChildWithName (SettingsStateFormat::treeType));
    // Default settings must read back as the defaults; other settings must read back with the same
    // sound.
    if (isDefault ? kept != SoundSettings {} : ! kept.sameSound (settings))
        return "the plug-in took no settings from its state: the tuning and playing options work with QEL SORVEK only";
    return {};
}

// A file at the given path wins over a preset of the same name. The tree is replaced as a whole,
// so settings applied earlier are lost, while the framework's trailing data is kept.
juce::String applyPreset (juce::AudioPluginInstance& plugin, const juce::String& preset, const juce::File& workingDirectory)
{
    auto file = workingDirectory.getChildFile (preset);
    if (! file.existsAsFile())
    {
        const auto entry = PresetLibrary::find (preset);
        if (! entry)
            return "unknown preset '" + preset + "' (--list-presets lists them)";
        file = entry->file;
    }

    auto read = PresetFiles::read (file);
    if (const auto* problem = std::get_if<juce::String> (&read))
        return *problem;
    const auto& sound = std::get<PresetSound> (read);

    auto state = readHostedState (plugin);
    if (! state.tree.isValid())
        return "the plug-in's state is not one sorvek-render can give a preset to: presets work with QEL SORVEK only";
    state.tree = PresetState::toState (sound, file.getFullPathName());
    writeHostedState (plugin, state);

    const auto kept =
        SoundSettings::fromValueTree (readHostedState (plugin).tree.getChildWithName (SettingsStateFormat::treeType));
    // The name is compared as well as the sound, since the plug-in's earlier settings could happen
    // to sound the same as the preset's.
    if (kept.presetName != sound.name || ! kept.sameSound (sound.settings))
        return "the plug-in did not take the preset from its state: presets work with QEL SORVEK only";
    return {};
}

juce::String presetList()
{
    juce::String list;
    juce::String heading;
    for (const auto& entry : PresetLibrary::all())
    {
        const auto next =
            entry.isUser ? "My presets" + (entry.category.isEmpty() ? juce::String() : ": " + entry.category) : entry.category;
        // A heading is printed when it differs from the previous entry's, so entries of one
        // category must be adjacent to share it. The test for an empty list lets a first entry
        // without a category still get "Library", as its heading equals the initial empty one.
        if (next != heading || list.isEmpty())
            list << (list.isEmpty() ? "" : "\n") << (next.isEmpty() ? juce::String ("Library") : next) << "\n";
        heading = next;
        list << "  " << entry.name;
        // Each preset file is read for its description. One that fails stays in the list with its
        // problem beside it, so a bad file does not hide the others.
        const auto read = PresetFiles::read (entry.file);
        if (const auto* sound = std::get_if<PresetSound> (&read); sound != nullptr && sound->description.isNotEmpty())
            list << " - " << sound->description;
        else if (const auto* problem = std::get_if<juce::String> (&read))
            list << " (unreadable: " << *problem << ")";
        list << "\n";
    }
    return list;
}
}

/*
 * Gives a hosted VST3 plug-in a tuning by editing its saved state. The scale and mapping files are
 * read, parsed and combined into key tunings first, so bad input is reported before the plug-in is
 * touched. The tuning is then written as a child of the plug-in's own tree, inside the host's XML,
 * and the state is read back to see whether the plug-in kept it. Errors travel as text, an empty
 * string meaning success.
 */
#include "TuningOptions.h"

#include "dsp/KeyTuning.h"
#include "plugin/TuningStateFormat.h"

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

// Checks the size before loading, against the limit of the format being read. Content is not
// judged here; that is left to the parser.
FileText readTuningFile (const juce::File& file, std::size_t maximumBytes)
{
    if (! file.existsAsFile())
        return { {}, {}, "cannot read " + file.getFullPathName() };
    if (file.getSize() > (juce::int64) maximumBytes)
        return { {}, {}, file.getFileName() + ": the file is larger than a tuning file can be (64 KB)" };
    return { file.getFileNameWithoutExtension(), file.loadFileAsString(), {} };
}

// Turns a parser's result into one line that names the file, or an empty string when parsing
// succeeded. Callers must check it before std::get, which throws if the variant holds the message.
template <typename Parsed>
juce::String problemWith (const std::variant<Parsed, std::string>& parsed, const juce::File& file)
{
    if (const auto* message = std::get_if<std::string> (&parsed))
        return file.getFileName() + ": " + juce::String (*message);
    return {};
}

// The plug-in's own state inside what the VST3 host keeps of it: the component's
// state, where the plug-in's tree comes first and the framework's data follows.
struct HostedState
{
    std::unique_ptr<juce::XmlElement> xml;
    juce::ValueTree tree;
    juce::MemoryBlock trailer;
};

// Leaves the tree invalid when the XML, the IComponent element or its base64 text cannot be read.
// Callers test the tree, not the xml pointer, before going on.
HostedState readHostedState (juce::AudioPluginInstance& plugin)
{
    HostedState state;
    juce::MemoryBlock blob;
    plugin.getStateInformation (blob);
    state.xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    auto* component = state.xml != nullptr ? state.xml->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return state;

    juce::MemoryBlock bytes;
    if (! bytes.fromBase64Encoding (component->getAllSubText()))
        return state;

    juce::MemoryInputStream input (bytes, false);
    state.tree = juce::ValueTree::readFromStream (input);
    // The read position after the tree is the tree's size in bytes; what follows belongs to the
    // framework and is carried over unchanged.
    const auto used = (std::size_t) input.getPosition();
    state.trailer.append (static_cast<const char*> (bytes.getData()) + used, bytes.getSize() - used);
    return state;
}

// Needs a state that readHostedState filled with a valid tree, since xml and its IComponent
// element are used without a null check.
void writeHostedState (juce::AudioPluginInstance& plugin, HostedState& state)
{
    juce::MemoryBlock bytes;
    {
        // Closing this scope destroys the stream, which trims the block to its written size, so
        // the trailer follows the tree directly.
        juce::MemoryOutputStream output (bytes, false);
        state.tree.writeToStream (output);
    }
    bytes.append (state.trailer.getData(), state.trailer.getSize());

    auto* component = state.xml->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (bytes.toBase64Encoding());

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*state.xml, blob);
    plugin.setStateInformation (blob.getData(), (int) blob.getSize());
}
}

// A bend range of 0 that was asked for is still a request, because the optional holds a value.
bool TuningRequest::isEmpty() const noexcept
{
    return ! bendRange && scale == juce::File() && mapping == juce::File() && ! referencePitch;
}

juce::String applyTuning (juce::AudioPluginInstance& plugin, const TuningRequest& request)
{
    if (request.isEmpty())
        return {};

    // The texts outlive parsing because the state stores the files' text, not the parsed form. The
    // optionals keep the parsed objects alive for the pointers passed to KeyTuning::make.
    FileText scale, mapping;
    std::optional<qel::ScalaScale> parsedScale;
    std::optional<qel::KeyboardMapping> parsedMapping;
    if (request.scale != juce::File())
    {
        scale = readTuningFile (request.scale, qel::ScalaScale::maximumBytes);
        if (scale.error.isNotEmpty())
            return scale.error;
        auto parsed = qel::ScalaScale::parse (scale.text.toStdString());
        if (auto problem = problemWith (parsed, request.scale); problem.isNotEmpty())
            return problem;
        parsedScale = std::get<qel::ScalaScale> (std::move (parsed));
    }
    if (request.mapping != juce::File())
    {
        mapping = readTuningFile (request.mapping, qel::KeyboardMapping::maximumBytes);
        if (mapping.error.isNotEmpty())
            return mapping.error;
        auto parsed = qel::KeyboardMapping::parse (mapping.text.toStdString());
        if (auto problem = problemWith (parsed, request.mapping); problem.isNotEmpty())
            return problem;
        parsedMapping = std::get<qel::KeyboardMapping> (std::move (parsed));
    }

    const double referencePitch = request.referencePitch.value_or (qel::KeyTuning::standardPitch);
    // Files that parse on their own can still fail together, so the combination is tried before
    // any state is written. A null pointer stands for a file that was not given.
    const auto keys =
        qel::KeyTuning::make (parsedScale ? &*parsedScale : nullptr, parsedMapping ? &*parsedMapping : nullptr, referencePitch);
    if (const auto* message = std::get_if<std::string> (&keys))
        return (request.mapping != juce::File() ? request.mapping.getFileName() + ": " : juce::String())
               + juce::String (*message);

    auto state = readHostedState (plugin);
    if (! state.tree.isValid())
        return "the plug-in's state is not one sorvek-render can add a tuning to: the tuning options work with QEL SORVEK "
               "only";

    // The new child replaces the old tuning whole and is not merged with it: a request with just a
    // scale writes bend range 0, the standard pitch and an empty mapping, whatever the plug-in had
    // before.
    juce::ValueTree tuning (TuningStateFormat::treeType);
    tuning.setProperty (TuningStateFormat::bendRange, request.bendRange.value_or (0), nullptr);
    tuning.setProperty (TuningStateFormat::referencePitch, referencePitch, nullptr);
    tuning.setProperty (TuningStateFormat::scaleName, scale.name, nullptr);
    tuning.setProperty (TuningStateFormat::scale, scale.text, nullptr);
    tuning.setProperty (TuningStateFormat::mappingName, mapping.name, nullptr);
    tuning.setProperty (TuningStateFormat::mapping, mapping.text, nullptr);
    // The old tuning is removed first so that a lookup by type finds the new one; if there is
    // none, the removal does nothing.
    state.tree.removeChild (state.tree.getChildWithName (TuningStateFormat::treeType), nullptr);
    state.tree.appendChild (tuning, nullptr);
    writeHostedState (plugin, state);

    // A plug-in that keeps a tuning saves it again, unless it is the default one,
    // which it saves as nothing; one that knows no tunings drops it.
    const bool isDefault = request.bendRange.value_or (0) == 0 && referencePitch == qel::KeyTuning::standardPitch && ! parsedScale
                           && ! parsedMapping;
    const auto kept = readHostedState (plugin).tree.getChildWithName (TuningStateFormat::treeType);
    // A bend range of 12 alone is not the default, so an equal tree must come back. Asking for
    // bend range 0 alone is the default, so no tuning tree may remain.
    if (isDefault ? kept.isValid() : ! kept.isEquivalentTo (tuning))
        return "the plug-in took no tuning from its state: the tuning options work with QEL SORVEK only";
    return {};
}
}

// Writes the preset library into the built LV2 bundle, beside the factory
// programs that the framework's wrapper describes: presets.ttl holds each
// preset's port values and state, and manifest.ttl names them, so that every
// LV2 host offers them in its own preset menu.
//
//   qel-lv2-presets BUNDLE LIBRARY-FOLDER SHIPPED-LIST
#include "plugin/presets/PresetFiles.h"
#include "plugin/presets/PresetState.h"

#include <iostream>

namespace
{
constexpr const char* pluginUri = "urn:qel-audio:sorvek";
constexpr const char* stateKey = "urn:qel-audio:sorvek:StateString"; // the wrapper's own
constexpr const char* manifestMark = "# The preset library (qel-lv2-presets)";

// Letters and digits, the rest as single dashes: a stable part of a URI.
juce::String slug (const juce::String& text)
{
    juce::String result;
    for (auto c : text.toLowerCase())
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
            result += juce::String::charToString (c);
        else if (result.isNotEmpty() && ! result.endsWithChar ('-'))
            result += "-";
    return result.trimCharactersAtEnd ("-");
}

juce::String turtleString (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

// A parameter's value as its control port shows it: a choice by index, volume
// in decibels, the others in per cent.
juce::String portValue (std::size_t index, float plain)
{
    const juce::String id (Params::ranges[index].id);
    if (id == Params::ID::material || id == Params::ID::volume)
        return juce::String (plain);
    return juce::String (plain * 100.0f);
}

int fail (const juce::String& message)
{
    std::cerr << "qel-lv2-presets: " << message << std::endl;
    return 1;
}
}

int main (int argc, char** argv)
{
    if (argc != 4)
        return fail ("usage: qel-lv2-presets BUNDLE LIBRARY-FOLDER SHIPPED-LIST");
    const juce::File bundle (juce::String::fromUTF8 (argv[1])), library (juce::String::fromUTF8 (argv[2])),
        shipped (juce::String::fromUTF8 (argv[3]));

    juce::StringArray lines;
    lines.addLines (shipped.loadFileAsString());
    lines.removeEmptyStrings();

    juce::String presets, manifest, banks;
    presets << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
               "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";
    manifest << "\n" << manifestMark << "\n";
    juce::StringArray categories;

    for (const auto& line : lines)
    {
        const auto file = library.getChildFile (line.trim());
        const auto read = PresetFiles::read (file);
        if (const auto* problem = std::get_if<juce::String> (&read))
            return fail (*problem);
        const auto& sound = std::get<PresetSound> (read);
        const auto category = file.getParentDirectory().getRelativePathFrom (library);
        const auto uri = juce::String (pluginUri) + ":preset:" + slug (category) + ":" + slug (sound.name);
        const auto bank = juce::String (pluginUri) + ":bank:" + slug (category);
        if (! categories.contains (category))
        {
            categories.add (category);
            banks << "<" << bank << ">\n\ta pset:Bank ;\n\trdfs:label " << turtleString (category) << " .\n\n";
        }

        presets << "<" << uri << ">\n"
                << "\ta pset:Preset ;\n"
                << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                << "\trdfs:label " << turtleString (sound.name) << " ;\n"
                << "\trdfs:comment " << turtleString (sound.description) << " ;\n"
                << "\tpset:bank <" << bank << "> ;\n"
                << "\tlv2:port ";
        for (std::size_t i = 0; i < Params::count; ++i)
            presets << (i == 0 ? "" : " , ") << "[ lv2:symbol \"" << Params::ranges[i].id << "\" ; pset:value "
                    << portValue (i, sound.values[i]) << " ]";
        presets << " ;\n\tstate:state [ <" << stateKey << "> "
                << turtleString (PresetState::toBlob (sound, {}).toBase64Encoding()) << " ] .\n\n";

        manifest << "<" << uri << ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" << pluginUri
                 << "> ;\n\trdfs:seeAlso <presets.ttl> .\n\n";
    }

    // The key the presets' states use, which the wrapper reads.
    presets << "<" << stateKey << ">\n\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
            << "\trdfs:label \"State\" ;\n\trdfs:range <http://lv2plug.in/ns/ext/atom#String> .\n\n";
    if (! bundle.getChildFile ("presets.ttl").replaceWithText (presets + banks, false, false, "\n"))
        return fail ("cannot write " + bundle.getChildFile ("presets.ttl").getFullPathName());

    // Once, after what the wrapper wrote, however often the bundle is built.
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");
    const auto written = manifestFile.loadFileAsString();
    if (written.isEmpty())
        return fail ("cannot read " + manifestFile.getFullPathName());
    const auto own = written.contains (manifestMark)
                         ? written.upToFirstOccurrenceOf ("\n" + juce::String (manifestMark), false, false)
                         : written;
    if (! manifestFile.replaceWithText (own.trimEnd() + "\n" + manifest, false, false, "\n"))
        return fail ("cannot write " + manifestFile.getFullPathName());
    return 0;
}

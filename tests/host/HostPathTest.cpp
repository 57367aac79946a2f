#include "host/PluginHost.h"
#include "BuildPaths.h"

#include <gtest/gtest.h>

namespace
{
juce::File builtBundle() { return juce::File (qel::test::builtVst3Bundle); }

std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double rate = 48000.0, int block = 512)
{
    auto loaded = qel::host::loadVst3Instrument (builtBundle(), rate, block);
    EXPECT_NE (loaded.instance, nullptr) << loaded.error;
    return std::move (loaded.instance);
}

float renderNotePeak (juce::AudioPluginInstance& plugin, int numBlocks)
{
    plugin.prepareToPlay (48000.0, 512);
    float peak = 0.0f;
    for (int b = 0; b < numBlocks; ++b)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        plugin.processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 512));
    }
    plugin.releaseResources();
    return peak;
}
}

TEST (HostPath, BundleLoadsAsAnInstrumentWithItsIdentity)
{
    const auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "QEL SORVEK");
    EXPECT_EQ (description.manufacturerName, "QEL Audio");
    EXPECT_EQ (description.version, "0.1.0");
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST (HostPath, FactoryListsTheThreeClassesUnderTheirFixedIds)
{
    // The module description is written from the factory itself when the bundle is built.
    const auto info = builtBundle().getChildFile ("Contents/Resources/moduleinfo.json").loadFileAsString();
    ASSERT_TRUE (info.isNotEmpty());

    struct Class { const char* cid; const char* category; };
    const Class classes[] = {
        { "ABCDEF019182FAEB51656C7651737631", "Audio Module Class" },
        { "ABCDEF011234ABCD51656C7651737631", "Component Controller Class" },
        { "ABCDEF01C0DEF00D51656C7651737631", "Plugin Compatibility Class" },
    };
    for (const auto& c : classes)
    {
        const auto entry = info.fromFirstOccurrenceOf (juce::String ("\"CID\": \"") + c.cid + "\"", false, false);
        ASSERT_TRUE (entry.isNotEmpty()) << c.cid;
        EXPECT_EQ (entry.fromFirstOccurrenceOf ("\"Category\": \"", false, false).upToFirstOccurrenceOf ("\"", false, false),
                   c.category);
    }
    EXPECT_TRUE (info.contains ("\"Vendor\": \"QEL Audio\""));
    EXPECT_TRUE (info.contains ("\"Instrument\",\n        \"Synth\""));
}

TEST (HostPath, HostSeesTheEightParametersThenOnlyTheFrameworksOwn)
{
    const auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto& parameters = plugin->getParameters();
    const juce::StringArray expected { "Material", "Decay", "Brightness", "Strike", "Inharmonic", "Space", "Drive", "Volume" };
    ASSERT_GE (parameters.size(), 9);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (parameters[i]->getName (100), expected[i]) << i;

    juce::StringArray framework;
    for (int i = expected.size(); i < parameters.size(); ++i)
        framework.add (parameters[i]->getName (100));
    EXPECT_TRUE (framework.contains ("Bypass")) << framework.joinIntoString (", ");
    for (const auto& name : framework)
        EXPECT_TRUE (name == "Bypass" || name == "Program") << name;

    // Host-side identifiers are the hashes of the plug-in's own identifiers.
    for (const auto* id : { "material", "decay", "volume" })
        EXPECT_NE (qel::host::findParameter (*plugin, id), nullptr) << id;

    auto* volume = qel::host::findParameter (*plugin, "volume");
    ASSERT_NE (volume, nullptr);
    EXPECT_EQ (volume->getCurrentValueAsText(), "-8.0 dB");
    EXPECT_EQ (volume->getText (0.0f, 100), "-60.0 dB");
}

TEST (HostPath, AMidiNoteSounds)
{
    const auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_GT (renderNotePeak (*plugin, 20), 0.05f);
}

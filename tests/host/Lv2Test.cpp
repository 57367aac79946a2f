/*
 * Loads the built LV2 bundle through the project's host loaders and compares it with the VST3
 * build and with expected lists. One test reads its identity, parameters and program names, one
 * plays the same notes through both formats and compares the floats, and one carries saved state
 * from one LV2 instance to another. The last two keep a fixed order: prepare, set parameters, run
 * blocks so that the changes arrive, and only then listen, save or read back.
 */
#include "BuildPaths.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// A failed load is reported here with the loader's error text, but the null still goes back to the
// caller: ASSERT cannot be used in a function that returns a value, so the tests assert on the
// pointer themselves.
std::unique_ptr<juce::AudioPluginInstance> load (bool lv2)
{
    auto loaded = lv2 ? qel::host::loadLv2Instrument (juce::File (qel::test::builtLv2Bundle), rate, block)
                      : qel::host::loadVst3Instrument (juce::File (qel::test::builtVst3Bundle), rate, block);
    EXPECT_NE (loaded.instance, nullptr) << loaded.error;
    // A member of a local is not moved implicitly on return, and a unique_ptr cannot be copied.
    return std::move (loaded.instance);
}

// Compares the whole name, case included, and returns null when nothing matches; the first test
// turns that null into a failure naming the parameter.
juce::AudioProcessorParameter* byName (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

// A few seconds of notes with every parameter moved off its default. LV2 hosts
// set plain values, which they spread linearly over the range, so the skewed
// volume is set by its plain value, in decibels.
std::vector<float> play (juce::AudioPluginInstance& plugin)
{
    // Prepared first: the framework's LV2 hosting makes the plug-in anew when it
    // prepares, and sets what its ports held before.
    plugin.setPlayConfigDetails (0, 2, rate, block);
    plugin.prepareToPlay (rate, block);

    // These are normalised values from 0 to 1. Material has four choices, so 2/3 lands on the
    // third of 0, 1/3, 2/3 and 1.
    const std::pair<const char*, float> settings[] = {
        { "Material", 2.0f / 3.0f }, { "Decay", 0.81f }, { "Brightness", 0.33f }, { "Strike", 0.77f },
        { "Inharmonic", 0.12f },     { "Space", 0.6f },  { "Drive", 0.4f },
    };
    for (const auto& [name, value] : settings)
        byName (plugin, name)->setValueNotifyingHost (value);
    auto* volume = byName (plugin, "Volume");
    volume->setValueNotifyingHost (volume->getValueForText ("-13.5"));

    // LV2 delivers parameter changes with the next run: let both settle in silence first.
    for (int b = 0; b < 4; ++b)
    {
        juce::AudioBuffer<float> silence (2, block);
        silence.clear();
        juce::MidiBuffer none;
        plugin.processBlock (silence, none);
    }

    std::vector<float> out;
    // 300 blocks of 512 make 3.2 s. A note starts in blocks 1, 21, 41 and so on, 15 in all, with
    // no note-offs. Block 21 gives key 40 + 21 = 61 at offset 777 % 512 = 265, so starts fall
    // inside blocks and not just on their edges.
    for (int b = 0; b < 300; ++b)
    {
        juce::AudioBuffer<float> buffer (2, block);
        buffer.clear();
        juce::MidiBuffer midi;
        if (b % 20 == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + b % 37, 0.9f), (b * 37) % block);
        plugin.processBlock (buffer, midi);
        // Channels are appended block by block, not interleaved: index 1600 is block 1, right
        // channel, sample 64. Use this to read the index in a comparison failure.
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + block);
    }
    plugin.releaseResources();
    return out;
}
}

TEST (Lv2, BundleLoadsWithTheSameIdentityAndParameters)
{
    const auto plugin = load (true);
    ASSERT_NE (plugin, nullptr);

    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.pluginFormatName, "LV2");
    EXPECT_EQ (description.fileOrIdentifier, "urn:qel-audio:sorvek");
    EXPECT_EQ (description.name, "QEL SORVEK");
    EXPECT_EQ (description.manufacturerName, "QEL Audio");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_TRUE (plugin->acceptsMidi());

    const juce::StringArray expected { "Material", "Decay", "Brightness", "Strike", "Inharmonic", "Space", "Drive", "Volume" };
    for (const auto& name : expected)
        EXPECT_NE (byName (*plugin, name), nullptr) << name;
    EXPECT_NEAR (byName (*plugin, "Volume")->getCurrentValueAsText().getFloatValue(), -8.0f, 1.0e-4f);

    // LV2 presets carry no order; the eight programs and the library are there by name.
    juce::StringArray programs;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        programs.add (plugin->getProgramName (i));
    juce::StringArray expectedPrograms { "Church Bell", "Marimba", "Wine Glass", "Hand Drum",
                                         "Glass Pad",   "Gamelan", "Music Box",  "Deep Gong" };
    juce::StringArray library;
    // A line such as "Gamelan/Gong Ageng.sorvekpreset" is cut down to "Gong Ageng" below. Blank
    // lines are dropped first, or they would become expected programs without a name.
    library.addLines (juce::File (qel::test::presetsFolder).getChildFile ("shipped.txt").loadFileAsString());
    library.removeEmptyStrings();
    for (const auto& path : library)
        expectedPrograms.add (path.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false));
    // Sorting both sides takes order out of the comparison, while a missing, extra or doubled name
    // still fails it.
    programs.sort (false);
    expectedPrograms.sort (false);
    EXPECT_EQ (programs, expectedPrograms);
}

TEST (Lv2, RendersTheSameAsTheVst3ForTheSameNotesAndSettings)
{
    const auto lv2 = load (true);
    const auto vst3 = load (false);
    ASSERT_TRUE (lv2 != nullptr && vst3 != nullptr);

    const auto fromLv2 = play (*lv2);
    const auto fromVst3 = play (*vst3);
    ASSERT_EQ (fromLv2.size(), fromVst3.size());
    // Two silent renders would also be equal, so the peak has to show that something sounded.
    EXPECT_GT (*std::max_element (fromVst3.begin(), fromVst3.end()), 0.05f);

    for (size_t i = 0; i < fromLv2.size(); ++i)
        ASSERT_EQ (fromLv2[i], fromVst3[i]) << "sample " << i;
}

TEST (Lv2, StateRestoresIntoAnotherInstance)
{
    const auto source = load (true);
    const auto target = load (true);
    ASSERT_TRUE (source != nullptr && target != nullptr);

    const auto runOneBlock = [] (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer none;
        plugin.processBlock (buffer, none);
    };
    for (auto* plugin : { source.get(), target.get() })
    {
        plugin->setPlayConfigDetails (0, 2, rate, block);
        plugin->prepareToPlay (rate, block);
    }

    // LV2 parameter changes reach the plug-in with its next run.
    const std::pair<const char*, float> settings[] = {
        { "Material", 1.0f }, { "Decay", 0.21f }, { "Space", 0.9f }, { "Volume", 0.25f }
    };
    for (const auto& [name, value] : settings)
        byName (*source, name)->setValueNotifyingHost (value);
    // Without this run the state would be saved before the new values had reached the plug-in.
    runOneBlock (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    target->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*target);

    for (const auto& [name, value] : settings)
        EXPECT_NEAR (byName (*target, name)->getValue(), value, 1.0e-5f) << name;
}

/*
 * Checks the built VST3 as a host meets it: identity, module description, parameters, sound,
 * programs and saved state, all without opening an editor. The tests that need the plug-in itself
 * load instances of their own rather than sharing one. Rendering keeps the host's order:
 * prepareToPlay, a run of 512-frame processBlock calls, then releaseResources.
 */
#include "BuildPaths.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

namespace
{
juce::File builtBundle()
{
    return juce::File (qel::test::builtVst3Bundle);
}

// Returns null after recording a failure when the bundle does not load. EXPECT is used because
// ASSERT cannot leave a function that returns a value, so callers check the pointer before using
// it.
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double rate = 48000.0, int block = 512)
{
    auto loaded = qel::host::loadVst3Instrument (builtBundle(), rate, block);
    EXPECT_NE (loaded.instance, nullptr) << loaded.error;
    return std::move (loaded.instance);
}

// Plays one note at full velocity, never released, and returns the largest absolute sample over
// both channels. Twenty blocks are 10240 frames, about 0.21 s at 48 kHz.
float renderNotePeak (juce::AudioPluginInstance& plugin, int numBlocks)
{
    plugin.prepareToPlay (48000.0, 512);
    float peak = 0.0f;
    for (int b = 0; b < numBlocks; ++b)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        // A new AudioBuffer's samples are not initialised, so it is cleared before the plug-in
        // sees it.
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

    struct Class
    {
        const char* cid;
        const char* category;
    };
    const Class classes[] = {
        { "ABCDEF019182FAEB51656C7651737631", "Audio Module Class" },
        { "ABCDEF011234ABCD51656C7651737631", "Component Controller Class" },
        { "ABCDEF01C0DEF00D51656C7651737631", "Plugin Compatibility Class" },
    };
    for (const auto& c : classes)
    {
        // A plain text search, not a JSON parse: `entry` is everything after this class's
        // identifier, so the first category found in it is this class's own as long as the
        // category is written after the identifier. The spacing inside the quotes has to match the
        // file exactly.
        const auto entry = info.fromFirstOccurrenceOf (juce::String ("\"CID\": \"") + c.cid + "\"", false, false);
        ASSERT_TRUE (entry.isNotEmpty()) << c.cid;
        EXPECT_EQ (entry.fromFirstOccurrenceOf ("\"Category\": \"", false, false).upToFirstOccurrenceOf ("\"", false, false),
                   c.category);
    }
    EXPECT_TRUE (info.contains ("\"Vendor\": \"QEL Audio\""));
    // This also pins the layout: the two subcategories must stand on consecutive lines with eight
    // spaces of indentation.
    EXPECT_TRUE (info.contains ("\"Instrument\",\n        \"Synth\""));
}

TEST (HostPath, HostSeesTheEightParametersThenOnlyTheFrameworksOwnAndTheWheels)
{
    const auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto& parameters = plugin->getParameters();
    const juce::StringArray expected { "Material", "Decay", "Brightness", "Strike", "Inharmonic", "Space", "Drive", "Volume" };
    // The eight named parameters and at least one more; stopping here keeps the indexing below
    // within the array.
    ASSERT_GE (parameters.size(), 9);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (parameters[i]->getName (100), expected[i]) << i;

    // Besides them the bypass, the program list, and hidden stand-ins per channel
    // through which a VST3 host sends the pitch wheel and the controllers the
    // voices answer, which no automation lane offers.
    juce::StringArray framework, wheels, controllers;
    for (int i = expected.size(); i < parameters.size(); ++i)
    {
        const auto name = parameters[i]->getName (100);
        if (name.startsWith ("Pitch Bend "))
        {
            wheels.add (name);
            EXPECT_FALSE (parameters[i]->isAutomatable()) << name;
            // Half of the normalised range is the wheel at rest, so an untouched instance is not
            // detuned.
            EXPECT_EQ (parameters[i]->getValue(), 0.5f) << name;
        }
        else if (name.startsWith ("MIDI CC "))
        {
            controllers.add (name);
            EXPECT_FALSE (parameters[i]->isAutomatable()) << name;
        }
        else
            framework.add (name);
    }
    // Pressure, the pedal, slide and the six registered-parameter controllers.
    EXPECT_EQ (controllers.size(), 16 * 9) << controllers.joinIntoString (", ");
    // The names read channel, then controller: 64 is the sustain pedal, and 128, just past MIDI's
    // 0 to 127, is the number VST3 gives channel pressure. The first and last channels stand for
    // the range.
    EXPECT_TRUE (controllers.contains ("MIDI CC 1|64") && controllers.contains ("MIDI CC 16|128"));
    EXPECT_TRUE (framework.contains ("Bypass")) << framework.joinIntoString (", ");
    for (const auto& name : framework)
        EXPECT_TRUE (name == "Bypass" || name == "Program") << name;
    EXPECT_EQ (wheels.size(), 16) << wheels.joinIntoString (", ");
    EXPECT_TRUE (wheels.contains ("Pitch Bend 1") && wheels.contains ("Pitch Bend 16"));

    // Host-side identifiers are the hashes of the plug-in's own identifiers.
    for (const auto* id : { "material", "decay", "volume" })
        EXPECT_NE (qel::host::findParameter (*plugin, id), nullptr) << id;

    auto* volume = qel::host::findParameter (*plugin, "volume");
    ASSERT_NE (volume, nullptr);
    // The first text is the value a fresh instance starts with; the second asks how the bottom of
    // the range would read, without changing the parameter.
    EXPECT_EQ (volume->getCurrentValueAsText(), "-8.0 dB");
    EXPECT_EQ (volume->getText (0.0f, 100), "-60.0 dB");
}

TEST (HostPath, AMidiNoteSounds)
{
    const auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_GT (renderNotePeak (*plugin, 20), 0.05f);
}

TEST (HostPath, SpaceRingsOnAfterTheDryNoteHasDiedAndStaysBounded)
{
    // Renders about 2 s of one held note with the shortest decay and with volume and drive at
    // their maximum, so the same output serves both the tail check and the loudness bound. Returns
    // an empty vector if the plug-in does not load.
    const auto renderTail = [] (float spaceNormalised)
    {
        const auto plugin = loadBuiltPlugin();
        if (plugin == nullptr)
            return std::vector<float> {};

        qel::host::findParameter (*plugin, "space")->setValueNotifyingHost (spaceNormalised);
        qel::host::findParameter (*plugin, "decay")->setValueNotifyingHost (0.0f);
        qel::host::findParameter (*plugin, "volume")->setValueNotifyingHost (1.0f); // +6 dB
        qel::host::findParameter (*plugin, "drive")->setValueNotifyingHost (1.0f);
        plugin->prepareToPlay (48000.0, 512);

        std::vector<float> out;
        for (int b = 0; b < 188; ++b) // about 2 s
        {
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            // The note starts with the second block, 512 frames or about 11 ms in, so the times
            // measured below include that small offset.
            if (b == 1)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48, 1.0f), 0);
            plugin->processBlock (buffer, midi);
            // The channels are appended block by block, 512 left samples and then 512 right, not
            // interleaved sample by sample. Each second of sound thus takes 96000 floats.
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
            out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 512);
        }
        plugin->releaseResources();
        return out;
    };

    const auto peakBetween = [] (const std::vector<float>& x, double fromSeconds, double toSeconds)
    {
        float peak = 0.0f;
        // Times turn into indices at 96000 floats a second. Because of the block layout the edges
        // are only good to one block: 1.2 s gives 115200, which is 112.5 blocks of 1024 floats, so
        // the window opens on the right channel of block 112. The upper end is clamped to the
        // data.
        for (auto i = (size_t) (fromSeconds * 96000); i < std::min (x.size(), (size_t) (toSeconds * 96000)); ++i)
            peak = std::max (peak, std::abs (x[i]));
        return peak;
    };

    const auto dry = renderTail (0.0f);
    const auto wet = renderTail (1.0f);
    ASSERT_FALSE (dry.empty() || wet.empty());

    // Decay 0 rings about 0.6 s; after 1.2 s only the reverb is left.
    EXPECT_EQ (peakBetween (dry, 1.2, 2.0), 0.0f);
    // The dry render must be exactly silent in this window, while the wet one needs only a peak
    // above -80 dBFS.
    EXPECT_GT (peakBetween (wet, 1.2, 2.0), 1.0e-4f);

    // The drive's output never exceeds (1 + tanh 0.3) / tanh 1, times the +6 dB volume.
    const float bound = (1.0f + std::tanh (0.3f)) / std::tanh (1.0f) * juce::Decibels::decibelsToGain (6.0f);
    // The bound works out at about 1.696 x 1.995 = 3.38. ASSERT ends the test at the first bad
    // sample instead of reporting up to 192512 of them.
    for (const float sample : wet)
    {
        ASSERT_TRUE (std::isfinite (sample));
        ASSERT_LE (std::abs (sample), bound);
    }
}

TEST (HostPath, ProgramListSelectsFactoryPresets)
{
    const auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    ASSERT_EQ (plugin->getNumPrograms(), 8);
    EXPECT_EQ (plugin->getProgramName (0), "Church Bell");
    EXPECT_EQ (plugin->getProgramName (7), "Deep Gong");

    // Programs count from 0, so this is the fourth. The texts are read back from the host's
    // parameters, which shows that choosing a program moves them and not just the program number.
    plugin->setCurrentProgram (3);
    EXPECT_EQ (plugin->getCurrentProgram(), 3);
    EXPECT_EQ (qel::host::findParameter (*plugin, "material")->getCurrentValueAsText(), "Membrane");
    EXPECT_EQ (qel::host::findParameter (*plugin, "strike")->getCurrentValueAsText(), "60 %");
    EXPECT_EQ (qel::host::findParameter (*plugin, "volume")->getCurrentValueAsText(), "-8.0 dB");
}

TEST (HostPath, StateSavedFromOneInstanceRestoresAnother)
{
    const auto source = loadBuiltPlugin();
    const auto target = loadBuiltPlugin();
    ASSERT_TRUE (source != nullptr && target != nullptr);

    const char* const ids[] = { "material", "decay", "bright", "strike", "inharm", "space", "drive", "volume" };
    // Paired with `ids` by position. The values all differ, so two parameters swapped on the way
    // through the state would be likely to show.
    const float values[] = { 2.0f / 3.0f, 0.111f, 0.222f, 0.333f, 0.444f, 0.555f, 0.666f, 0.25f };
    for (size_t i = 0; i < std::size (ids); ++i)
        qel::host::findParameter (*source, ids[i])->setValueNotifyingHost (values[i]);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    target->setStateInformation (state.getData(), (int) state.getSize());

    // The comparison is of displayed texts, so it holds to the precision a user sees, not to the
    // last bit of the value.
    for (const auto* id : ids)
        EXPECT_EQ (qel::host::findParameter (*target, id)->getCurrentValueAsText(),
                   qel::host::findParameter (*source, id)->getCurrentValueAsText())
            << id;
    // The loop only compares the instances with each other; this ties one parameter to a fixed
    // text as well.
    EXPECT_EQ (qel::host::findParameter (*target, "material")->getCurrentValueAsText(), "Glass");
}

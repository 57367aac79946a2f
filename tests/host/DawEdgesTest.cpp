#include "BuildPaths.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>

// What a DAW meets at the edges, through the built VST3 bundle: panic, the tail
// it waits for, damaged automation and corrupt project files.
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
const char* const parameterIds[] = { "material", "decay", "bright", "strike", "inharm", "space", "drive", "volume" };

std::unique_ptr<juce::AudioPluginInstance> load (bool lv2 = false)
{
    auto loaded = lv2 ? qel::host::loadLv2Instrument (juce::File (qel::test::builtLv2Bundle), rate, block)
                      : qel::host::loadVst3Instrument (juce::File (qel::test::builtVst3Bundle), rate, block);
    EXPECT_NE (loaded.instance, nullptr) << loaded.error;
    if (loaded.instance != nullptr)
    {
        loaded.instance->setPlayConfigDetails (0, 2, rate, block);
        loaded.instance->prepareToPlay (rate, block);
    }
    return std::move (loaded.instance);
}

// By identifier where the format names parameters by it (VST3), else by name (LV2).
juce::AudioProcessorParameter& parameter (juce::AudioProcessor& plugin, const char* id)
{
    const std::map<juce::String, juce::String> names { { "material", "Material" }, { "decay", "Decay" },
                                                       { "bright", "Brightness" }, { "strike", "Strike" },
                                                       { "inharm", "Inharmonic" }, { "space", "Space" },
                                                       { "drive", "Drive" },       { "volume", "Volume" } };

    auto* found = qel::host::findParameter (plugin, id);
    for (auto* candidate : plugin.getParameters())
        if (found == nullptr && candidate->getName (100) == names.at (id))
            found = candidate;
    EXPECT_NE (found, nullptr) << id;
    return *found;
}

juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    plugin.processBlock (buffer, midi);
    return buffer;
}

// Every setting at its loudest and longest: decay, brightness, strike, Space and
// Drive at 100 %, volume +6 dB.
void setLongestRing (juce::AudioPluginInstance& plugin, float material)
{
    for (const auto* id : { "decay", "bright", "strike", "space", "drive", "volume" })
        parameter (plugin, id).setValueNotifyingHost (1.0f);
    parameter (plugin, "material").setValueNotifyingHost (material);
}
}

TEST (DawEdges, TheReportedTailOutlastsTheLongestRing)
{
    const auto probe = load();
    ASSERT_NE (probe, nullptr);
    const double tail = probe->getTailLengthSeconds();
    EXPECT_NEAR (tail, 34.659, 0.001);

    // Eight voices struck together on one low note add up in phase: the loudest,
    // longest ring. The output must be below -90 dBFS before the tail ends.
    const float floor = juce::Decibels::decibelsToGain (-90.0f);
    struct Case
    {
        const char* name;
        float material;
        int note;
    };
    for (const auto& c : { Case { "Bell", 0.0f, 24 }, Case { "Membrane", 1.0f, 36 }, Case { "Glass", 2.0f / 3.0f, 60 } })
    {
        const auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        setLongestRing (*plugin, c.material);
        play (*plugin); // the settings arrive with a block

        juce::MidiBuffer strike;
        for (int v = 0; v < 8; ++v)
            strike.addEvent (juce::MidiMessage::noteOn (1, c.note, 1.0f), 0);

        long lastLoud = -1;
        const auto blocks = (long) (tail * rate / block) + 200;
        for (long b = 0; b < blocks; ++b)
        {
            const auto out = play (*plugin, b == 0 ? strike : juce::MidiBuffer());
            for (int i = 0; i < block; ++i)
                if (std::abs (out.getSample (0, i)) > floor || std::abs (out.getSample (1, i)) > floor)
                    lastLoud = b * block + i;
        }

        const double lastLoudSeconds = (double) lastLoud / rate;
        std::cout << c.name << " note " << c.note << ": above -90 dBFS until " << lastLoudSeconds << " s" << std::endl;
        EXPECT_GT (lastLoudSeconds, 20.0) << c.name;
        EXPECT_LT (lastLoudSeconds, tail) << c.name;
    }
}

// VST3 carries no MIDI controllers to a plug-in that maps none to parameters, so a
// VST3 host's panic arrives as a stop of processing, which resets the plug-in;
// LV2 and the Standalone pass All Sound Off itself.
TEST (DawEdges, AllSoundOffAndResetSilenceAtOnce)
{
    for (const bool lv2 : { true, false })
    {
        SCOPED_TRACE (lv2 ? "LV2" : "VST3");
        const auto plugin = load (lv2);
        ASSERT_NE (plugin, nullptr);
        setLongestRing (*plugin, 0.0f);
        const auto ring = [&]
        {
            juce::MidiBuffer chord;
            for (const int note : { 48, 55, 64 })
                chord.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
            play (*plugin, chord);
            for (int b = 0; b < 8; ++b)
                play (*plugin);
        };

        if (lv2)
        {
            ring();
            juce::MidiBuffer panic;
            panic.addEvent (juce::MidiMessage::allSoundOff (9), 200);
            const auto cut = play (*plugin, panic);
            EXPECT_GT (cut.getMagnitude (0, 200), 0.01f);
            EXPECT_EQ (cut.getMagnitude (200, block - 200), 0.0f);
            EXPECT_EQ (play (*plugin).getMagnitude (0, block), 0.0f);
        }

        if (! lv2) // LV2 has no reset
        {
            ring();
            plugin->reset();
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ (play (*plugin).getMagnitude (0, block), 0.0f) << b;
        }
    }
}

TEST (DawEdges, NonFiniteAutomationKeepsTheLastFiniteValue)
{
    const auto render = [] (const char* id, std::optional<float> damaged)
    {
        const auto plugin = load();
        if (plugin == nullptr)
            return std::pair<std::vector<float>, juce::String> {};

        auto& target = parameter (*plugin, id);
        target.setValueNotifyingHost (0.7f);
        play (*plugin);
        // As an automation lane writes it: straight to the host's copy, unclamped.
        if (damaged)
            target.setValue (*damaged);

        std::vector<float> out;
        juce::MidiBuffer notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 3);
        notes.addEvent (juce::MidiMessage::noteOn (1, 67, 0.8f), 100);
        for (int b = 0; b < 40; ++b)
        {
            const auto buffer = play (*plugin, b == 0 ? notes : juce::MidiBuffer());
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
            out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + block);
        }

        // The text a host shows for its own copy of the value.
        return std::pair { out, target.getText (target.getValue(), 100) };
    };

    constexpr float infinity = std::numeric_limits<float>::infinity();
    for (const auto* id : parameterIds)
    {
        const auto intact = render (id, std::nullopt);
        ASSERT_GT (*std::max_element (intact.first.begin(), intact.first.end()), 0.01f) << id;

        for (const float damaged : { std::numeric_limits<float>::quiet_NaN(), infinity, -infinity })
        {
            const auto result = render (id, damaged);
            EXPECT_TRUE (result.first == intact.first) << id << " after " << damaged;
            EXPECT_EQ (result.second, intact.second) << id << " after " << damaged;
        }
    }
}

namespace
{
// The plug-in's part of a JUCE host's project: its component state, which ends
// with the framework's trailer (a zero, a small tree, the tree's size, an identifier).
juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock project;
    plugin.getStateInformation (project);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (project.getData(), (int) project.getSize());
    juce::MemoryBlock state;
    if (xml != nullptr && xml->getChildByName ("IComponent") != nullptr)
        state.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    return state;
}

void restoreComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
    juce::MemoryBlock project;
    juce::AudioProcessor::copyXmlToBinary (xml, project);
    plugin.setStateInformation (project.getData(), (int) project.getSize());
}
}

TEST (DawEdges, ProjectStatesLoadAsSavedAndCorruptTrailersAreIgnored)
{
    const auto source = load();
    ASSERT_NE (source, nullptr);
    parameter (*source, "material").setValueNotifyingHost (1.0f);
    parameter (*source, "decay").setValueNotifyingHost (0.25f);
    parameter (*source, "volume").setValueNotifyingHost (0.75f);
    auto* bypass = source->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);

    const auto saved = componentState (*source);
    ASSERT_GT (saved.getSize(), 31u);
    const juce::String identifier ("JUCEPrivateData");
    ASSERT_EQ (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + saved.getSize() - 15, 15), identifier);

    const auto texts = [] (juce::AudioPluginInstance& plugin)
    {
        juce::StringArray all;
        for (const auto* id : parameterIds)
            all.add (parameter (plugin, id).getCurrentValueAsText());
        return all;
    };

    // As saved: every parameter and the bypass come back.
    {
        const auto target = load();
        ASSERT_NE (target, nullptr);
        restoreComponentState (*target, saved);
        EXPECT_EQ (texts (*target), texts (*source));
        EXPECT_EQ (target->getBypassParameter()->getValue(), 1.0f);
    }

    // The trailer's size field, damaged: the trailer is ignored (the bypass stays
    // off) and the parameters, which precede it, still load.
    const auto sizeField = saved.getSize() - 15 - 8;
    for (const std::uint64_t damagedSize : { std::uint64_t { 1 } << 40, std::uint64_t (saved.getSize()),
                                             std::uint64_t (saved.getSize() - 23), ~std::uint64_t { 0 } })
    {
        auto damaged = saved;
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (damagedSize);
        damaged.copyFrom (&littleEndian, (int) sizeField, sizeof (littleEndian));

        const auto target = load();
        ASSERT_NE (target, nullptr);
        restoreComponentState (*target, damaged);
        EXPECT_EQ (texts (*target), texts (*source)) << damagedSize;
        EXPECT_EQ (target->getBypassParameter()->getValue(), 0.0f) << damagedSize;
    }
}

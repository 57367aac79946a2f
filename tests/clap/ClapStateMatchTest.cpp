#include "BuildPaths.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

// A sound saved in one format loads in the other: the CLAP's state is the bytes
// of the VST3's component state.
namespace
{
constexpr double rate = 48000.0;

// The component's state inside what the framework's VST3 host keeps.
juce::MemoryBlock vst3ComponentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock blob, bytes;
    plugin.getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    const auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    if (component != nullptr)
        bytes.fromBase64Encoding (component->getAllSubText());
    return bytes;
}

// The eight parameters' values as their texts: each format normalises in its own way.
juce::StringArray values (juce::AudioPluginInstance& plugin)
{
    juce::StringArray all;
    for (auto* parameter : plugin.getParameters())
        if (all.size() < 8)
            all.add (parameter->getName (64) + " " + parameter->getCurrentValueAsText());
    return all;
}

// A host hands values to the processor with the next block.
void playABlock (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}
}

TEST (ClapState, IsTheVst3sComponentStateAndLoadsBothWays)
{
    auto vst3 = qel::host::loadVst3Instrument (juce::File (qel::test::builtVst3Bundle), rate, 512);
    auto clap = qel::host::loadClapInstrument (juce::File (qel::test::builtClapModule), rate, 512);
    ASSERT_NE (vst3.instance, nullptr) << vst3.error;
    ASSERT_NE (clap.instance, nullptr) << clap.error;

    for (auto* plugin : { vst3.instance.get(), clap.instance.get() })
    {
        plugin->setCurrentProgram (5);
        playABlock (*plugin);
    }
    const auto fromVst3 = vst3ComponentState (*vst3.instance);
    juce::MemoryBlock fromClap;
    clap.instance->getStateInformation (fromClap);
    ASSERT_GT (fromVst3.getSize(), 100u);
    EXPECT_EQ (fromClap, fromVst3);
    EXPECT_EQ (values (*clap.instance), values (*vst3.instance));

    // Each loads the other's: a fresh CLAP takes the VST3's bytes, and back.
    auto freshClap = qel::host::loadClapInstrument (juce::File (qel::test::builtClapModule), rate, 512);
    freshClap.instance->setStateInformation (fromVst3.getData(), (int) fromVst3.getSize());
    EXPECT_EQ (values (*freshClap.instance), values (*clap.instance));

    auto freshVst3 = qel::host::loadVst3Instrument (juce::File (qel::test::builtVst3Bundle), rate, 512);
    juce::MemoryBlock blob;
    freshVst3.instance->getStateInformation (blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    auto* component = xml->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (fromClap.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    freshVst3.instance->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (vst3ComponentState (*freshVst3.instance), fromClap);
}

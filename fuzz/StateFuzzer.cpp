// libFuzzer target: any bytes as a saved state must leave every parameter finite
// and in range, settings in their ranges with a tuning the voices can play, and
// the instrument playing finite audio.
#include "plugin/processor/PluginProcessor.h"
#include "plugin/settings/SettingsStateFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace
{
// One instance for the whole run, never destroyed: the fuzzer ends the process
// without an orderly shutdown of the framework.
SorvekProcessor& processor()
{
    static auto* const juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* const instance = []
    {
        auto* p = new SorvekProcessor();
        p->prepareToPlay (48000.0, 128);
        return p;
    }();
    juce::ignoreUnused (juce);
    return *instance;
}

void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& p = processor();
    p.setStateInformation (data, (int) std::min<size_t> (size, 1 << 20));

    for (auto* parameter : p.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const float plain = p.apvts.getRawParameterValue (ranged.getParameterID())->load();
        const auto& range = ranged.getNormalisableRange();
        require (std::isfinite (plain) && plain >= range.start && plain <= range.end);
    }

    // Whatever settings came with it are in range, with a tuning the voices can play.
    const auto settings = p.settings.current();
    require (settings.bendRange >= 0 && settings.bendRange <= SettingsStateFormat::maximumBendRange);
    require (settings.referencePitch >= SettingsStateFormat::lowestReferencePitch
             && settings.referencePitch <= SettingsStateFormat::highestReferencePitch);
    require (
        std::find (std::begin (SettingsStateFormat::voiceCounts), std::end (SettingsStateFormat::voiceCounts), settings.voices)
        != std::end (SettingsStateFormat::voiceCounts));
    require (settings.damping >= 0.0f && settings.damping <= 1.0f);
    require (settings.fixedVelocity >= 1 && settings.fixedVelocity <= 127);
    require ((int) settings.velocityCurve >= 0 && (int) settings.velocityCurve < SoundSettings::velocityCurveNames().size());
    for (int key = 0; key < 128; ++key)
    {
        const double hz = p.settings.live().hzOf (key);
        require (std::isnan (hz) || (std::isfinite (hz) && hz > 0.0));
    }

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    p.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 128; ++i)
            require (std::isfinite (buffer.getSample (c, i)));

    // What was restored saves to a blob that the framework's own reader reads back
    // and writes out again byte for byte.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto reread = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    juce::MemoryBlock again;
    {
        juce::MemoryOutputStream stream (again, false);
        reread.writeToStream (stream);
    }
    require (again == saved);
    return 0;
}

// libFuzzer target: any bytes as a saved state must leave every parameter finite
// and in range, a tuning the voices can play, and the instrument playing finite audio.
#include "plugin/PluginProcessor.h"
#include "plugin/TuningStateFormat.h"

#include <cmath>
#include <cstdint>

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

    // Whatever tuning came with it is one the voices can play.
    const auto tuning = p.tuning.settings();
    require (tuning.bendRange >= 0 && tuning.bendRange <= TuningStateFormat::maximumBendRange);
    require (tuning.referencePitch >= TuningStateFormat::lowestReferencePitch
             && tuning.referencePitch <= TuningStateFormat::highestReferencePitch);
    for (int key = 0; key < 128; ++key)
    {
        const double hz = p.tuning.live().hzOf (key);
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

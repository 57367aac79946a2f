#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

// What every state fuzzer asks of a plug-in after a restore: each parameter finite
// and in range, and a struck note playing finite audio. A failure traps, so that
// the fuzzer keeps the input.
namespace qel::fuzz
{
inline void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}

inline void requireSaneAndPlaying (juce::AudioPluginInstance& plugin, int block)
{
    for (auto* parameter : plugin.getParameters())
    {
        const float value = parameter->getValue();
        require (std::isfinite (value) && value >= 0.0f && value <= 1.0f);
    }

    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    plugin.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block; ++i)
            require (std::isfinite (buffer.getSample (c, i)));
}
}

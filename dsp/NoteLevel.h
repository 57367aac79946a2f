#pragma once

#include <juce_core/juce_core.h>

namespace qel
{
// A note's own level, gliding to each new target with a time constant of
// glideSeconds so that a change makes no step. At 1 and settled it leaves the
// sound untouched, and the voice skips it.
class NoteLevel
{
public:
    static constexpr double glideSeconds = 0.005;

    void setSampleRate (double sampleRate) noexcept;
    void reset (float level = 1.0f) noexcept { current = target = level; }
    void glideTo (float level) noexcept { target = level; }

    bool isUnity() const noexcept { return juce::exactlyEqual (current, 1.0f) && juce::exactlyEqual (target, 1.0f); }

    // Multiplies `numSamples` samples of each given channel (right may be null) by the level as it glides.
    void apply (float* left, float* right, int numSamples) noexcept;

private:
    float coefficient = 1.0f;
    float current = 1.0f;
    float target = 1.0f;
};
}

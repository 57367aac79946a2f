#pragma once

#include "plugin/presets/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace Params
{
juce::String percentText (float value, int maximumLength);
juce::String decibelText (float value, int maximumLength);

// What a musician types, read in the unit the value's text shows: "50", "50 %"
// and "50%" are 0.5; "-8", "-8 dB" and "-8.0 dB" are -8. Empty where the text
// holds no number.
std::optional<float> percentFromText (const juce::String& text);
std::optional<float> decibelsFromText (const juce::String& text);

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
}

#pragma once

#include "dsp/VoicePatch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace Params
{
// Identifiers are a contract with hosts and saved projects: never change them.
namespace ID
{
inline constexpr const char* material = "material";
inline constexpr const char* decay = "decay";
inline constexpr const char* bright = "bright";
inline constexpr const char* strike = "strike";
inline constexpr const char* inharm = "inharm";
inline constexpr const char* space = "space";
inline constexpr const char* drive = "drive";
inline constexpr const char* volume = "volume";
}

// Each parameter's default, in its own units; the voice's are the engine's patch defaults.
namespace Default
{
inline constexpr qel::VoicePatch voice {};
inline constexpr float space = 0.35f;
inline constexpr float drive = 0.1f;
inline constexpr float volume = -8.0f; // dB
}

juce::String percentText (float value, int maximumLength);
juce::String decibelText (float value, int maximumLength);

// What a musician types, read in the unit the value's text shows: "50", "50 %"
// and "50%" are 0.5; "-8", "-8 dB" and "-8.0 dB" are -8. Empty where the text
// holds no number.
std::optional<float> percentFromText (const juce::String& text);
std::optional<float> decibelsFromText (const juce::String& text);

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
}

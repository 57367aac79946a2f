/*
 * Names the plug-in's parameters, and declares the text formatters and the layout that the
 * processor's constructor builds its state from.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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

juce::String percentText (float value, int maximumLength);
juce::String decibelText (float value, int maximumLength);

// Has to define every ID above: the processor looks each one up, and the resulting pointers are
// loaded with no null check.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
}

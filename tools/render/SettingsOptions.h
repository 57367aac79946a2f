#pragma once

#include "plugin/settings/SoundSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace qel::render
{
// What the tuning and playing options ask of the plug-in; all absent, the plug-in keeps its own.
struct SettingsRequest
{
    std::optional<int> bendRange;
    juce::File scale;   // .scl
    juce::File mapping; // .kbm
    std::optional<double> referencePitch;
    std::optional<int> voices;
    std::optional<float> damping;
    std::optional<VelocityCurve> velocityCurve;
    std::optional<int> fixedVelocity;
    bool mpe = false;
    bool bellInTune = false;

    bool isEmpty() const noexcept;
};

// Checks the files as the plug-in reads them and hands the settings to it
// through its saved state, over those it has (a preset's). Returns an empty
// string on success, else what went wrong, in one line.
juce::String applySettings (juce::AudioPluginInstance& plugin, const SettingsRequest& request);

// Plays a preset, as the plug-in's editor loads it: its state, in place of the
// plug-in's own. `preset` is a file (relative to `workingDirectory`), else a
// preset of the user's or the library's by name or "Category/Name". Empty, or
// what went wrong, in one line.
juce::String applyPreset (juce::AudioPluginInstance& plugin, const juce::String& preset, const juce::File& workingDirectory);

// The library's presets and the user's, by category, each with its aim.
juce::String presetList();
}

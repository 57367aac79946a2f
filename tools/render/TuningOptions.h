#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace qel::render
{
// What the tuning options ask of the plug-in; all absent, the plug-in keeps its own.
struct TuningRequest
{
    std::optional<int> bendRange;
    juce::File scale;   // .scl
    juce::File mapping; // .kbm
    std::optional<double> referencePitch;

    bool isEmpty() const noexcept;
};

// Checks the files as the plug-in reads them and hands them to it through its
// saved state. Returns an empty string on success, else what went wrong, in one line.
juce::String applyTuning (juce::AudioPluginInstance& plugin, const TuningRequest& request);
}

#pragma once

#include "Score.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace qel::render
{
struct SessionSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int channels = 2;
    std::optional<double> seconds; // none: until the sound has died, within the plug-in's tail
};

struct ProgramChange
{
    double seconds;
    int program;
};

struct SessionResult
{
    juce::int64 frames = 0;
    float peak = 0.0f;
    double processSeconds = 0.0; // time spent inside the plug-in
    juce::String error;
};

// Each rendered block: return false to stop (the sink reports its own error).
using BlockSink = std::function<bool (const juce::AudioBuffer<float>& block, int numSamples)>;
using ProgressCallback = std::function<void (double fraction)>;

// Output below this peak counts as silence once the score has ended.
constexpr float silencePeak = 3.1622777e-5f; // -90 dBFS

// Sets the output layout and prepares the plug-in; an empty string when it accepted both.
juce::String preparePlugin (juce::AudioPluginInstance& plugin, const SessionSettings& settings);

SessionResult renderScore (juce::AudioPluginInstance& plugin, const Score& score,
                           const std::vector<ProgramChange>& programChanges, const SessionSettings& settings,
                           const BlockSink& sink, const ProgressCallback& progress = {});
}

#pragma once

#include "plugin/SorvekVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// One real voice with its own parameter values, rendered outside a synthesiser.
struct VoiceRig
{
    std::atomic<float> material { 0.0f }, decay { 0.5f }, bright { 0.5f }, strike { 0.0f }, inharm { 0.0f };
    VoiceParams params { &material, &decay, &bright, &strike, &inharm };
    SorvekVoice voice { &params };

    explicit VoiceRig (double sampleRate) { voice.setCurrentPlaybackSampleRate (sampleRate); }

    void strikeNote (int note, float velocity) { voice.startNote (note, velocity, nullptr, 8192); }

    // Renders into a fresh one-channel buffer in blocks of `blockSize`.
    std::vector<float> render (int numSamples, int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (1, numSamples);
        buffer.clear();
        for (int start = 0; start < numSamples; start += blockSize)
            voice.renderNextBlock (buffer, start, std::min (blockSize, numSamples - start));
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples };
    }
};

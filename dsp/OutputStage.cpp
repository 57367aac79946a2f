#include "dsp/OutputStage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qel
{
namespace
{
constexpr double rampSeconds = 0.02;
constexpr float roomSizeFactor = 1.15f;
constexpr double reverbPredelaySeconds = 0.012;
constexpr float wetLevel = 0.6f;
constexpr float spaceThreshold = 0.001f;
constexpr int gainChunk = 256;

float driveGainFor (float drive)
{
    return ((drive * 100.0f) / 100.0f) * 23.0f + 1.0f;
}
}

void OutputStage::prepare (double sampleRate, float drive, float volumeDecibels)
{
    const auto rampLength = static_cast<int> (std::floor (sampleRate * rampSeconds));
    driveGain.setCurrentAndTargetValue (driveGainFor (drive));
    driveGain.reset (rampLength);
    volumeGain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (volumeDecibels));
    volumeGain.reset (rampLength);
    driveState.reset();

    reverb.prepare (sampleRate);

    if (wetBuffer.getNumChannels() != 2 || wetBuffer.getNumSamples() != preparedBlockSize)
        wetBuffer.setSize (2, preparedBlockSize);

    prepared = true;
}

float OutputStage::process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                            float space, float drive, float volumeDecibels) noexcept
{
    numChannels = std::min (numChannels, buffer.getNumChannels());

    if (space > spaceThreshold && numChannels >= 2)
        applySpace (buffer, numSamples, space);

    applyDrive (buffer, numChannels, numSamples, drive);
    applyVolume (buffer, numChannels, numSamples, volumeDecibels);

    return buffer.getNumChannels() > 0 ? buffer.getMagnitude (0, numSamples) : 0.0f;
}

void OutputStage::applySpace (juce::AudioBuffer<float>& buffer, int numSamples, float space) noexcept
{
    if (wetBuffer.getNumSamples() < numSamples)
        wetBuffer.setSize (2, numSamples, false, false, true);

    wetBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);
    wetBuffer.copyFrom (1, 0, buffer, 1, 0, numSamples);

    reverb.setParameters (std::max (4.5f * space + 1.5f, 0.1f), roomSizeFactor, reverbPredelaySeconds);
    reverb.process (wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1), numSamples);

    const float send = space * wetLevel;
    buffer.addFrom (0, 0, wetBuffer, 0, 0, numSamples, send);
    buffer.addFrom (1, 0, wetBuffer, 1, 0, numSamples, send);
}

void OutputStage::applyDrive (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float drive) noexcept
{
    driveGain.setTargetValue (driveGainFor (drive));
    numChannels = std::min (numChannels, DriveState::maxChannels);

    // One gain per position, shared by every channel, so a ramp lasts the same on each.
    std::array<float, gainChunk> gains;
    std::array<float*, DriveState::maxChannels> channels {};

    for (int start = 0; start < numSamples; start += gainChunk)
    {
        const int length = std::min (gainChunk, numSamples - start);
        for (int i = 0; i < length; ++i)
            gains[(size_t) i] = driveGain.getNextValue();

        for (int c = 0; c < numChannels; ++c)
            channels[(size_t) c] = buffer.getWritePointer (c, start);

        driveState.process (channels.data(), numChannels, gains.data(), length);
    }
}

void OutputStage::applyVolume (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float volumeDecibels) noexcept
{
    volumeGain.setTargetValue (juce::Decibels::decibelsToGain (volumeDecibels));

    std::array<float, gainChunk> gains;

    for (int start = 0; start < numSamples; start += gainChunk)
    {
        const int length = std::min (gainChunk, numSamples - start);
        for (int i = 0; i < length; ++i)
            gains[(size_t) i] = volumeGain.getNextValue();

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c, start), gains.data(), length);
    }
}
}

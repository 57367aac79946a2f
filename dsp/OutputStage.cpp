#include "dsp/OutputStage.h"

#include "dsp/Silence.h"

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

// Through a percentage and back on purpose: in single precision drive * 100 / 100
// is a neighbour of drive for about one setting in six, and the sound keeps that rounding.
float driveGainFor (float drive)
{
    return ((drive * 100.0f) / 100.0f) * 23.0f + 1.0f;
}
}

float OutputStage::reverbDecaySeconds (float space) noexcept
{
    return std::max (4.5f * space + 1.5f, 0.1f);
}

double OutputStage::longestTailSeconds (float maximumVolumeDecibels, float floorDecibels) noexcept
{
    // The drive's output is normaliser * (tanh (u) - tanh (bias)): at most
    // (1 + tanh 0.3) / tanh (g) in magnitude, largest at the smallest gain g = 1.
    // Times the loudest volume, that is the ceiling of everything the stage puts out.
    const double ceiling = (1.0 + std::tanh (static_cast<double> (DriveSaturator::bias))) / std::tanh (1.0)
                           * static_cast<double> (juce::Decibels::decibelsToGain (maximumVolumeDecibels));
    const double fallDecibels = 20.0 * std::log10 (ceiling) - static_cast<double> (floorDecibels);

    // Once the voices are silent, the tail falls by 60 dB per RT60 (damping only
    // shortens it), and RT60 is longest with Space at its maximum.
    return static_cast<double> (reverbDecaySeconds (1.0f)) * fallDecibels / 60.0;
}

void OutputStage::prepare (double sampleRate, float drive, float volumeDecibels)
{
    const auto rampLength = static_cast<int> (std::floor (sampleRate * rampSeconds));
    driveGain.setCurrentAndTargetValue (driveGainFor (drive));
    driveGain.reset (rampLength);
    volumeGain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (volumeDecibels));
    volumeGain.reset (rampLength);
    saturator.reset();

    reverb.prepare (sampleRate);

    if (wetBuffer.getNumChannels() != 2 || wetBuffer.getNumSamples() != preparedBlockSize)
        sizeWetBuffer (preparedBlockSize);

    prepared = true;
}

float OutputStage::process (juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples, float space,
                            float drive, float volumeDecibels) noexcept
{
    numChannels = std::min (numChannels, buffer.getNumChannels());

    if (space > spaceThreshold && numChannels >= 2)
        applySpace (buffer, startSample, numSamples, space);

    applyDrive (buffer, numChannels, startSample, numSamples, drive);
    applyVolume (buffer, numChannels, startSample, numSamples, volumeDecibels);

    return buffer.getNumChannels() > 0 ? buffer.getMagnitude (startSample, numSamples) : 0.0f;
}

void OutputStage::clear() noexcept
{
    reverb.clear();
    saturator.reset();
}

void OutputStage::sizeWetBuffer (int numSamples)
{
    wetMemory.assign (2 * (size_t) numSamples, 0.0f);
    float* const channels[] = { wetMemory.data(), wetMemory.data() + numSamples };
    wetBuffer.setDataToReferTo (channels, 2, numSamples);
}

void OutputStage::applySpace (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, float space) noexcept
{
    // Silence into a reverb at rest adds zeros to zeros: the send can be skipped
    // whole, and the reverb stays as it is either way.
    if (reverb.isAtRest() && isSilent (buffer.getReadPointer (0, startSample), numSamples)
        && isSilent (buffer.getReadPointer (1, startSample), numSamples))
        return;

    if (wetBuffer.getNumSamples() < numSamples)
        sizeWetBuffer (numSamples);

    wetBuffer.copyFrom (0, 0, buffer, 0, startSample, numSamples);
    wetBuffer.copyFrom (1, 0, buffer, 1, startSample, numSamples);

    reverb.setParameters (reverbDecaySeconds (space), roomSizeFactor, reverbPredelaySeconds);
    reverb.process (wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1), numSamples);

    const float send = space * wetLevel;
    buffer.addFrom (0, startSample, wetBuffer, 0, 0, numSamples, send);
    buffer.addFrom (1, startSample, wetBuffer, 1, 0, numSamples, send);
}

void OutputStage::applyDrive (juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples,
                              float drive) noexcept
{
    driveGain.setTargetValue (driveGainFor (drive));
    numChannels = std::min (numChannels, DriveSaturator::maxChannels);

    // One gain per position, shared by every channel, so a ramp lasts the same on each.
    std::array<float, gainChunk> gains;
    std::array<float*, DriveSaturator::maxChannels> channels {};

    for (int start = 0; start < numSamples; start += gainChunk)
    {
        const int length = std::min (gainChunk, numSamples - start);
        if (driveGain.isSmoothing())
            for (int i = 0; i < length; ++i)
                gains[(size_t) i] = driveGain.getNextValue();
        else
            std::fill_n (gains.begin(), length, driveGain.getTargetValue());

        for (int c = 0; c < numChannels; ++c)
            channels[(size_t) c] = buffer.getWritePointer (c, startSample + start);

        saturator.process (channels.data(), numChannels, gains.data(), length);
    }
}

void OutputStage::applyVolume (juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples,
                               float volumeDecibels) noexcept
{
    volumeGain.setTargetValue (juce::Decibels::decibelsToGain (volumeDecibels));

    // A gain at rest is the same for every sample.
    if (! volumeGain.isSmoothing())
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c, startSample), volumeGain.getTargetValue(),
                                                   numSamples);
        return;
    }

    std::array<float, gainChunk> gains;

    for (int start = 0; start < numSamples; start += gainChunk)
    {
        const int length = std::min (gainChunk, numSamples - start);
        for (int i = 0; i < length; ++i)
            gains[(size_t) i] = volumeGain.getNextValue();

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c, startSample + start), gains.data(), length);
    }
}
}

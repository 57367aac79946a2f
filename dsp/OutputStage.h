#pragma once

#include "dsp/DriveSaturator.h"
#include "dsp/ResidentAllocator.h"
#include "dsp/Reverb.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace qel
{
// What follows the voices: Space reverb send, drive, smoothed volume.
class OutputStage
{
public:
    OutputStage() = default;
    OutputStage (const OutputStage&) = delete;
    OutputStage& operator= (const OutputStage&) = delete;

    // Blocks up to this length never allocate.
    static constexpr int preparedBlockSize = 4096;

    // Starts the gains at the given settings, so playback opens without a ramp.
    void prepare (double sampleRate, float drive, float volumeDecibels);
    bool isPrepared() const noexcept { return prepared; }

    // Runs the stage in place on the first `numChannels` channels (1 or 2) of the
    // samples [startSample, startSample + numSamples) and returns their peak
    // magnitude over every channel of the buffer.
    float process (juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples, float space, float drive,
                   float volumeDecibels) noexcept;

    // Forgets the Space tail and the drive's memory, so that silence in gives
    // silence out at once; the gains keep their ramps. Never allocates.
    void clear() noexcept;

    // Space's decay time (RT60) at a setting of 0 to 1.
    static float reverbDecaySeconds (float space) noexcept;

    // How long the Space tail can take to fall from the loudest output the stage
    // can give, with the volume at most `maximumVolumeDecibels`, to `floorDecibels`.
    static double longestTailSeconds (float maximumVolumeDecibels, float floorDecibels) noexcept;

private:
    void sizeWetBuffer (int numSamples);
    void applySpace (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, float space) noexcept;
    void applyDrive (juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples, float drive) noexcept;
    void applyVolume (juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples,
                      float volumeDecibels) noexcept;

    DriveSaturator saturator;
    juce::SmoothedValue<float> driveGain { 1.0f };
    Reverb reverb;
    std::vector<float, ResidentAllocator<float>> wetMemory;
    juce::AudioBuffer<float> wetBuffer; // refers to wetMemory
    juce::SmoothedValue<float> volumeGain { 1.0f };
    bool prepared = false;
};
}

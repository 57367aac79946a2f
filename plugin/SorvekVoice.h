#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// Live parameter values a voice reads when it strikes a note.
struct VoiceParams
{
    std::atomic<float>* material = nullptr;
    std::atomic<float>* decay = nullptr;
    std::atomic<float>* bright = nullptr;
    std::atomic<float>* strike = nullptr;
    std::atomic<float>* inharm = nullptr;
};

class SorvekSound final : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

// A struck object: eight exponentially decaying sine modes plus a short noise burst.
class SorvekVoice final : public juce::SynthesiserVoice
{
public:
    static constexpr int numModes = 8;
    static constexpr int chunkSize = 64;

    explicit SorvekVoice (const VoiceParams* parameterSource);
    ~SorvekVoice() override = default;

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

    using juce::SynthesiserVoice::renderNextBlock;

private:
    bool hasFallenSilent() const noexcept;
    // The chunk loop is compiled for AVX2 and for the baseline; the first call
    // picks what the processor runs. (Not an ifunc: its resolver would run before
    // a sanitizer's runtime is up.)
    void renderChunk (float* left, float* right, int numSamples, float strikeDecayFactor) noexcept;
    void renderChunkLoop (float* left, float* right, int numSamples, float strikeDecayFactor) noexcept;
    __attribute__ ((target ("avx2")))
    void renderChunkAvx2 (float* left, float* right, int numSamples, float strikeDecayFactor) noexcept;
    void renderChunkBaseline (float* left, float* right, int numSamples, float strikeDecayFactor) noexcept;

    const VoiceParams* params;
    std::array<double, numModes> modePhase {};
    std::array<double, numModes> modeIncrement {};
    std::array<float, numModes> modeGain {};
    std::array<float, numModes> modeLevel {};
    std::array<float, numModes> modeDecayFactor {};
    float strikeLevel = 0.0f;
    std::array<bool, numModes> modeEnabled {};
    std::uint32_t noiseState = 1;
};

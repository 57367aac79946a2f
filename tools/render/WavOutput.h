#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace qel::render
{
// Writes a WAV file beside its target under a temporary name, and renames it
// into place only when finished: a failed or interrupted render leaves nothing.
class WavOutput
{
public:
    // Null with `error` set when the target cannot be written.
    static std::unique_ptr<WavOutput> create (const juce::File& target, double sampleRate, int channels, bool floatSamples,
                                              juce::String& error);

    bool write (const juce::AudioBuffer<float>& block, int numSamples);
    bool finish();
    const juce::String& getError() const noexcept { return error; }

private:
    WavOutput (const juce::File& target);

    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    int channels = 0;
    juce::String error;
};
}

/*
 * Takes rendered audio block by block into a WAV file with a temporary name, then moves it over
 * the target. The calls run in order: create opens the stream and the writer, write appends
 * samples, and finish closes the file and replaces the target. After finish the writer is gone, so
 * no write may follow.
 */
#include "WavOutput.h"

namespace qel::render
{
WavOutput::WavOutput (const juce::File& targetFile)
    : target (targetFile),
      temporary (targetFile)
{
}

std::unique_ptr<WavOutput> WavOutput::create (const juce::File& target, double sampleRate, int channels, bool floatSamples,
                                              juce::String& error)
{
    if (target.isDirectory())
    {
        error = "cannot write " + target.getFullPathName() + ": it is a folder";
        return nullptr;
    }
    if (! target.getParentDirectory().isDirectory())
    {
        error = "cannot write " + target.getFullPathName() + ": no such folder";
        return nullptr;
    }

    std::unique_ptr<WavOutput> output (new WavOutput (target));
    output->channels = channels;

    auto stream = std::make_unique<juce::FileOutputStream> (output->temporary.getFile());
    if (! stream->openedOk())
    {
        error = "cannot write " + target.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
        return nullptr;
    }

    juce::WavAudioFormat wav;
    // A depth of 32 bits makes JUCE write floating-point samples, 24 bits integer ones. The stream
    // passes to the writer only if one is returned; on null the unique_ptr still closes it.
    output->writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, floatSamples ? 32 : 24, {}, 0));
    if (output->writer == nullptr)
    {
        error = "cannot write a WAV file with " + juce::String (channels) + " channels at " + juce::String (sampleRate) + " Hz";
        return nullptr;
    }
    stream.release(); // the writer owns it now

    return output;
}

bool WavOutput::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    if (! writer->writeFromAudioSampleBuffer (block, 0, numSamples))
    {
        error = "cannot write " + target.getFullPathName() + ": the disk refused the data";
        return false;
    }
    return true;
}

bool WavOutput::finish()
{
    writer.reset(); // completes the header and closes the file

    // Moving the file before the writer is destroyed would put a header without its final lengths
    // in place.
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + target.getFullPathName();
        return false;
    }
    return true;
}
}

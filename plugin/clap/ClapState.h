#pragma once

#include <clap/stream.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace qel::clap
{
// The state in the bytes the VST3 saves, so that a sound saved in one format loads
// in the other: the processor's state, then the framework's private data (the
// bypass, off: the CLAP has none) with its size and its name at the very end.
bool saveState (juce::AudioProcessor& processor, const clap_ostream_t& stream);

// Reads the whole stream, leaves the private data out and hands the rest to the
// processor, which ignores what it cannot read. False where the stream fails or is empty.
bool loadState (juce::AudioProcessor& processor, const clap_istream_t& stream);

// The processor's part of bytes in the VST3's layout.
juce::MemoryBlock processorPart (const void* data, size_t size);
}

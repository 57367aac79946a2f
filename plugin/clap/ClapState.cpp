/*
 * Writes a processor's state to a CLAP stream and reads it back. saveState appends a framed
 * trailer to the processor's own bytes; loadState collects the whole stream and has processorPart
 * cut that trailer off before the processor sees the rest. Both sides must agree on the framing
 * byte for byte: a zero, the private data, its size, its name.
 */
#include "ClapState.h"

#include <cstring>

namespace qel::clap
{
namespace
{
constexpr const char* privateDataName = "JUCEPrivateData";
// Larger than any state the plug-in writes by far; a stream that goes on is not one.
constexpr size_t largestState = 64u << 20;
}

bool saveState (juce::AudioProcessor& processor, const clap_ostream_t& stream)
{
    juce::MemoryBlock bytes;
    processor.getStateInformation (bytes);
    {
        // Appends behind the processor's bytes. The block is trimmed to its real length when this
        // stream is destroyed, hence the inner scope.
        juce::MemoryOutputStream trailer (bytes, true);
        const auto start = trailer.getPosition();
        trailer.writeInt64 (0);
        juce::ValueTree privateData (privateDataName);
        privateData.setProperty ("Bypass", false, nullptr);
        privateData.writeToStream (trailer);
        trailer.writeInt64 (trailer.getPosition() - start - (juce::int64) sizeof (juce::int64));
        trailer << privateDataName;
    }

    const auto* data = static_cast<const char*> (bytes.getData());
    for (size_t written = 0; written < bytes.getSize();)
    {
        const auto n = stream.write (&stream, data + written, bytes.getSize() - written);
        if (n <= 0)
            return false;
        written += (size_t) n;
    }
    return true;
}

juce::MemoryBlock processorPart (const void* data, size_t size)
{
    const auto nameLength = std::strlen (privateDataName);
    const auto* bytes = static_cast<const char*> (data);
    // The name at the very end, its size before it, and a zero before the private data.
    const auto framing = nameLength + 2 * sizeof (juce::uint64);
    if (size >= framing && std::memcmp (bytes + size - nameLength, privateDataName, nameLength) == 0)
    {
        juce::uint64 privateSize = 0;
        std::memcpy (&privateSize, bytes + size - nameLength - sizeof (privateSize), sizeof (privateSize));
        privateSize = juce::ByteOrder::swapIfBigEndian (privateSize);
        // The trailer is 31 bytes plus the private data: with 69 of those, 1000 bytes leave 900.
        // The bound keeps a damaged size from wrapping the subtraction.
        if (privateSize <= size - framing)
            size -= (size_t) privateSize + framing;
    }
    return { data, size };
}

bool loadState (juce::AudioProcessor& processor, const clap_istream_t& stream)
{
    juce::MemoryBlock bytes;
    char chunk[4096];
    for (;;)
    {
        const auto n = stream.read (&stream, chunk, sizeof (chunk));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        // Tested before appending; the limit also keeps the cast to int below in range.
        if (bytes.getSize() + (size_t) n > largestState)
            return false;
        bytes.append (chunk, (size_t) n);
    }
    if (bytes.isEmpty())
        return false;

    const auto part = processorPart (bytes.getData(), bytes.getSize());
    if (part.getSize() > 0)
        processor.setStateInformation (part.getData(), (int) part.getSize());
    return true;
}
}

/*
 * Rebuilds a ValueTree from its binary form without relying on the counts and sizes in the data.
 * read() wraps the bytes in a Reader, whose readTree() and readVar() share one stream position, so
 * fields have to be read in exactly the order they were written. Both recurse, and both stop
 * descending at maxDepth. Input that ends early gives the part of the tree read so far.
 */
#include "plugin/StateReader.h"

namespace StateReader
{
namespace
{
// Saved states are two levels deep; anything far deeper is not ours.
constexpr int maxDepth = 32;

// Type markers of juce::var's binary form.
enum Marker : char
{
    intMarker = 1,
    boolTrueMarker = 2,
    boolFalseMarker = 3,
    doubleMarker = 4,
    stringMarker = 5,
    int64Marker = 6,
    arrayMarker = 7,
    binaryMarker = 8,
};

class Reader
{
public:
    // The bytes are not copied; they have to stay valid while the Reader lives. The values it
    // returns own their data.
    Reader (const void* data, size_t numBytes) : input (data, numBytes, false) {}

    juce::ValueTree readTree (int depth)
    {
        // An empty type means no tree. An exhausted stream reads as an empty string too, which is
        // how truncated input ends the recursion.
        const auto type = input.readString();
        if (type.isEmpty())
            return {};

        juce::ValueTree tree (type);

        const int numProperties = input.readCompressedInt();
        if (numProperties < 0)
            return tree;

        // The count comes from the data, so the end of the input also ends the loop.
        for (int i = 0; i < numProperties && ! input.isExhausted(); ++i)
        {
            // A nameless property is dropped together with its value, which is left unread.
            const auto name = input.readString();
            if (name.isNotEmpty())
                tree.setProperty (name, readVar (depth), nullptr);
        }

        const int numChildren = input.readCompressedInt();
        for (int i = 0; i < numChildren && depth < maxDepth; ++i)
        {
            // An invalid child ends the loop, so a count of a million over exhausted input costs
            // one failed read.
            auto child = readTree (depth + 1);
            if (! child.isValid())
                break;
            tree.appendChild (child, nullptr);
        }

        return tree;
    }

private:
    juce::var readVar (int depth)
    {
        // The size includes the marker byte: a size of 6 means one marker and 5 bytes of payload.
        // Zero stands for a void value, with no marker following.
        const int numBytes = input.readCompressedInt();
        if (numBytes <= 0)
            return {};

        switch (input.readByte())
        {
            case intMarker:       return input.readInt();
            case int64Marker:     return input.readInt64();
            case boolTrueMarker:  return true;
            case boolFalseMarker: return false;
            case doubleMarker:    return input.readDouble();

            case stringMarker:
            {
                juce::MemoryOutputStream text;
                text.writeFromInputStream (input, numBytes - 1);
                return text.toUTF8();
            }

            case binaryMarker:
            {
                // Limits the allocation to what is there: a claimed size of 1000 with 10 bytes
                // remaining allocates 10.
                const auto available = std::min ((juce::int64) numBytes - 1, input.getNumBytesRemaining());
                juce::MemoryBlock block ((size_t) available);
                input.read (block.getData(), (int) available);
                return block;
            }

            case arrayMarker:
            {
                juce::Array<juce::var> elements;
                for (int i = input.readCompressedInt(); --i >= 0 && ! input.isExhausted() && depth < maxDepth;)
                    elements.add (readVar (depth + 1));
                return elements;
            }

            default:
                // Skips the payload of an unknown type, so that the next property starts at the
                // right byte.
                input.skipNextBytes (numBytes - 1);
                return {};
        }
    }

    juce::MemoryInputStream input;
};
}

juce::ValueTree read (const void* data, size_t numBytes)
{
    if (data == nullptr)
        return {};

    return Reader (data, numBytes).readTree (0);
}
}

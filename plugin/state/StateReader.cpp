/*
 * Rebuilds a ValueTree by recursive descent: readTree() takes a type name, properties and child
 * trees, and readVar() decodes each value by its marker byte. They share one stream and one
 * corrupt flag; once text fails the UTF-8 check, the flag stops the property, child and array
 * loops, and what was built so far is returned. Past the end the stream yields zeros, which end
 * names and counts.
 */
#include "plugin/state/StateReader.h"

#include "plugin/presets/StrictUtf8.h"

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
    // The stream reads the caller's memory without copying it, so the data must outlive the
    // Reader.
    Reader (const void* data, size_t numBytes)
        : input (data, numBytes, false)
    {
    }

    juce::ValueTree readTree (int depth)
    {
        const auto type = readText();
        // An invalid tree tells the parent's child loop to stop.
        if (type.isEmpty())
            return {};

        juce::ValueTree tree (type);

        const int numProperties = input.readCompressedInt();
        if (numProperties < 0)
            return tree;

        for (int i = 0; i < numProperties && ! input.isExhausted() && ! corrupt; ++i)
        {
            const auto name = readText();
            if (name.isNotEmpty())
            {
                auto value = readVar (depth);
                // A value cut off by bad text is dropped, not stored half-read.
                if (! corrupt)
                    tree.setProperty (name, std::move (value), nullptr);
            }
        }

        const int numChildren = corrupt ? 0 : input.readCompressedInt();
        // The root has depth 0, so a tree at depth 32 keeps its properties but reads no children.
        for (int i = 0; i < numChildren && depth < maxDepth && ! corrupt; ++i)
        {
            auto child = readTree (depth + 1);
            if (! child.isValid())
                break;
            tree.appendChild (child, nullptr);
        }

        return tree;
    }

private:
    // Text that is not valid UTF-8 would not be written back as it was read, so a
    // saved state holding it could not be read again: treat it as where the data ends.
    juce::String fromUTF8 (const juce::MemoryOutputStream& bytes)
    {
        if (! StrictUtf8::isValid (static_cast<const unsigned char*> (bytes.getData()), bytes.getDataSize()))
        {
            corrupt = true;
            return {};
        }
        return bytes.toUTF8();
    }

    // A null-terminated string, as the framework writes names and types.
    juce::String readText()
    {
        juce::MemoryOutputStream bytes;
        for (auto c = input.readByte(); c != 0; c = input.readByte())
            bytes.writeByte (c);
        return fromUTF8 (bytes);
    }

    juce::var readVar (int depth)
    {
        // The length includes the marker byte: 5 means a marker and 4 bytes of payload. Zero
        // stands for an empty value.
        const int numBytes = input.readCompressedInt();
        if (numBytes <= 0)
            return {};

        switch (input.readByte())
        {
            case intMarker: return input.readInt();
            case int64Marker: return input.readInt64();
            case boolTrueMarker: return true;
            case boolFalseMarker: return false;
            case doubleMarker: return input.readDouble();

            case stringMarker:
            {
                juce::MemoryOutputStream text;
                text.writeFromInputStream (input, numBytes - 1);
                return fromUTF8 (text);
            }

            case binaryMarker:
            {
                // Clamped before allocating: a claimed length of 1,000,001 with 10 bytes left
                // allocates 10.
                const auto available = std::min ((juce::int64) numBytes - 1, input.getNumBytesRemaining());
                juce::MemoryBlock block ((size_t) available);
                input.read (block.getData(), (int) available);
                return block;
            }

            case arrayMarker:
            {
                juce::Array<juce::var> elements;
                // Array elements count towards the same depth limit as trees. A count of 3 runs
                // with i = 2, 1, 0; a negative one reads nothing.
                for (int i = input.readCompressedInt(); --i >= 0 && ! input.isExhausted() && depth < maxDepth && ! corrupt;)
                    elements.add (readVar (depth + 1));
                return elements;
            }

            // Skipping the payload keeps the stream aligned with the next property.
            default: input.skipNextBytes (numBytes - 1); return {};
        }
    }

    juce::MemoryInputStream input;
    bool corrupt = false;
};
}

juce::ValueTree read (const void* data, size_t numBytes)
{
    if (data == nullptr)
        return {};

    return Reader (data, numBytes).readTree (0);
}
}

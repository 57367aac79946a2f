/*
 * Packs an index into a six-byte system-exclusive message and reads it back. MIDI data bytes hold
 * 7 bits, so the index is split over two: 300 becomes 2 and 44, and (2 << 7) | 44 is 300 again.
 */
#include "plugin/processor/NoteChangeMarker.h"

#include <array>

namespace NoteChangeMarker
{
namespace
{
constexpr juce::uint8 nonCommercial = 0x7d;
constexpr juce::uint8 tag = 'Q';
constexpr int markerBytes = 6;
}

bool add (juce::MidiBuffer& midi, int sample, int index)
{
    if (index < 0 || index > maximumIndex)
        return false;
    const std::array<juce::uint8, markerBytes> bytes {
        0xf0, nonCommercial, tag, (juce::uint8) (index >> 7), (juce::uint8) (index & 0x7f), 0xf7
    };
    return midi.addEvent (bytes.data(), markerBytes, sample);
}

std::optional<int> indexOf (const juce::MidiMessage& message) noexcept
{
    const auto* data = message.getRawData();
    // The length is compared first, so no byte is read past the end of a shorter message.
    if (message.getRawDataSize() != markerBytes || data[0] != 0xf0 || data[1] != nonCommercial || data[2] != tag
        || data[5] != 0xf7)
        return std::nullopt;
    return (data[3] << 7) | data[4];
}
}

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qel
{
// Which scale degree each MIDI key plays, in the Scala keyboard-mapping format
// (.kbm): after comment lines ("!"), the size of the mapping's pattern, the first
// and last key retuned, the middle key (where the pattern starts), the reference
// key and its frequency, the scale degree that is the pattern's formal octave,
// and then one line per key of the pattern: a degree, or "x" for a key that does
// not sound. Entries left out at the end are "x". A pattern of size 0 maps every
// key to the degree of its distance from the middle key.
struct KeyboardMapping
{
    int firstKey = 0;
    int lastKey = 127;
    int middleKey = 60;
    int referenceKey = 69;
    double referenceHz = 440.0;
    int octaveDegree = 12;
    std::vector<std::optional<int>> pattern; // empty: every key maps, linearly

    // Where a key lies: the scale degree its pattern entry names (or, without a
    // pattern, its distance from the middle key) and how many patterns it lies
    // from the middle key's; nothing for a key that does not sound.
    struct Place
    {
        long degree;
        long octaves;
    };
    std::optional<Place> placeOf (int key) const noexcept;

    // The same for any key, retuned or not: where the reference key lies.
    std::optional<Place> placeInPattern (int key) const noexcept;

    // The largest degree the mapping names, which the scale must have.
    int highestDegree() const noexcept;

    // The mapping a scale plays with when no file gives one: every key in turn,
    // degree 0 on key 60 and key 69 at `referenceHz`.
    static KeyboardMapping standard (double referenceHz);

    static constexpr std::size_t maximumBytes = 1 << 16;
    static constexpr int maximumPatternSize = 1024;

    // The mapping, or a one-line message saying what is wrong and where.
    static std::variant<KeyboardMapping, std::string> parse (std::string_view text);
};
}

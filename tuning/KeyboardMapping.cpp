/*
 * Reads a keyboard mapping from text and answers which scale degree a key plays. parse checks the
 * header first, then the pattern entries, and returns a message at the first problem. placeOf
 * applies the retuned range and leaves the pattern arithmetic to placeInPattern, which parse also
 * uses to make sure the reference key has a degree.
 */
#include "tuning/KeyboardMapping.h"

#include "tuning/ScalaText.h"

#include <algorithm>

namespace qel
{
namespace
{
// Rounds towards minus infinity, where plain division rounds towards zero; b must be above zero.
// With b = 12, -1 and -12 both give -1, and -13 gives -2.
long floorDivision (long a, long b) noexcept
{
    return a >= 0 ? a / b : -((b - 1 - a) / b);
}

// The header's lines in the order the format gives them.
enum HeaderLine
{
    // These values index the content lines, the parsed header and headerNames alike, so all must
    // keep the same order. headerLines comes last and so equals their number, 7.
    sizeLine,
    firstKeyLine,
    lastKeyLine,
    middleKeyLine,
    referenceKeyLine,
    referenceHzLine,
    octaveDegreeLine,
    headerLines
};

// Far beyond any scale read, and small enough that no sum of degrees overflows.
constexpr long largestDegree = 1L << 20;

const char* const headerNames[] = { "the size of the pattern",
                                    "the first key",
                                    "the last key",
                                    "the middle key",
                                    "the reference key",
                                    "the reference frequency",
                                    "the formal octave's degree" };
}

std::optional<KeyboardMapping::Place> KeyboardMapping::placeOf (int key) const noexcept
{
    if (key < firstKey || key > lastKey)
        return std::nullopt;
    return placeInPattern (key);
}

std::optional<KeyboardMapping::Place> KeyboardMapping::placeInPattern (int key) const noexcept
{
    const long offset = key - middleKey;
    // Returning here also keeps a size of zero out of the division below.
    if (pattern.empty())
        return Place { offset, 0 };

    const long size = static_cast<long> (pattern.size());
    // Flooring keeps the index within the pattern for keys below the middle one: with 12 entries
    // and middle key 60, key 59 has offset -1, octave -1 and entry -1 + 12 = 11.
    const long octaves = floorDivision (offset, size);
    const auto& entry = pattern[static_cast<std::size_t> (offset - octaves * size)];
    if (! entry)
        return std::nullopt;
    return Place { *entry, octaves };
}

int KeyboardMapping::highestDegree() const noexcept
{
    // Without a pattern the octave count stays 0 and the formal octave is not used, so its degree
    // puts no demand on the scale.
    int highest = pattern.empty() ? 0 : octaveDegree;
    for (const auto& entry : pattern)
        if (entry)
            highest = std::max (highest, *entry);
    return highest;
}

KeyboardMapping KeyboardMapping::standard (double referenceHz)
{
    KeyboardMapping mapping;
    mapping.referenceHz = referenceHz;
    return mapping;
}

std::variant<KeyboardMapping, std::string> KeyboardMapping::parse (std::string_view text)
{
    if (text.size() > maximumBytes)
        return std::string ("the file is larger than a keyboard mapping can be (64 KB)");

    auto lines = scala::contentLines (text);
    // The format has no description line: a blank first line is just blank.
    if (! lines.empty() && lines.front().text.empty())
        lines.erase (lines.begin());
    // The number of lines present is also the index of the first missing one: with three lines,
    // the message names the middle key.
    if (lines.size() < (std::size_t) headerLines)
        return "the mapping ends early: " + std::string (headerNames[lines.size()]) + " is missing";

    KeyboardMapping mapping;
    long header[headerLines] {};
    for (int i = 0; i < headerLines; ++i)
    {
        const auto& line = lines[(std::size_t) i];
        const auto word = scala::firstWord (line.text);
        if (i == referenceHzLine)
        {
            // decimalNumber insists on a point, so a frequency written as "440" is read by the
            // whole-number fallback.
            auto hz = scala::decimalNumber (word);
            if (! hz)
                if (const auto whole = scala::wholeNumber (word))
                    hz = static_cast<double> (*whole);
            if (! hz || ! (*hz > 0.0))
                return scala::at (line, "\"" + std::string (word) + "\" is not a frequency above zero");
            mapping.referenceHz = *hz;
            continue;
        }

        const auto value = scala::wholeNumber (word);
        if (! value)
            return scala::at (line, "\"" + std::string (word) + "\" is not " + headerNames[i]);
        header[i] = static_cast<long> (*value);
    }

    const auto keyLine = [&] (int i) -> std::optional<std::string>
    {
        if (header[i] < 0 || header[i] > 127)
            return scala::at (lines[(std::size_t) i], std::string (headerNames[i]) + " must be a MIDI key, 0 to 127");
        return std::nullopt;
    };
    // The range checks on the header come before its values are narrowed to int and before the
    // size is used to allocate the pattern.
    for (const int i : { firstKeyLine, lastKeyLine, middleKeyLine, referenceKeyLine })
        if (auto message = keyLine (i))
            return *message;
    if (header[sizeLine] < 0 || header[sizeLine] > maximumPatternSize)
        return scala::at (lines[sizeLine], "the size of the pattern must be 0 to " + std::to_string (maximumPatternSize));
    // Equal first and last keys pass, giving a range of one key.
    if (header[lastKeyLine] < header[firstKeyLine])
        return scala::at (lines[lastKeyLine], "the last key lies below the first");
    if (header[octaveDegreeLine] < 0 || header[octaveDegreeLine] > largestDegree)
        return scala::at (lines[octaveDegreeLine], "the formal octave's degree must be 0 to " + std::to_string (largestDegree));

    mapping.firstKey = (int) header[firstKeyLine];
    mapping.lastKey = (int) header[lastKeyLine];
    mapping.middleKey = (int) header[middleKeyLine];
    mapping.referenceKey = (int) header[referenceKeyLine];
    mapping.octaveDegree = (int) header[octaveDegreeLine];

    const auto size = (std::size_t) header[sizeLine];
    const auto listed = lines.size() - headerLines;
    // The line reported is the first surplus one: a pattern of 12 with 13 entries points at
    // content line index 7 + 12 = 19. A size of 0 allows no entries.
    if (listed > size)
        return scala::at (lines[headerLines + size], "too many lines: the pattern has " + std::to_string (size) + " keys");

    // Every entry starts out silent, so an "x" needs no action and entries left out at the end
    // stay unmapped.
    mapping.pattern.assign (size, std::nullopt);
    for (std::size_t i = 0; i < listed; ++i)
    {
        const auto& line = lines[headerLines + i];
        const auto word = scala::firstWord (line.text);
        if (word == "x" || word == "X")
            continue;
        const auto degree = scala::wholeNumber (word);
        if (! degree || *degree < 0 || *degree > largestDegree)
            return scala::at (line, "\"" + std::string (word) + "\" is neither a scale degree nor \"x\"");
        mapping.pattern[i] = (int) *degree;
    }

    // With reference key 69, middle key 60 and 12 entries, this looks at entry 9; an "x" there
    // would leave the tuning without a fixed point.
    if (! mapping.placeInPattern (mapping.referenceKey))
        return "the reference key " + std::to_string (mapping.referenceKey) + " is not mapped to a degree";
    return mapping;
}
}

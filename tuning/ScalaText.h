#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the Scala scale and keyboard-mapping readers share: the file's lines
// without comments, and numbers read strictly from the start of a line.
namespace qel::scala
{
struct Line
{
    int number;            // from 1, as an editor counts
    std::string_view text; // without the line end, blanks trimmed at both ends
};

// The lines that are not comments ("!" first), in order; the first line kept even
// when blank, as a scale's description may be. Stops at a NUL byte.
std::vector<Line> contentLines (std::string_view text);

// The first blank-separated word of a line.
std::string_view firstWord (std::string_view line) noexcept;

// A whole number written in decimal digits with an optional sign, within +-2^53.
std::optional<std::int64_t> wholeNumber (std::string_view word) noexcept;

// A decimal number with a point (cents), finite.
std::optional<double> decimalNumber (std::string_view word) noexcept;

// "line N: " and the message.
std::string at (const Line& line, const std::string& message);
}

/*
 * Splits Scala text into numbered content lines and reads words and numbers from them without
 * regard to locale. Both parsers start with contentLines, take the firstWord of a line, convert it
 * with wholeNumber or decimalNumber, and use at to prefix a message with the line number. Lines
 * and words are views, so the text passed in must outlive them.
 */
#include "tuning/ScalaText.h"

#include <charconv>
#include <cmath>

namespace qel::scala
{
namespace
{
bool isBlank (char c) noexcept
{
    // Counting the carriage return as blank lets files with CRLF line ends read like those with LF
    // alone.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed (std::string_view text) noexcept
{
    while (! text.empty() && isBlank (text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isBlank (text.back()))
        text.remove_suffix (1);
    return text;
}

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}
}

std::vector<Line> contentLines (std::string_view text)
{
    // Whatever follows a NUL byte is ignored.
    if (const auto nul = text.find ('\0'); nul != std::string_view::npos)
        text = text.substr (0, nul);

    std::vector<Line> lines;
    int number = 0;
    while (! text.empty())
    {
        const auto end = text.find ('\n');
        const auto line = trimmed (text.substr (0, end));
        // On a last line without a newline, end is npos and end + 1 would wrap to 0, leaving the
        // loop running forever.
        text.remove_prefix (end == std::string_view::npos ? text.size() : end + 1);
        // Comments and blank lines are counted too, so the number matches the line in the file,
        // starting at 1.
        ++number;

        if (! line.empty() && line.front() == '!')
            continue;
        // Blank lines carry nothing, except where the description stands.
        if (line.empty() && ! lines.empty())
            continue;
        lines.push_back ({ number, line });
    }
    return lines;
}

std::string_view firstWord (std::string_view line) noexcept
{
    line = trimmed (line);
    std::size_t end = 0;
    while (end < line.size() && ! isBlank (line[end]))
        ++end;
    return line.substr (0, end);
}

std::optional<std::int64_t> wholeNumber (std::string_view word) noexcept
{
    const bool negative = ! word.empty() && word.front() == '-';
    if (! word.empty() && (word.front() == '-' || word.front() == '+'))
        word.remove_prefix (1);
    // from_chars takes a minus sign itself, so without this digit test "--5" would pass.
    if (word.empty() || ! isDigit (word.front()))
        return std::nullopt;

    std::int64_t value = 0;
    const auto [end, error] = std::from_chars (word.data(), word.data() + word.size(), value);
    // Up to 2^53 each whole number converts to double exactly.
    constexpr std::int64_t largest = std::int64_t { 1 } << 53;
    // The end check refuses trailing characters, as in "12a".
    if (error != std::errc() || end != word.data() + word.size() || value > largest)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> decimalNumber (std::string_view word) noexcept
{
    // Digits with one point among them and at least one digit, perhaps signed:
    // read without the locale, which a host may have set to a decimal comma.
    const bool negative = ! word.empty() && word.front() == '-';
    if (! word.empty() && (word.front() == '-' || word.front() == '+'))
        word.remove_prefix (1);

    int points = 0, digits = 0;
    for (const char c : word)
    {
        if (c == '.')
            ++points;
        else if (isDigit (c))
            ++digits;
        else
            return std::nullopt;
    }
    // Both ".5" and "5." pass; "5", "." and "1.2.3" do not.
    if (points != 1 || digits == 0)
        return std::nullopt;

    double value = 0.0;
    const auto [end, error] = std::from_chars (word.data(), word.data() + word.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != word.data() + word.size() || ! std::isfinite (value))
        return std::nullopt;
    return negative ? -value : value;
}

std::string at (const Line& line, const std::string& message)
{
    return "line " + std::to_string (line.number) + ": " + message;
}
}

/*
 * Reads a scale from text into cents above degree 0, and extends it over all degrees by repeating
 * its period. parse checks the description, the count and the number of lines before it converts
 * any pitch through pitchCents. centsOfDegree and periodCents need at least one pitch, which both
 * parse and equalTemperament provide.
 */
#include "tuning/ScalaScale.h"

#include "tuning/ScalaText.h"

#include <cmath>

namespace qel
{
namespace
{
// A pitch line's value in cents: cents have a point, ratios are "n/d" or "n".
std::variant<double, std::string> pitchCents (const scala::Line& line)
{
    const auto word = scala::firstWord (line.text);
    // The point alone decides the kind: "2.0" is two cents, while "2" is the ratio 2/1, or 1200
    // cents.
    if (word.find ('.') != std::string_view::npos)
    {
        if (const auto cents = scala::decimalNumber (word))
            return *cents;
        return scala::at (line, "\"" + std::string (word) + "\" is not a value in cents");
    }

    const auto slash = word.find ('/');
    // Without a slash, substr up to npos takes the whole word as the numerator, and the
    // denominator becomes 1.
    const auto numerator = scala::wholeNumber (word.substr (0, slash));
    const auto denominator =
        slash == std::string_view::npos ? std::optional<std::int64_t> { 1 } : scala::wholeNumber (word.substr (slash + 1));
    if (! numerator || ! denominator)
        return scala::at (line, "\"" + std::string (word) + "\" is neither cents nor a ratio");
    if (*denominator == 0)
        return scala::at (line, "the ratio " + std::string (word) + " has a denominator of zero");
    // The logarithm below needs a positive quotient, so signs are refused even where two minuses
    // would cancel.
    if (*numerator <= 0 || *denominator <= 0)
        return scala::at (line, "the ratio " + std::string (word) + " is not above zero");

    return 1200.0 * std::log2 (static_cast<double> (*numerator) / static_cast<double> (*denominator));
}
}

double ScalaScale::centsOfDegree (long degree) const noexcept
{
    const long n = static_cast<long> (cents.size());
    // Floor division keeps the step from 0 to n - 1 for negative degrees too. In 12 equal steps,
    // degree -1 is octave -1, step 11: -1200 + 1100 = -100 cents; degree 14 is 1200 + 200 = 1400.
    const long octave = degree >= 0 ? degree / n : -((n - 1 - degree) / n);
    const long step = degree - octave * n;
    // Degree 0 is not stored, so step k sits at index k - 1.
    const double withinOctave = step == 0 ? 0.0 : cents[static_cast<std::size_t> (step - 1)];
    return static_cast<double> (octave) * periodCents() + withinOctave;
}

ScalaScale ScalaScale::equalTemperament()
{
    ScalaScale scale;
    scale.description = "12-tone equal temperament";
    for (int step = 1; step <= 12; ++step)
        scale.cents.push_back (100.0 * step);
    return scale;
}

std::variant<ScalaScale, std::string> ScalaScale::parse (std::string_view text)
{
    if (text.size() > maximumBytes)
        return std::string ("the file is larger than a scale can be (64 KB)");

    const auto lines = scala::contentLines (text);
    if (lines.empty())
        return std::string ("the file is empty: it has no description line");

    // contentLines keeps a blank first line, so the description may be empty without shifting the
    // count line.
    ScalaScale scale;
    scale.description = std::string (lines[0].text);
    if (lines.size() < 2)
        return std::string ("no pitches: the line with the number of pitches is missing");

    const auto& countLine = lines[1];
    const auto count = scala::wholeNumber (scala::firstWord (countLine.text));
    if (! count)
        return scala::at (countLine, "\"" + std::string (countLine.text) + "\" is not the number of pitches");
    if (*count <= 0)
        return scala::at (countLine, "no pitches: the scale must have at least one");
    if (*count > maximumPitches)
        return scala::at (countLine, "too many pitches: at most " + std::to_string (maximumPitches));

    const auto listed = lines.size() - 2;
    if (listed < (std::size_t) *count)
        return "the scale counts " + std::to_string (*count) + " pitches but lists " + std::to_string (listed);
    // More lines than counted means index 2 + count exists, and it is the first surplus line.
    if (listed > (std::size_t) *count)
        return scala::at (lines[2 + (std::size_t) *count],
                          "too many lines: the scale counts " + std::to_string (*count) + " pitches");

    // Pitches keep the order of the file; they are neither sorted nor required to rise.
    for (std::size_t i = 2; i < lines.size(); ++i)
    {
        auto cents = pitchCents (lines[i]);
        if (auto* message = std::get_if<std::string> (&cents))
            return std::move (*message);
        scale.cents.push_back (std::get<double> (cents));
    }
    return scale;
}
}

#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qel
{
// A scale in the Scala format (.scl): comment lines begin with "!"; the first
// other line describes the scale, the next gives the number of pitches, and that
// many pitch lines follow, each a value in cents (with a ".") or a ratio ("3/2",
// or a whole number), perhaps followed by text. The first degree, 1/1, is
// implicit; the last pitch is the period after which the scale repeats.
struct ScalaScale
{
    std::string description;
    std::vector<double> cents; // degrees 1 to n, in cents above degree 0

    int size() const noexcept { return (int) cents.size(); }
    double periodCents() const noexcept { return cents.back(); }

    // Cents above degree 0 of any degree, the scale repeated by its period.
    double centsOfDegree (long degree) const noexcept;

    // Twelve equal steps of 100 cents to the octave of 1200.
    static ScalaScale equalTemperament();

    // The largest scale read: far more than any tuning needs, and a bound on what
    // a damaged file makes the reader hold.
    static constexpr int maximumPitches = 1024;
    static constexpr std::size_t maximumBytes = 1 << 16;

    // The scale, or a one-line message saying what is wrong and where.
    static std::variant<ScalaScale, std::string> parse (std::string_view text);
};
}

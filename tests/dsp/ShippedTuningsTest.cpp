/*
 * Reads the list of shipped tunings, then takes each file through the whole path: text, parsed
 * scale, key frequencies. The intervals stated in a file's comments are picked out of the same
 * text separately from the parser, so the two readings check each other.
 */
#include "BuildPaths.h"
#include "tuning/KeyTuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Every tuning the instrument ships, as the list of shipped files names them: it
// reads, it tunes every key, and each interval its own comment states ("! degree
// N: cents") is what the scale holds.
namespace
{
// A file that cannot be opened gives an empty string rather than an error.
std::string textOf (const std::string& path)
{
    std::ifstream file (path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A missing list gives no names, which the test's count then catches.
std::vector<std::string> shippedFiles()
{
    std::ifstream list (std::string (qel::test::tuningsFolder) + "/shipped.txt");
    std::vector<std::string> names;
    for (std::string name; std::getline (list, name);)
        if (! name.empty())
            names.push_back (name);
    return names;
}

struct StatedInterval
{
    long degree;
    double cents;
};

std::vector<StatedInterval> statedIntervals (const std::string& text)
{
    std::vector<StatedInterval> stated;
    std::istringstream lines (text);
    for (std::string line; std::getline (lines, line);)
    {
        long degree = 0;
        double cents = 0.0;
        // Both numbers must be read for a line to count, so "! degree 7: 701.955" gives 7 and
        // 701.955, while other lines are passed over.
        if (std::sscanf (line.c_str(), "! degree %ld: %lf", &degree, &cents) == 2)
            stated.push_back ({ degree, cents });
    }
    return stated;
}
}

TEST (ShippedTunings, EachReadsTunesEveryKeyAndHoldsTheIntervalsItsCommentStates)
{
    const auto files = shippedFiles();
    // Has to change whenever a tuning is added to or dropped from the list.
    ASSERT_EQ (files.size(), 5u);
    for (const auto& name : files)
    {
        SCOPED_TRACE (name);
        const auto text = textOf (std::string (qel::test::tuningsFolder) + "/" + name);
        const auto parsed = qel::ScalaScale::parse (text);
        // Must stop the test on failure, since std::get below would throw; the parser's message is
        // fetched only then.
        ASSERT_TRUE (std::holds_alternative<qel::ScalaScale> (parsed)) << std::get<std::string> (parsed);
        const auto& scale = std::get<qel::ScalaScale> (parsed);
        EXPECT_FALSE (scale.description.empty());

        const auto stated = statedIntervals (text);
        // Keeps the loop below from passing by having nothing to compare.
        EXPECT_GE (stated.size(), 3u);
        for (const auto& interval : stated)
            EXPECT_NEAR (scale.centsOfDegree (interval.degree), interval.cents, 0.0005) << "degree " << interval.degree;

        const auto tuning = qel::KeyTuning::make (&scale, nullptr, qel::KeyTuning::standardPitch);
        ASSERT_TRUE (std::holds_alternative<qel::KeyTuning> (tuning));
        for (int key = 0; key < qel::KeyTuning::numKeys; ++key)
            EXPECT_TRUE (std::isfinite (std::get<qel::KeyTuning> (tuning).hz[(size_t) key])) << "key " << key;
    }
}

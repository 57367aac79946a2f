/*
 * Feeds short scale and keyboard-mapping texts to the parsers and checks either the values read or
 * the exact wording of the problem. A parse gives a variant that holds the parsed object or a
 * message, and problemOf turns both outcomes into text that can be compared. Parsed scales and
 * mappings then go by pointer into KeyTuning::make, where a null pointer stands for no scale or no
 * mapping. The resulting frequencies per key are compared with equal temperament or with cents
 * worked out by hand.
 */
#include "tuning/KeyTuning.h"
#include "tuning/NoteFrequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// A successful parse gives the fixed text "(no problem)", so a bad input that is wrongly accepted
// shows up as a plain text mismatch instead of an exception from std::get.
template <typename Parsed>
std::string problemOf (const std::variant<Parsed, std::string>& parsed)
{
    const auto* message = std::get_if<std::string> (&parsed);
    return message != nullptr ? *message : std::string ("(no problem)");
}

// The scale text must be valid, because std::get throws on a message. A problem in the mapping
// text itself is returned first; KeyTuning::make is reached only with a mapping that parsed, so
// its message is about the mapping and the scale together.
std::string mappingProblem (const std::string& scaleText, const std::string& mappingText)
{
    const auto scale = std::get<qel::ScalaScale> (qel::ScalaScale::parse (scaleText));
    const auto mapping = qel::KeyboardMapping::parse (mappingText);
    if (! std::holds_alternative<qel::KeyboardMapping> (mapping))
        return problemOf (mapping);
    return problemOf (qel::KeyTuning::make (&scale, &std::get<qel::KeyboardMapping> (mapping), 440.0));
}

// Steps of 240 cents up to the octave at 1200. The starting pitch is implied and not listed, so
// five listed pitches give degrees 0 to 5.
const std::string fiveSteps = "five\n5\n240.\n480.\n720.\n960.\n2/1\n";
}

TEST (TuningFiles, AScaleReadsAsThePublishedFormatDescribesIt)
{
    // Comments anywhere, blanks around values, text after them, a Windows line
    // end, cents with a point (even a bare one) and ratios with and without a slash.
    const auto parsed = qel::ScalaScale::parse ("! test.scl\r\n"
                                                "!\n"
                                                "A test scale: 1/1 is implied\r\n"
                                                " 6\n"
                                                "! the pitches\n"
                                                "  100.0  a semitone\n"
                                                "\t3/2\n"
                                                "-5.5\n"
                                                "700.\n"
                                                "5\n"
                                                "2/1 the octave\n");
    // Stops the test here with the parser's message; the std::get below would throw on a failed
    // parse.
    ASSERT_TRUE (std::holds_alternative<qel::ScalaScale> (parsed)) << problemOf (parsed);
    const auto& scale = std::get<qel::ScalaScale> (parsed);
    EXPECT_EQ (scale.description, "A test scale: 1/1 is implied");
    ASSERT_EQ (scale.size(), 6);
    EXPECT_EQ (scale.cents[0], 100.0);
    // 3/2 comes to about 701.955 cents. The logarithm rounds, hence the comparison within a few
    // units in the last place, while values written in cents must match exactly.
    EXPECT_DOUBLE_EQ (scale.cents[1], 1200.0 * std::log2 (1.5));
    EXPECT_EQ (scale.cents[2], -5.5);
    EXPECT_EQ (scale.cents[3], 700.0);
    // Without a point or a slash, "5" is the ratio 5/1, about 2786.3 cents, and not 5 cents.
    EXPECT_DOUBLE_EQ (scale.cents[4], 1200.0 * std::log2 (5.0));
    EXPECT_EQ (scale.periodCents(), 1200.0);

    // Degrees wrap by the period, both ways.
    EXPECT_EQ (scale.centsOfDegree (0), 0.0);
    EXPECT_EQ (scale.centsOfDegree (6), 1200.0);
    // With six pitches, degree 7 is one period plus degree 1: 1200 + 100.
    EXPECT_EQ (scale.centsOfDegree (7), 1300.0);
    EXPECT_EQ (scale.centsOfDegree (-6), -1200.0);
    // The division rounds down, not towards zero: -5 is period -1 plus degree 1, so -1200 + 100 =
    // -1100.
    EXPECT_EQ (scale.centsOfDegree (-5), -1100.0);

    // A blank description is a description.
    const auto blank = qel::ScalaScale::parse ("\n1\n1200.0\n");
    ASSERT_TRUE (std::holds_alternative<qel::ScalaScale> (blank)) << problemOf (blank);
    EXPECT_EQ (std::get<qel::ScalaScale> (blank).description, "");
}

TEST (TuningFiles, ABadScaleSaysWhatIsWrongAndWhere)
{
    struct Case
    {
        const char* text;
        const char* problem;
    };
    // Line numbers in the messages count from 1. A shortfall is known only at the end of the text,
    // so it names no line. A count of 1025 is refused on its own line, before the absence of
    // pitches could matter. The numerator of twenty nines does not fit in 64 bits and is reported
    // as unreadable rather than wrapped.
    const Case cases[] = {
        { "", "the file is empty: it has no description line" },
        { "! only a comment\n", "the file is empty: it has no description line" },
        { "no pitches\n", "no pitches: the line with the number of pitches is missing" },
        { "no pitches\n0\n", "line 2: no pitches: the scale must have at least one" },
        { "bad count\nmany\n100.0\n", "line 2: \"many\" is not the number of pitches" },
        { "bad ratio\n2\n3/x\n2/1\n", "line 3: \"3/x\" is neither cents nor a ratio" },
        { "bad ratio\n2\n3//2\n2/1\n", "line 3: \"3//2\" is neither cents nor a ratio" },
        { "zero ratio\n2\n0/1\n2/1\n", "line 3: the ratio 0/1 is not above zero" },
        { "zero denominator\n2\n3/0\n2/1\n", "line 3: the ratio 3/0 has a denominator of zero" },
        { "negative ratio\n2\n-3/2\n2/1\n", "line 3: the ratio -3/2 is not above zero" },
        { "bad cents\n2\n1.2.3\n2/1\n", "line 3: \"1.2.3\" is not a value in cents" },
        { "huge\n1\n99999999999999999999/1\n", "line 3: \"99999999999999999999/1\" is neither cents nor a ratio" },
        { "too few\n3\n100.0\n2/1\n", "the scale counts 3 pitches but lists 2" },
        { "too many lines\n2\n100.0\n2/1\n300.0\n", "line 5: too many lines: the scale counts 2 pitches" },
        { "too many pitches\n1025\n", "line 2: too many pitches: at most 1024" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (problemOf (qel::ScalaScale::parse (c.text)), c.problem) << c.text;

    // The size is checked before the content: these 70000 characters form a single comment line,
    // which would otherwise be reported as an empty file.
    EXPECT_EQ (problemOf (qel::ScalaScale::parse (std::string (70000, '!'))), "the file is larger than a scale can be (64 KB)");
}

TEST (TuningFiles, AMappingReadsAsThePublishedFormatDescribesIt)
{
    // In order: pattern size 5, first key 10, last key 100, key 60 where the pattern starts,
    // reference key 62, its frequency, and degree 4 as the formal octave. The entries follow,
    // three of them for five places.
    const auto parsed = qel::KeyboardMapping::parse ("! test.kbm\n"
                                                     "5 ! size of the pattern\n"
                                                     "10\n"
                                                     "100\n"
                                                     "60\n"
                                                     "62\n"
                                                     "300\n"
                                                     "4\n"
                                                     "0\n"
                                                     "x\n"
                                                     "2\n");
    ASSERT_TRUE (std::holds_alternative<qel::KeyboardMapping> (parsed)) << problemOf (parsed);
    const auto& mapping = std::get<qel::KeyboardMapping> (parsed);
    EXPECT_EQ (mapping.referenceHz, 300.0);

    // Keys step through the pattern; entries left out are "x", and keys outside
    // the range do not sound.
    struct Expected
    {
        int key;
        bool sounds;
        long degree, octaves;
    };
    // Key 65 is five above 60, so it starts the next pattern: entry 0, octave 1. Key 57 is three
    // below, which rounds down to octave -1 and entry 2. Key 58 falls on entry 3, which is not
    // listed. Keys 9 and 101 lie just outside 10 to 100.
    const Expected keys[] = { { 60, true, 0, 0 }, { 61, false, 0, 0 }, { 62, true, 2, 0 },  { 63, false, 0, 0 },
                              { 65, true, 0, 1 }, { 67, true, 2, 1 },  { 58, false, 0, 0 }, { 57, true, 2, -1 },
                              { 9, false, 0, 0 }, { 101, false, 0, 0 } };
    for (const auto& k : keys)
    {
        const auto place = mapping.placeOf (k.key);
        ASSERT_EQ (place.has_value(), k.sounds) << k.key;
        if (place)
        {
            EXPECT_EQ (place->degree, k.degree) << k.key;
            EXPECT_EQ (place->octaves, k.octaves) << k.key;
        }
    }
}

TEST (TuningFiles, ABadMappingSaysWhatIsWrongAndWhere)
{
    struct Case
    {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        { "12\n0\n127\n60\n69\n", "the mapping ends early: the reference frequency is missing" },
        { "12\n0\n128\n60\n69\n440\n12\n", "line 3: the last key must be a MIDI key, 0 to 127" },
        { "12\n60\n10\n60\n69\n440\n12\n", "line 3: the last key lies below the first" },
        { "12\n0\n127\n60\n69\nloud\n12\n", "line 6: \"loud\" is not a frequency above zero" },
        { "12\n0\n127\n60\n69\n0.0\n12\n", "line 6: \"0.0\" is not a frequency above zero" },
        { "2\n0\n127\n60\n61\n440\n12\n0\nx\n", "the reference key 61 is not mapped to a degree" },
        { "2\n0\n127\n60\n60\n440\n12\n0\n1\n2\n", "line 10: too many lines: the pattern has 2 keys" },
        { "0\n0\n127\n60\n60\n440\n12\n0\n", "line 8: too many lines: the pattern has 0 keys" },
        { "2\n0\n127\n60\n60\n440\n12\n0\n-1\n", "line 9: \"-1\" is neither a scale degree nor \"x\"" },
        { "-1\n0\n127\n60\n69\n440\n12\n", "line 1: the size of the pattern must be 0 to 1024" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (problemOf (qel::KeyboardMapping::parse (c.text)), c.problem) << c.text;

    // A degree the scale does not have, in an entry or as the formal octave.
    EXPECT_EQ (mappingProblem (fiveSteps, "2\n0\n127\n60\n60\n440\n5\n0\n7\n"),
               "the mapping names degree 7, but the scale has degrees 0 to 5");
    EXPECT_EQ (mappingProblem (fiveSteps, "1\n0\n127\n60\n60\n440\n12\n0\n"),
               "the mapping names degree 12, but the scale has degrees 0 to 5");
    // Degree 5 is the period itself and still counts as part of the scale, so an entry may name
    // it.
    EXPECT_EQ (mappingProblem (fiveSteps, "2\n0\n127\n60\n60\n440\n5\n0\n5\n"), "(no problem)");
}

TEST (TuningFiles, TwelveEqualStepsGiveEqualTemperamentExactly)
{
    const auto scale = std::get<qel::ScalaScale> (qel::ScalaScale::parse (
        "twelve\n12\n100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n700.0\n800.0\n900.0\n1000.0\n1100.0\n2/1\n"));
    const auto tuning = std::get<qel::KeyTuning> (qel::KeyTuning::make (&scale, nullptr, 440.0));
    const auto standard = qel::KeyTuning::standard();
    for (int key = 0; key < 128; ++key)
    {
        // Compared without tolerance: a scale of exact hundreds must give the same doubles as the
        // standard tuning, not merely close ones.
        EXPECT_EQ (tuning.hz[(size_t) key], standard.hz[(size_t) key]) << key;
        EXPECT_EQ (standard.hz[(size_t) key], qel::equalTemperamentHz (key)) << key;
    }

    // And with no scale at all; another reference pitch moves every key by its ratio.
    const auto none = std::get<qel::KeyTuning> (qel::KeyTuning::make (nullptr, nullptr, 440.0));
    EXPECT_EQ (none.hz, standard.hz);
    const auto baroque = std::get<qel::KeyTuning> (qel::KeyTuning::make (nullptr, nullptr, 415.0));
    for (int key = 0; key < 128; ++key)
        EXPECT_NEAR (baroque.hz[(size_t) key] / standard.hz[(size_t) key], 415.0 / 440.0, 1.0e-13) << key;
}

TEST (TuningFiles, AMappingTunesItsReferenceKeyAndStepsTheScaleFromThere)
{
    // Five steps of 240 cents; a three-key pattern (degrees 0, 1, silent) that
    // moves by the formal octave, degree 5; key 61 at 300 Hz.
    const auto scale = std::get<qel::ScalaScale> (qel::ScalaScale::parse (fiveSteps));
    // Three-key pattern, keys 20 to 100, starting at key 60.
    const auto mapping = std::get<qel::KeyboardMapping> (qel::KeyboardMapping::parse ("3\n20\n100\n60\n61\n300.0\n5\n0\n1\nx\n"));
    const auto tuning = std::get<qel::KeyTuning> (qel::KeyTuning::make (&scale, &mapping, 440.0));

    struct Expected
    {
        int key;
        double centsFromReference; // NaN: silent
    };
    const double silent = std::nan ("");
    // Cents are the key's own minus the reference's 240. Key 63 starts the next pattern: 1200 + 0
    // - 240 = 960. Key 58 is entry 1 one pattern down: -1200 + 240 - 240 = -1200. Key 59 falls on
    // the silent entry; 19 and 101 are out of range.
    const Expected keys[] = { { 61, 0.0 },    { 60, -240.0 },  { 62, silent },  { 63, 960.0 },  { 64, 1200.0 },
                              { 59, silent }, { 58, -1200.0 }, { 57, -1440.0 }, { 19, silent }, { 101, silent } };
    for (const auto& k : keys)
    {
        if (std::isnan (k.centsFromReference))
        {
            EXPECT_FALSE (tuning.sounds (k.key)) << k.key;
            continue;
        }
        ASSERT_TRUE (tuning.sounds (k.key)) << k.key;
        EXPECT_NEAR (tuning.hz[(size_t) k.key], 300.0 * std::pow (2.0, k.centsFromReference / 1200.0), 1.0e-9) << k.key;
    }
    // At 440 Hz the reference pitch changes nothing, so the mapping's frequency must come through
    // unrounded.
    EXPECT_EQ (tuning.hz[61], 300.0);

    // The reference pitch moves a mapping's own frequency by its ratio to 440 Hz.
    const auto lower = std::get<qel::KeyTuning> (qel::KeyTuning::make (&scale, &mapping, 415.0));
    EXPECT_DOUBLE_EQ (lower.hz[61], 300.0 * 415.0 / 440.0);
}

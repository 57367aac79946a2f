/*
 * Checks the processor's eight built-in programs: their count and names, the values each one sets,
 * and what reselecting, a bad index or renaming does. One helper overwrites all eight parameters
 * with recognisable plain values and another takes a snapshot of them. Tests compare a snapshot
 * from before a call with one from after it, so a write to an unlisted parameter shows as clearly
 * as a missing one. Selecting a program is thus held to be a partial update, not a reset.
 */
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{
// The order matters: setSentinels pairs these ids by index with its own array, so a new id needs a
// sentinel at the same position.
const char* const allIds[] = { "material", "decay", "bright", "strike", "inharm", "space", "drive", "volume" };

std::map<juce::String, float> plainValues (SorvekProcessor& processor)
{
    std::map<juce::String, float> values;
    for (const auto* id : allIds)
        values[id] = processor.apvts.getRawParameterValue (id)->load();
    return values;
}

// Values no preset uses, so that any change shows.
void setSentinels (ProcessorRig& rig)
{
    const float sentinels[] = { 1.0f, 0.123f, 0.234f, 0.345f, 0.456f, 0.567f, 0.678f, -12.3f };
    for (size_t i = 0; i < std::size (allIds); ++i)
        rig.setParameter (allIds[i], sentinels[i]);
}
}

TEST (Programs, FreshInstanceReportsProgramZeroWithoutApplyingIt)
{
    SorvekProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 8);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Church Bell");
    EXPECT_EQ (processor.getProgramName (7), "Deep Gong");
    EXPECT_EQ (processor.getProgramName (8), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    // Church Bell sets decay to 0.8, so reading 0.5 here proves that program 0 is only reported,
    // not applied.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("decay")->load(), 0.5f);
}

TEST (Programs, EachProgramHasItsNameAndSetsExactlyItsListedParameters)
{
    // The factory presets as specified; "none" leaves the parameter as it was.
    struct Row
    {
        const char* name;
        float material, decay, bright, strike, inharm, drive;
    };
    // A negative marker cannot clash with a listed value, since those run from 0 to 3.
    constexpr float none = -1.0f;
    const Row table[] = {
        { "Church Bell", 0, 0.8f, 0.5f, 0.4f, none, none },  { "Marimba", 1, 0.25f, 0.4f, 0.5f, none, none },
        { "Wine Glass", 2, 0.7f, 0.6f, 0.1f, none, none },   { "Hand Drum", 3, 0.3f, 0.3f, 0.6f, none, none },
        { "Glass Pad", 2, 0.95f, 0.45f, 0.05f, 0.1f, none }, { "Gamelan", 0, 0.55f, 0.7f, 0.5f, 0.6f, 0.2f },
        { "Music Box", 1, 0.4f, 0.8f, 0.3f, none, none },    { "Deep Gong", 0, 1.0f, 0.2f, 0.6f, 0.8f, none },
    };

    for (int program = 0; program < 8; ++program)
    {
        const auto& row = table[program];
        SCOPED_TRACE (row.name);
        // A fresh rig for each program keeps values set by one from hiding a gap in the next.
        ProcessorRig rig;
        EXPECT_EQ (rig.processor.getProgramName (program), row.name);
        setSentinels (rig);
        const auto before = plainValues (rig.processor);

        rig.processor.setCurrentProgram (program);
        EXPECT_EQ (rig.processor.getCurrentProgram(), program);

        // Start from the snapshot and replace only what the row lists. For Marimba, decay becomes
        // 0.25 while inharm stays at 0.456 and drive at 0.678.
        auto expected = before;
        const std::pair<const char*, float> listed[] = { { "material", row.material }, { "decay", row.decay },
                                                         { "bright", row.bright },     { "strike", row.strike },
                                                         { "inharm", row.inharm },     { "drive", row.drive } };
        for (const auto& [id, value] : listed)
            if (value != none)
                expected[id] = value;

        const auto after = plainValues (rig.processor);
        for (const auto* id : allIds)
            EXPECT_NEAR (after.at (id), expected.at (id), 1.0e-6f) << id;
    }
}

TEST (Programs, HandDrumTextsAndReselectingReapplies)
{
    ProcessorRig rig;
    rig.processor.setCurrentProgram (3);
    EXPECT_EQ (rig.processor.apvts.getParameter ("material")->getCurrentValueAsText(), "Membrane");
    EXPECT_EQ (rig.processor.apvts.getParameter ("strike")->getCurrentValueAsText(), "60 %");

    // Editing a parameter leaves the program index at 3, so the next call selects the index
    // already current. It must still write 0.3 over the 0.9.
    rig.setParameter ("decay", 0.9f);
    EXPECT_EQ (rig.processor.getCurrentProgram(), 3);
    rig.processor.setCurrentProgram (3);
    EXPECT_FLOAT_EQ (rig.processor.apvts.getRawParameterValue ("decay")->load(), 0.3f);

    rig.processor.setCurrentProgram (7);
    EXPECT_EQ (rig.processor.apvts.getParameter ("decay")->getCurrentValueAsText(), "100 %");
}

TEST (Programs, OutOfRangeIndicesAndRenamingChangeNothing)
{
    ProcessorRig rig;
    rig.processor.setCurrentProgram (2);
    // Set after selecting program 2, so that a bad index which merely reapplied the current
    // program would also be noticed.
    setSentinels (rig);
    const auto before = plainValues (rig.processor);

    // 8 and -1 are the nearest neighbours of the valid range 0 to 7.
    for (const int index : { 8, -1, 1000, std::numeric_limits<int>::min() })
        rig.processor.setCurrentProgram (index);
    rig.processor.changeProgramName (0, "Renamed");

    EXPECT_EQ (plainValues (rig.processor), before);
    EXPECT_EQ (rig.processor.getCurrentProgram(), 2);
    EXPECT_EQ (rig.processor.getProgramName (0), "Church Bell");
}

TEST (Programs, SelectionNotifiesListenersOfTheParameters)
{
    struct Counter final : juce::AudioProcessorParameter::Listener
    {
        int changes = 0;
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
    } counter;

    SorvekProcessor processor;
    auto* decay = processor.apvts.getParameter ("decay");
    decay->addListener (&counter);
    // Marimba moves decay from its initial 0.5 to 0.25, a real change, which must reach the
    // listener exactly once.
    processor.setCurrentProgram (1);
    decay->removeListener (&counter);
    EXPECT_EQ (counter.changes, 1);
}

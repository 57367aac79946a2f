/*
 * Pins down what a host sees of the parameters: order, ranges, defaults and texts, and the ways
 * between normalised value, plain value and text. Hosts speak in values from 0 to 1 while the
 * tables here hold plain units, so results are converted through the parameter's own range before
 * they are compared. The table-driven conversion tests build a new processor for each case, so
 * that one case's value cannot reach the next.
 */
#include "plugin/parameters/Parameters.h"
#include "plugin/processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float minimum, maximum, interval, skew, defaultPlain;
    const char* defaultText;
};

// Rows stand in the order in which the host gets the parameters, as the test matches them by
// index. Volume alone is skewed.
const ExpectedParameter expectedParameters[] = {
    { "material", "Material", 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "Bell" },
    { "decay", "Decay", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f, "50 %" },
    { "bright", "Brightness", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f, "50 %" },
    { "strike", "Strike", 0.0f, 1.0f, 0.001f, 1.0f, 0.3f, "30 %" },
    { "inharm", "Inharmonic", 0.0f, 1.0f, 0.001f, 1.0f, 0.3f, "30 %" },
    { "space", "Space", 0.0f, 1.0f, 0.001f, 1.0f, 0.35f, "35 %" },
    { "drive", "Drive", 0.0f, 1.0f, 0.001f, 1.0f, 0.1f, "10 %" },
    { "volume", "Volume", -60.0f, 6.0f, 0.1f, 2.5f, -8.0f, "-8.0 dB" },
};

// The index must be below the parameter count, which the caller asserts first, and the parameter
// has to be a ranged one for the cast to hold.
juce::RangedAudioParameter& parameterAt (SorvekProcessor& processor, int index)
{
    return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
}
}

TEST (Parameters, HostSeesEightInOrderWithRangesDefaultsAndTexts)
{
    SorvekProcessor processor;
    ASSERT_EQ (processor.getParameters().size(), 8);

    for (int i = 0; i < 8; ++i)
    {
        const auto& expected = expectedParameters[i];
        auto& parameter = parameterAt (processor, i);
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (parameter.getParameterID(), expected.id);
        EXPECT_EQ (parameter.getName (100), expected.name);
        // The texts carry the unit themselves, as in "50 %", so a label would show it twice in a
        // host that appends one.
        EXPECT_EQ (parameter.getLabel(), "");
        EXPECT_TRUE (parameter.isAutomatable());
        EXPECT_FALSE (parameter.isMetaParameter());

        const auto& range = parameter.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.minimum);
        EXPECT_FLOAT_EQ (range.end, expected.maximum);
        EXPECT_FLOAT_EQ (range.interval, expected.interval);
        EXPECT_FLOAT_EQ (range.skew, expected.skew);
        EXPECT_FALSE (range.symmetricSkew);

        EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (parameter.getDefaultValue()), expected.defaultPlain);
        EXPECT_EQ (parameter.getCurrentValueAsText(), expected.defaultText);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (expected.id)->load(), expected.defaultPlain);
    }

    EXPECT_TRUE (parameterAt (processor, 0).isDiscrete());
    EXPECT_EQ (processor.apvts.state.getType().toString(), "PARAMETERS");
}

TEST (Parameters, HostNormalisedValuesMapToPlainValuesAndTexts)
{
    struct Case
    {
        const char* id;
        float normalised;
        float plain;
        const char* text;
    };
    // Values snap to the parameter's step: 0.6 * 3 = 1.8 becomes 2, Glass, and 0.4 * 3 = 1.2
    // becomes 1, Bar. Decay's 0.12345 becomes 0.123, and its text cuts that to 12 %.
    const Case cases[] = {
        { "decay", 0.12345f, 0.123f, "12 %" },  { "material", 0.6f, 2.0f, "Glass" },    { "material", 0.4f, 1.0f, "Bar" },
        { "material", 1.0f, 3.0f, "Membrane" }, { "volume", 0.0f, -60.0f, "-60.0 dB" }, { "volume", 1.0f, 6.0f, "6.0 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.normalised));
        SorvekProcessor processor;
        auto& parameter = *processor.apvts.getParameter (c.id);

        parameter.setValueNotifyingHost (c.normalised);

        EXPECT_NEAR (processor.apvts.getRawParameterValue (c.id)->load(), c.plain, 1.0e-6f);
        EXPECT_EQ (parameter.getCurrentValueAsText(), c.text);
    }
}

TEST (Parameters, VolumeDefaultSitsAtItsSkewedPosition)
{
    SorvekProcessor processor;
    const auto& volume = *processor.apvts.getParameter ("volume");
    // -8 dB lies (-8 + 60) / 66 = 0.788 of the way up the range, and the skew of 2.5 makes that
    // 0.788^2.5 = 0.551.
    EXPECT_NEAR (volume.getDefaultValue(), 0.551f, 0.001f);
}

TEST (Parameters, ValueTextsTruncatePercentAndKeepOneDecibelDecimal)
{
    struct Case
    {
        float value;
        const char* percent;
    };
    // Cutting instead of rounding keeps 0.999 at 99 %. The float nearest to 0.35 lies just below
    // it and must still read 35 %. The second argument, 2 here, does not shorten the text.
    for (const auto& c :
         { Case { 0.5f, "50 %" }, Case { 0.35f, "35 %" }, Case { 0.999f, "99 %" }, Case { 1.0f, "100 %" }, Case { 0.0f, "0 %" } })
        EXPECT_EQ (Params::percentText (c.value, 2), c.percent) << c.value;

    EXPECT_EQ (Params::decibelText (-8.0f, 1), "-8.0 dB");
    EXPECT_EQ (Params::decibelText (6.0f, 1), "6.0 dB");
    EXPECT_EQ (Params::decibelText (-60.0f, 1), "-60.0 dB");
}

TEST (Parameters, TypedTextIsReadInTheUnitShown)
{
    // What a host's value field or an editor box hands over, against the plain
    // value it gives; "keep" leaves the parameter as it was (at its default here).
    struct Case
    {
        const char* id;
        const char* text;
        std::optional<float> plain;
    };
    const std::nullopt_t keep = std::nullopt;
    // A bare number counts in the shown unit, so "0.5" for Decay is half a percent, 0.005. "150"
    // is held at the top of the range, and "12.34" ends at 0.123 through the step of 0.001. A
    // wrong unit or a second number rejects the whole text. Material takes its names in any letter
    // case, but not an index such as "2".
    const Case cases[] = {
        { "decay", "50", 0.5f },         { "decay", "50 %", 0.5f },
        { "decay", "50%", 0.5f },        { "decay", " 75 % ", 0.75f },
        { "decay", "0.5", 0.005f },      { "decay", "12.34", 0.123f },
        { "decay", "150", 1.0f },        { "decay", "-3", 0.0f },
        { "decay", "+20", 0.2f },        { "decay", "abc", keep },
        { "decay", "", keep },           { "decay", "5 0", keep },
        { "decay", "1.2.3", keep },      { "decay", "50 dB", keep },
        { "decay", "nan", keep },        { "volume", "-8", -8.0f },
        { "volume", "-8 dB", -8.0f },    { "volume", "-8.0 dB", -8.0f },
        { "volume", "-12.5dB", -12.5f }, { "volume", "10 dB", 6.0f },
        { "volume", "-100", -60.0f },    { "volume", "loud", keep },
        { "volume", "-8 %", keep },      { "material", "Glass", 2.0f },
        { "material", "glass", 2.0f },   { "material", " MEMBRANE ", 3.0f },
        { "material", "bar", 1.0f },     { "material", "Wood", keep },
        { "material", "2", keep },
    };

    for (const auto& c : cases)
    {
        SorvekProcessor processor;
        auto& parameter = *processor.apvts.getParameter (c.id);
        const float expected = c.plain.value_or (parameter.convertFrom0to1 (parameter.getValue()));
        // getValueForText returns a normalised value and sets nothing, so its result is converted
        // to plain units here; for "keep" it has to equal the current value.
        EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValueForText (c.text)), expected, 1.0e-5f)
            << c.id << " \"" << c.text << "\"";
    }
}

/*
 * Defines the plugin's parameters and the texts they are shown as and read from. createLayout
 * gives each FloatParameter a matching pair of functions, one writing a plain value with its unit
 * and one reading it back. The readers only judge whether the text is a number; limiting it to the
 * range is left to the parameter.
 */
#include "plugin/parameters/Parameters.h"

#include "plugin/parameters/ParameterTypes.h"

namespace Params
{
juce::String percentText (float value, int)
{
    // The cast drops the fraction, so 0.509 shows as 50 %.
    return juce::String (static_cast<int> (value * 100.0f)) + " %";
}

juce::String decibelText (float value, int)
{
    return juce::String (value, 1) + " dB";
}

namespace
{
// A decimal number (a sign, digits, at most one point), then optionally the unit,
// in any letter case, with or without a space before it.
std::optional<float> numberInUnit (const juce::String& text, const juce::String& unit)
{
    auto number = text.trim();
    if (number.endsWithIgnoreCase (unit))
        number = number.dropLastCharacters (unit.length()).trimEnd();

    // Stripping all leading signs and comparing lengths shows how many there were: "-8" loses one
    // and passes, "+-8" loses two and is refused. "1.2.3" fails because its first and last points
    // differ, and a unit alone leaves no digits.
    const auto digits = number.trimCharactersAtStart ("+-");
    if (number.length() - digits.length() > 1 || digits.isEmpty() || ! digits.containsOnly ("0123456789.")
        || digits.indexOfChar ('.') != digits.lastIndexOfChar ('.') || digits == ".")
        return std::nullopt;

    return number.getFloatValue();
}
}

std::optional<float> percentFromText (const juce::String& text)
{
    if (const auto percent = numberInUnit (text, "%"))
        return *percent / 100.0f;
    return std::nullopt;
}

std::optional<float> decibelsFromText (const juce::String& text)
{
    return numberInUnit (text, "dB");
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    parameters.push_back (std::make_unique<ChoiceParameter> (juce::ParameterID { ID::material, 1 }, "Material",
                                                             juce::StringArray (qel::materialNames, qel::numMaterials),
                                                             qel::rowOf (Default::voice.material)));

    const auto addPercent = [&parameters] (const juce::String& id, const juce::String& name, float defaultValue)
    {
        // All the percent parameters take their step from row 1 of the table and the volume takes
        // its from the last row, so reordering the table can change the steps.
        parameters.push_back (std::make_unique<FloatParameter> (
            juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (0.0f, 1.0f, ranges[1].interval, 1.0f),
            defaultValue, percentText, percentFromText));
    };

    addPercent (ID::decay, "Decay", Default::voice.decay);
    addPercent (ID::bright, "Brightness", Default::voice.brightness);
    addPercent (ID::strike, "Strike", Default::voice.strike);
    addPercent (ID::inharm, "Inharmonic", Default::voice.inharmonicity);
    addPercent (ID::space, "Space", Default::space);
    addPercent (ID::drive, "Drive", Default::drive);

    // The skew of 2.5 gives the louder end more of the travel: a host value of 0.5 lies about 76 %
    // of the way from the minimum to the maximum in decibels.
    parameters.push_back (std::make_unique<FloatParameter> (
        juce::ParameterID { ID::volume, 1 }, "Volume",
        juce::NormalisableRange<float> (volumeMinimum, volumeMaximum, ranges.back().interval, 2.5f, false), Default::volume,
        decibelText, decibelsFromText));

    return { parameters.begin(), parameters.end() };
}
}

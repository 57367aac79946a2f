/*
 * Builds the list of parameters for the framework's value tree state, along with the functions
 * that turn their values into text. The plain 0 to 1 controls go through one helper, while the
 * volume is added on its own because its range is skewed.
 */
#include "plugin/Parameters.h"

#include "plugin/ParameterTypes.h"

namespace Params
{
juce::String percentText (float value, int)
{
    // The cast cuts off the fraction, so 0.999 shows as 99 %.
    return juce::String (static_cast<int> (value * 100.0f)) + " %";
}

juce::String decibelText (float value, int)
{
    return juce::String (value, 1) + " dB";
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    parameters.push_back (std::make_unique<ChoiceParameter> (juce::ParameterID { ID::material, 1 }, "Material",
                                                             juce::StringArray { "Bell", "Bar", "Glass", "Membrane" }, 0));

    const auto addFloat = [&parameters] (const juce::String& id, const juce::String& name, float minimum, float maximum,
                                         float defaultValue, FloatParameter::TextFunction text)
    {
        // Steps of 0.001 with a skew of 1, so the control moves linearly.
        parameters.push_back (std::make_unique<FloatParameter> (juce::ParameterID { id, 1 }, name,
                                                                juce::NormalisableRange<float> (minimum, maximum, 0.001f, 1.0f),
                                                                defaultValue, std::move (text)));
    };

    addFloat (ID::decay, "Decay", 0.0f, 1.0f, 0.5f, percentText);
    addFloat (ID::bright, "Brightness", 0.0f, 1.0f, 0.5f, percentText);
    addFloat (ID::strike, "Strike", 0.0f, 1.0f, 0.3f, percentText);
    addFloat (ID::inharm, "Inharmonic", 0.0f, 1.0f, 0.3f, percentText);
    addFloat (ID::space, "Space", 0.0f, 1.0f, 0.35f, percentText);
    addFloat (ID::drive, "Drive", 0.0f, 1.0f, 0.1f, percentText);

    // A skew above 1 gives the loud end more of the control's travel: the halfway point is -60 +
    // 66 * 0.5^(1 / 2.5), about -10 dB, where a linear range would give -27 dB.
    parameters.push_back (std::make_unique<FloatParameter> (juce::ParameterID { ID::volume, 1 }, "Volume",
                                                            juce::NormalisableRange<float> (-60.0f, 6.0f, 0.1f, 2.5f, false),
                                                            -8.0f, decibelText));

    // The layout moves the parameters out of the vector, in the order they were added.
    return { parameters.begin(), parameters.end() };
}
}

/*
 * Holds each parameter's plain value in one atomic and converts to and from the host's 0 to 1
 * scale through the parameter's range. Non-finite input is stopped at each entry: setValue ignores
 * it, and the text methods fall back on the value held. Loads and stores are relaxed because no
 * other data is published along with the value.
 */
#include "plugin/parameters/ParameterTypes.h"

#include <cmath>

namespace
{
// Texts of a value the host got wrong show the value the parameter kept.
float usable (float normalisedValue, float current) noexcept
{
    return std::isfinite (normalisedValue) ? normalisedValue : current;
}
}

FloatParameter::FloatParameter (const juce::ParameterID& id, const juce::String& parameterName,
                                juce::NormalisableRange<float> valueRange, float defaultPlainValue, TextFunction text,
                                ValueFunction valueReader)
    : juce::RangedAudioParameter (id, parameterName),
      range (std::move (valueRange)),
      defaultValue (defaultPlainValue),
      value (defaultPlainValue),
      textOfValue (std::move (text)),
      valueOfText (std::move (valueReader))
{
}

float FloatParameter::getValue() const
{
    return convertTo0to1 (get());
}

void FloatParameter::setValue (float newValue)
{
    if (std::isfinite (newValue))
        value.store (convertFrom0to1 (newValue), std::memory_order_relaxed);
}

float FloatParameter::getDefaultValue() const
{
    // Converted on each call, while ChoiceParameter keeps its default already normalised.
    return convertTo0to1 (defaultValue);
}

int FloatParameter::getNumSteps() const
{
    // As the framework's float parameter: continuous to the host, whatever the snapping.
    return juce::AudioProcessorParameterWithID::getNumSteps();
}

juce::String FloatParameter::getText (float normalisedValue, int maximumLength) const
{
    return textOfValue (convertFrom0to1 (usable (normalisedValue, getValue())), maximumLength);
}

float FloatParameter::getValueForText (const juce::String& text) const
{
    const auto plain = valueOfText (text);
    // A reader can also return an infinite number, for instance from a very long row of digits, so
    // both cases keep the current value.
    if (! plain.has_value() || ! std::isfinite (*plain))
        return getValue();
    // Typed values outside the range go to its nearest end: 150 % in a range of 0 to 1 becomes 1.
    return convertTo0to1 (juce::jlimit (range.start, range.end, *plain));
}

ChoiceParameter::ChoiceParameter (const juce::ParameterID& id, const juce::String& parameterName,
                                  const juce::StringArray& choiceNames, int defaultIndex)
    : juce::RangedAudioParameter (id, parameterName),
      choices (choiceNames),
      range (
          [this]
          {
              // The plain value is the choice's index. With four choices the end is 3, so a host
              // value of 0.6 becomes 1.8, snaps to index 2 and reads back as about 0.667. The
              // lambda needs choices, and the default's conversion below needs range, so the order
              // of the members in the class matters.
              juce::NormalisableRange<float> indices {
                  0.0f, (float) choices.size() - 1.0f,
                  [] (float, float end, float v) { return juce::jlimit (0.0f, end, v * end); },
                  [] (float, float end, float v) { return juce::jlimit (0.0f, 1.0f, v / end); },
                  [] (float start, float end, float v) { return (float) juce::roundToInt (juce::jlimit (start, end, v)); }
              };
              indices.interval = 1.0f;
              return indices;
          }()),
      value ((float) defaultIndex),
      defaultValue (convertTo0to1 ((float) defaultIndex))
{
}

float ChoiceParameter::getValue() const
{
    return convertTo0to1 (value.load (std::memory_order_relaxed));
}

void ChoiceParameter::setValue (float newValue)
{
    if (std::isfinite (newValue))
        value.store (convertFrom0to1 (newValue), std::memory_order_relaxed);
}

float ChoiceParameter::getDefaultValue() const
{
    return defaultValue;
}

int ChoiceParameter::getNumSteps() const
{
    return choices.size();
}

juce::String ChoiceParameter::getText (float normalisedValue, int) const
{
    // The conversion has already snapped to a whole index within the list, so the cast loses
    // nothing.
    return choices[(int) convertFrom0to1 (usable (normalisedValue, getValue()))];
}

float ChoiceParameter::getValueForText (const juce::String& text) const
{
    // Its names, in any letter case; anything else leaves the choice as it is.
    const auto index = choices.indexOf (text.trim(), true);
    return index >= 0 ? convertTo0to1 ((float) index) : getValue();
}

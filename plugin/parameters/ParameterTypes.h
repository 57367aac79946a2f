#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <optional>

// The framework's float and choice parameters, except that a value that is not a
// number or is infinite, as a damaged automation lane can send, leaves the
// parameter at its last finite value instead of reaching the sound and the texts.
// Everything else (ranges, snapping, steps, texts) is as the framework's own.

class FloatParameter final : public juce::RangedAudioParameter
{
public:
    using TextFunction = std::function<juce::String (float value, int maximumLength)>;
    using ValueFunction = std::function<std::optional<float> (const juce::String& text)>;

    // valueOfText reads what textOfValue writes (and what a musician types) back
    // into a plain value; text it cannot read leaves the parameter as it is.
    FloatParameter (const juce::ParameterID& id, const juce::String& name, juce::NormalisableRange<float> range,
                    float defaultValue, TextFunction textOfValue, ValueFunction valueOfText);

    float get() const noexcept { return value.load (std::memory_order_relaxed); }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    const juce::NormalisableRange<float> range;
    const float defaultValue;
    std::atomic<float> value;
    const TextFunction textOfValue;
    const ValueFunction valueOfText;
};

class ChoiceParameter final : public juce::RangedAudioParameter
{
public:
    ChoiceParameter (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& choices, int defaultIndex);

    int getIndex() const noexcept { return juce::roundToInt (value.load (std::memory_order_relaxed)); }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    const juce::StringArray choices;

private:
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    const juce::NormalisableRange<float> range;
    std::atomic<float> value;
    const float defaultValue;
};

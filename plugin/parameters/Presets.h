#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace Presets
{
struct Preset
{
    juce::String name;
    // Parameter identifier and plain value, in the order they are applied.
    std::vector<std::pair<juce::String, float>> values;
};

// The eight factory presets; a preset's position is its program number.
const std::vector<Preset>& getFactoryPresets();
}

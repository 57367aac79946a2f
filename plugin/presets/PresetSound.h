#pragma once

#include "plugin/presets/ParameterTable.h"
#include "plugin/settings/SoundSettings.h"

#include <array>

// A sound as a preset keeps it: the eight parameters' plain values in the host's
// order, and the tuning and playing settings; with its name and the one line
// that says what it is for.
struct PresetSound
{
    juce::String name, description;
    std::array<float, Params::count> values = defaultValues();
    SoundSettings settings;

    static constexpr std::array<float, Params::count> defaultValues() noexcept
    {
        std::array<float, Params::count> defaults {};
        for (std::size_t i = 0; i < Params::count; ++i)
            defaults[i] = Params::ranges[i].defaultValue;
        return defaults;
    }

    // Whether the two play alike, whatever their names.
    bool sameSound (const PresetSound& other) const noexcept
    {
        return values == other.values && settings.sameSound (other.settings);
    }
};

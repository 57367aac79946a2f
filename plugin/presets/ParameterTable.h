#pragma once

#include "dsp/VoicePatch.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The eight host parameters as plain data: what the parameter layout builds, and
// what a preset file names, checks and fills in. Identifiers, order and ranges
// are a contract with hosts and saved projects: never change them.
namespace Params
{
namespace ID
{
inline constexpr const char* material = "material";
inline constexpr const char* decay = "decay";
inline constexpr const char* bright = "bright";
inline constexpr const char* strike = "strike";
inline constexpr const char* inharm = "inharm";
inline constexpr const char* space = "space";
inline constexpr const char* drive = "drive";
inline constexpr const char* volume = "volume";
}

// Each parameter's default, in its own units; the voice's are the engine's patch defaults.
namespace Default
{
inline constexpr qel::VoicePatch voice {};
inline constexpr float space = 0.35f;
inline constexpr float drive = 0.1f;
inline constexpr float volume = -8.0f; // dB
}

struct Range
{
    const char* id;
    float minimum, maximum, interval;
    float defaultValue; // plain
};

inline constexpr float volumeMinimum = -60.0f, volumeMaximum = 6.0f; // dB

// In the host's order.
inline constexpr std::array<Range, 8> ranges { {
    { ID::material, 0.0f, (float) (qel::numMaterials - 1), 1.0f, (float) qel::rowOf (Default::voice.material) },
    { ID::decay, 0.0f, 1.0f, 0.001f, Default::voice.decay },
    { ID::bright, 0.0f, 1.0f, 0.001f, Default::voice.brightness },
    { ID::strike, 0.0f, 1.0f, 0.001f, Default::voice.strike },
    { ID::inharm, 0.0f, 1.0f, 0.001f, Default::voice.inharmonicity },
    { ID::space, 0.0f, 1.0f, 0.001f, Default::space },
    { ID::drive, 0.0f, 1.0f, 0.001f, Default::drive },
    { ID::volume, volumeMinimum, volumeMaximum, 0.1f, Default::volume },
} };

inline constexpr std::size_t count = ranges.size();

// A parameter's place in the host's order, by its identifier.
constexpr std::optional<std::size_t> indexOf (std::string_view id) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        if (id == ranges[i].id)
            return i;
    return std::nullopt;
}
}

#pragma once

#include "dsp/ModeState.h"

namespace qel
{
// What the struck object is made of; the order is the parameter's, which saved
// projects hold by index.
enum class Material
{
    bell,
    bar,
    glass,
    membrane
};

constexpr int numMaterials = 4;

// The names musicians see, in the order of the enumeration.
constexpr const char* materialNames[numMaterials] = { "Bell", "Bar", "Glass", "Membrane" };

// A material index as a parameter holds it (a float from 0 to 3), truncated and
// brought into the table; below 0 is Bell.
constexpr Material materialOf (float index) noexcept
{
    const int truncated = static_cast<int> (index);
    return static_cast<Material> (truncated < 0 ? 0 : truncated >= numMaterials ? numMaterials - 1 : truncated);
}

constexpr int rowOf (Material material) noexcept
{
    return static_cast<int> (material);
}

// Frequency ratios of the eight modes to the note, one row per material: Bell,
// Bar, Glass, Membrane.
constexpr double materialModeRatios[numMaterials][ModeState::numModes] = {
    { 0.56, 0.92, 1.19, 1.71, 2.0, 2.74, 3.0, 3.76 },
    { 1.0, 2.76, 5.4, 8.93, 13.34, 18.64, 24.8, 31.9 },
    { 1.0, 2.32, 4.25, 6.63, 9.38, 12.5, 16.0, 19.9 },
    { 1.0, 1.59, 2.14, 2.3, 2.65, 2.92, 3.16, 3.5 },
};

// The Bell row, stretched, is divided by this, so that its lowest mode sits on the
// note itself when unstretched.
constexpr double bellFundamentalRatio = 0.56;
}

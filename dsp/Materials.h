#pragma once

#include "dsp/ModeState.h"

namespace qel
{
constexpr int numMaterials = 4;

// Frequency ratios of the eight modes to the note, one row per material: Bell,
// Bar, Glass, Membrane.
constexpr double materialModeRatios[numMaterials][ModeState::numModes] = {
    { 0.56, 0.92, 1.19, 1.71, 2.0, 2.74, 3.0, 3.76 },
    { 1.0, 2.76, 5.4, 8.93, 13.34, 18.64, 24.8, 31.9 },
    { 1.0, 2.32, 4.25, 6.63, 9.38, 12.5, 16.0, 19.9 },
    { 1.0, 1.59, 2.14, 2.3, 2.65, 2.92, 3.16, 3.5 },
};

// The Bell row, stretched, is divided by this, so that its lowest mode sits on the note itself.
constexpr double bellFundamentalRatio = 0.56;
}

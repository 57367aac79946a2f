#pragma once

#include "dsp/ModeState.h"
#include "dsp/VoicePatch.h"

#include <array>

namespace qel
{
// What a strike's modes take from the settings and the sample rate, but not from
// the note: their ratios to the fundamental, their decay factors and their weights.
struct ModeShape
{
    static constexpr int numModes = ModeState::numModes;

    std::array<double, numModes> ratio {};
    std::array<float, numModes> decayFactor {};
    std::array<float, numModes> gain {};

    // ln (0.001): a mode falls by 60 dB over its decay time.
    static constexpr double lnOneThousandth = -6.9077553;

    // Mode k's weight at a brightness of 0 to 1.
    static float gainOf (double brightness, int k) noexcept;

    // The time in which mode 0 falls by 60 dB, at a decay setting of 0 to 1.
    static float decaySeconds (float decay) noexcept { return decay * decay * 12.0f + 0.3f; }

    // The material's ratios stretched by the inharmonicity, decay times that
    // shorten up the modes, weights that follow the brightness.
    static ModeShape of (const VoicePatch& patch, double sampleRate) noexcept;
};

// The last shape, and the settings it was made for. Notes struck with settings
// that have not changed since take it as it is: a strike then needs no pow or exp
// at all, and one that changed only the brightness recomputes only the weights.
class ModeShapeCache
{
public:
    const ModeShape& shapeFor (const VoicePatch& patch, double sampleRate) noexcept;

private:
    ModeShape shape;
    Material ratioMaterial = Material::bell;
    float ratioInharmonicity = 0.0f;
    bool ratioBellInTune = false;
    bool ratiosKnown = false;
    float decaySetting = 0.0f;
    double decayRate = 0.0;
    float gainBrightness = 0.0f;
    bool gainsKnown = false;
};
}

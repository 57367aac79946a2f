#pragma once

#include "dsp/ModeBank.h"

#include <array>

namespace qel
{
// A hand on a struck object: it shortens every mode's decay by the same extra
// fall, gliding to a new amount with a time constant of a few milliseconds, so
// that the levels bend downwards without a step. Updated once per control period.
class ModeDamping
{
public:
    static constexpr int numModes = ModeBank::numModes;
    static constexpr double fullDampingSeconds = 0.1; // the extra 60 dB fall at an amount of 1
    static constexpr double glideSeconds = 0.005;

    void setSampleRate (double sampleRate) noexcept;

    // A new note with these decay factors, damped by `amount` from its first sample.
    void strike (const std::array<ModeBank::Mode, numModes>& modes, float amount) noexcept;

    // The amount the damping glides to from now on, 0 to 1.
    void dampTo (float amount) noexcept;

    bool isSettled() const noexcept { return settled; }

    // One control step: the amount glides, and the modes take the resulting decay factors.
    void update (ModeBank& modes) noexcept;

private:
    std::array<float, numModes> baseDecayFactor {};
    double current = 0.0;
    double target = 0.0;
    double sampleRate = 44100.0;
    double glideCoefficient = 0.0;
    bool settled = true;
};
}

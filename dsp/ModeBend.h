#pragma once

#include "dsp/ModeBank.h"

#include <array>

namespace qel
{
// A pitch bend of a struck object's modes. Every mode's frequency moves by the
// same ratio, 2^(semitones / 12); the bend glides to a new target with a time
// constant of a few milliseconds, updated every `controlPeriod` samples, and the
// modes keep their phases, so it never jumps. A mode the bend takes to the enable
// limit (0.45 of the sample rate) or above fades out, over `fadeSeconds`, and
// fades back in below it; on its way from the limit to half the sample rate its
// gain also falls in proportion, to 0 there, so that however fast the bend, no
// mode aliases. Frequencies and gains move sample by sample, in a straight line
// across each control period to where the period's step puts them, so that
// neither a fast glide nor a fast fade steps or clicks.
class ModeBend
{
public:
    static constexpr int numModes = ModeBank::numModes;
    static constexpr int controlPeriod = 16;
    static constexpr double glideSeconds = 0.005;
    static constexpr double fadeSeconds = 0.02;
    static constexpr double nyquist = 0.5;

    void setSampleRate (double sampleRate) noexcept;

    // The modes a note starts with at a bend of `semitones`: unbent, they are
    // `modes` exactly; bent, their increments follow the bend and a mode is
    // enabled where the bent frequency lies below the limit.
    void strike (std::array<ModeBank::Mode, numModes>& modes, double semitones) noexcept;

    // The modes' weights at full fade, unbent: they change when the brightness moves.
    void setBaseGains (const std::array<float, numModes>& gains) noexcept;

    // Where the bend glides to from now on.
    void glideTo (double semitones) noexcept;

    // Whether an update would change nothing: no glide and no fade under way.
    bool isSettled() const noexcept { return settled; }

    // One control step: the bend moves towards its target, the fades by one
    // step, and the modes take the resulting increments and gains.
    void update (ModeBank& modes) noexcept;

private:
    std::array<double, numModes> baseIncrement {};
    std::array<float, numModes> baseGain {};
    std::array<float, numModes> fade {};
    std::array<double, numModes> incrementTarget {}; // where each ramp ends
    std::array<float, numModes> gainTarget {};
    std::array<bool, numModes> enabled {};
    double current = 0.0;
    double target = 0.0;
    double ratio = 1.0;
    double glideCoefficient = 0.0;
    float fadeStep = 0.0f;
    bool settled = true;
};
}

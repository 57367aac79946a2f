#pragma once

#include "dsp/ModeState.h"

#include <array>

namespace qel
{
// The eight exponentially decaying sine modes of one struck note. Sample by
// sample, every enabled mode whose level is still 0.000001 or more advances its
// phase (wrapping at 1), adds (sin (2 pi phase) * gain) * level to the sum in
// mode order and then decays its level; a mode that falls below that level
// stops for good.
class ModeBank
{
public:
    static constexpr int numModes = ModeState::numModes;

    // The longest stretch one render call takes.
    static constexpr int chunkSize = ModeState::chunkSize;

    // A mode at or above this share of the sample rate (cycles per sample) does not sound.
    static constexpr double enableLimit = 0.45;

    struct Mode
    {
        double increment = 0.0; // phase advance per sample
        float gain = 0.0f;
        float decayFactor = 0.0f; // per-sample multiplier of the level
        bool enabled = false;
    };

    // Every mode starts at phase 0 and the given level.
    void start (const std::array<Mode, numModes>& modes, float startLevel) noexcept;

    // Phase advances and gains that move by their steps after every sample from
    // the ones given, each mode going on from its phase and level.
    struct Motion
    {
        std::array<double, numModes> increment {}, incrementStep {};
        std::array<float, numModes> gain {}, gainStep {};
    };
    void move (const Motion& motion) noexcept;

    // The per-sample multipliers of the levels from now on.
    void setDecayFactors (const std::array<float, numModes>& factors) noexcept { state.decayFactor = factors; }

    // Every level to 0 at once.
    void silence() noexcept;

    // The levels of the enabled modes added in mode order, in single precision.
    float enabledLevelSum() const noexcept;

    // Writes the sum of the modes for numSamples (1 to chunkSize) samples.
    void render (float* sums, int numSamples) noexcept;

    const ModeState& getState() const noexcept { return state; }

private:
    ModeState state;
};
}

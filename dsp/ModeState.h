#pragma once

#include <array>

namespace qel
{
// A mode, or the strike noise, below this level has stopped for good.
constexpr float inaudibleLevel = 0.000001f;

// A mode's phase in cycles times this is its sine's argument: 2 pi to eleven
// decimals, as the sound was designed. A closer value would change every sample.
constexpr double roundedTwoPi = 6.28318530718;

// The eight modes of one struck note as the mode kernels read and advance them,
// side by side in the layout they load.
struct ModeState
{
    static constexpr int numModes = 8;

    // The longest stretch one kernel call takes.
    static constexpr int chunkSize = 64;

    alignas (32) std::array<double, numModes> phase {};
    alignas (32) std::array<double, numModes> increment {};
    // What each increment and each gain moves by after every sample: 0, but while
    // a bend glides or fades a mode.
    alignas (32) std::array<double, numModes> incrementStep {};
    alignas (32) std::array<float, numModes> level {};
    alignas (32) std::array<float, numModes> decayFactor {};
    alignas (32) std::array<float, numModes> gain {};
    alignas (32) std::array<float, numModes> gainStep {};
    std::array<bool, numModes> enabled {};
};
}

#pragma once

#include "dsp/DriveSteps.h"
#include "dsp/ModeState.h"

namespace qel
{
// The engine's inner loops built for one instruction set. Every variant gives
// the same results, bit for bit; they differ only in speed.
struct Kernels
{
    const char* name;

    // out[i] = (float) std::sin (x[i]) for 0 <= x[i] < 8.
    void (*sines) (const double* x, float* out, int count) noexcept;

    // Advances the modes by numSamples (1 to ModeState::chunkSize) samples and
    // writes their sum per sample (see ModeBank).
    void (*modeSums) (ModeState& state, float* sums, int numSamples) noexcept;

    // The drive's fast path over steps.count positions. For i = 1 ... count it sets
    // antiderivatives[i] to ln (cosh (arguments[i])) within 2^-47 where
    // |arguments[i]| <= 32, outputs[i - 1] to the float of
    // (antiderivatives[i] - antiderivatives[i - 1]) / (arguments[i] - arguments[i - 1]) - tanhOfBias,
    // and settled[i - 1] to -1 where that float is the one the library's ln (cosh)
    // would give (antiderivatives[0] being within 2^-47 too), else 0. Returns
    // whether every position settled.
    bool (*driveSteps) (const DriveSteps& steps) noexcept;
};
}

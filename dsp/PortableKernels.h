#pragma once

// The kernels of a variant whose instructions every processor of the target has,
// so that its functions need no target attribute of their own.
#include "dsp/Kernels.h"
#include "dsp/LogCoshKernel.h"
#include "dsp/ModeSumKernel.h"

namespace qel::kernels
{
template <int SineLanes, bool Fused>
struct PortableKernels
{
    static void sines (const double* x, float* out, int count) noexcept { sinesOfBlocks<SineLanes, Fused> (x, out, count); }

    static void modeSums (ModeState& state, float* sums, int numSamples) noexcept
    {
        qel::kernels::modeSums<SineLanes, Fused> (state, sums, numSamples);
    }

    static bool driveSteps (const DriveSteps& steps) noexcept { return driveStepsOfBlocks (steps); }

    static constexpr Kernels table (const char* name) noexcept { return { name, sines, modeSums, driveSteps }; }
};
}

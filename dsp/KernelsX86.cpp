// x86-64 variants with vectors of four doubles: AVX, and AVX2 with fused
// multiply-adds (the AVX-512 variant has a file of its own). A target attribute
// cannot be a template argument, so each variant names its three entry points.
#include "dsp/KernelVariants.h"

#if defined(__x86_64__)
#include "dsp/LogCoshKernel.h"
#include "dsp/ModeSumKernel.h"

namespace qel::kernels
{
namespace
{
[[gnu::target ("avx")]] void sinesAvx (const double* x, float* out, int count) noexcept
{
    sinesOfBlocks<4, false> (x, out, count);
}

[[gnu::target ("avx")]] void modeSumsAvx (ModeState& state, float* sums, int numSamples) noexcept
{
    modeSums<4, false> (state, sums, numSamples);
}

[[gnu::target ("avx")]] bool driveStepsAvx (const DriveSteps& steps) noexcept
{
    return driveStepsOfBlocks (steps);
}

[[gnu::target ("avx2,fma")]] void sinesAvx2Fma (const double* x, float* out, int count) noexcept
{
    sinesOfBlocks<4, true> (x, out, count);
}

[[gnu::target ("avx2,fma")]] void modeSumsAvx2Fma (ModeState& state, float* sums, int numSamples) noexcept
{
    modeSums<4, true> (state, sums, numSamples);
}

[[gnu::target ("avx2,fma")]] bool driveStepsAvx2Fma (const DriveSteps& steps) noexcept
{
    return driveStepsOfBlocks (steps);
}
}

const Kernels avx { "avx", sinesAvx, modeSumsAvx, driveStepsAvx };
const Kernels avx2Fma { "avx2+fma", sinesAvx2Fma, modeSumsAvx2Fma, driveStepsAvx2Fma };
}
#endif

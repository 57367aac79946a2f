// The x86-64 variant with AVX-512: the mode bank's phases and sines in vectors of
// eight doubles, with fused multiply-adds. Built at -O2 (dsp/CMakeLists.txt): at
// -O3 GCC 12 splits the eight-lane fused multiply-adds into scalar instructions.
#include "dsp/KernelVariants.h"

#if defined(__x86_64__)
#include "dsp/LogCoshKernel.h"
#include "dsp/ModeSumKernel.h"

namespace qel::kernels
{
namespace
{
[[gnu::target ("avx512f,avx512dq,avx512vl,avx2,fma")]] void sinesAvx512 (const double* x, float* out, int count) noexcept
{
    sinesOfBlocks<8, true> (x, out, count);
}

[[gnu::target ("avx512f,avx512dq,avx512vl,avx2,fma")]] void modeSumsAvx512 (ModeState& state, float* sums,
                                                                            int numSamples) noexcept
{
    modeSums<8, true> (state, sums, numSamples);
}

// The drive keeps four lanes: its stretches are short and its divisions dominate.
[[gnu::target ("avx512f,avx512dq,avx512vl,avx2,fma")]] bool driveStepsAvx512 (const DriveSteps& steps) noexcept
{
    return driveStepsOfBlocks (steps);
}
}

const Kernels avx512 { "avx512", sinesAvx512, modeSumsAvx512, driveStepsAvx512 };
}
#endif

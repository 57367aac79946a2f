// The x86-64 variant with AVX-512: the mode bank's phases and sines in vectors of
// eight doubles, with fused multiply-adds. The build compiles this file at -O2:
// at -O3 GCC 12 splits the lane-by-lane fused multiply-adds of eight lanes into
// scalar instructions, which made the variant twice as slow.
#include "dsp/KernelVariants.h"

#if defined(__x86_64__)
#include "dsp/LogCoshKernel.h"
#include "dsp/ModeSumKernel.h"

namespace qel::kernels
{
__attribute__ ((target ("avx512f,avx512dq,avx512vl,avx2,fma"))) void sinesAvx512 (const double* x, float* out, int count) noexcept
{
    sinesOfBlocks<8, true> (x, out, count);
}

__attribute__ ((target ("avx512f,avx512dq,avx512vl,avx2,fma"))) void modeSumsAvx512 (ModeBank::State& state, float* sums,
                                                                                     int numSamples) noexcept
{
    modeSums<8, true> (state, sums, numSamples);
}

// The drive keeps four lanes: its chunks are short and its divisions dominate.
__attribute__ ((target ("avx512f,avx512dq,avx512vl,avx2,fma"))) bool driveStepsAvx512 (const double* arguments,
                                                                                       double* antiderivatives, double tanhOfBias,
                                                                                       float* outputs, std::int64_t* settled,
                                                                                       int count) noexcept
{
    return driveStepsOfBlocks (arguments, antiderivatives, tanhOfBias, outputs, settled, count);
}
}
#endif

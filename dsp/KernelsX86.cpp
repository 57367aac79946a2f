// x86-64 variants: four lanes of doubles with AVX, with AVX2 and fused
// multiply-adds, and eight with AVX-512 for the mode bank. The last one multiplies
// and adds apart: GCC 12 turns the lane-by-lane fused form of eight lanes into
// scalar instructions at -O3 (twice as slow), the separate form into vector ones.
#include "dsp/KernelVariants.h"

#if defined(__x86_64__)
#include "dsp/LogCoshKernel.h"
#include "dsp/ModeSumKernel.h"

namespace qel::kernels
{
__attribute__ ((target ("avx"))) void sinesAvx (const double* x, float* out, int count) noexcept
{
    sinesOfBlocks<4, false> (x, out, count);
}

__attribute__ ((target ("avx"))) void modeSumsAvx (ModeBank::State& state, float* sums, int numSamples) noexcept
{
    modeSums<4, false> (state, sums, numSamples);
}

__attribute__ ((target ("avx"))) bool driveStepsAvx (const double* arguments, double* antiderivatives, double tanhOfBias, float* outputs,
                        std::int64_t* settled, int count) noexcept
{
    return driveStepsOfBlocks (arguments, antiderivatives, tanhOfBias, outputs, settled, count);
}

__attribute__ ((target ("avx2,fma"))) void sinesAvx2Fma (const double* x, float* out, int count) noexcept
{
    sinesOfBlocks<4, true> (x, out, count);
}

__attribute__ ((target ("avx2,fma"))) void modeSumsAvx2Fma (ModeBank::State& state, float* sums, int numSamples) noexcept
{
    modeSums<4, true> (state, sums, numSamples);
}

__attribute__ ((target ("avx2,fma"))) bool driveStepsAvx2Fma (const double* arguments, double* antiderivatives, double tanhOfBias, float* outputs,
                            std::int64_t* settled, int count) noexcept
{
    return driveStepsOfBlocks (arguments, antiderivatives, tanhOfBias, outputs, settled, count);
}

// The drive keeps four lanes here: its chunk is short and its divisions dominate.
__attribute__ ((target ("avx512f,avx512dq,avx512vl,avx2,fma"))) void sinesAvx512 (const double* x, float* out, int count) noexcept
{
    sinesOfBlocks<8, false> (x, out, count);
}

__attribute__ ((target ("avx512f,avx512dq,avx512vl,avx2,fma"))) void modeSumsAvx512 (ModeBank::State& state, float* sums, int numSamples) noexcept
{
    modeSums<8, false> (state, sums, numSamples);
}

__attribute__ ((target ("avx512f,avx512dq,avx512vl,avx2,fma"))) bool driveStepsAvx512 (const double* arguments, double* antiderivatives, double tanhOfBias, float* outputs,
                                                                                    std::int64_t* settled, int count) noexcept
{
    return driveStepsOfBlocks (arguments, antiderivatives, tanhOfBias, outputs, settled, count);
}
}
#endif

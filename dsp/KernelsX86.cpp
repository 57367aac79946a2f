// x86-64 variants: four lanes of doubles with AVX, and with AVX2 and fused
// multiply-adds (the AVX-512 variant has a file of its own).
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

__attribute__ ((target ("avx"))) bool driveStepsAvx (const double* arguments, double* antiderivatives, double tanhOfBias,
                                                     float* outputs, std::int64_t* settled, int count) noexcept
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

__attribute__ ((target ("avx2,fma"))) bool driveStepsAvx2Fma (const double* arguments, double* antiderivatives, double tanhOfBias,
                                                              float* outputs, std::int64_t* settled, int count) noexcept
{
    return driveStepsOfBlocks (arguments, antiderivatives, tanhOfBias, outputs, settled, count);
}
}
#endif

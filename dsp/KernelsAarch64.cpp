// aarch64: every such processor has Advanced SIMD and fused multiply-adds, so the
// fused sine needs no run-time check.
#include "dsp/KernelVariants.h"

#if defined(__aarch64__)
#include "dsp/LogCoshKernel.h"
#include "dsp/ModeSumKernel.h"

namespace qel::kernels
{
void sinesFma (const double* x, float* out, int count) noexcept
{
    sinesOfBlocks<2, true> (x, out, count);
}

void modeSumsFma (ModeBank::State& state, float* sums, int numSamples) noexcept
{
    modeSums<2, true> (state, sums, numSamples);
}

bool driveStepsFma (const double* arguments, double* antiderivatives, double tanhOfBias, float* outputs, std::int64_t* settled,
                    int count) noexcept
{
    return driveStepsOfBlocks (arguments, antiderivatives, tanhOfBias, outputs, settled, count);
}
}
#endif

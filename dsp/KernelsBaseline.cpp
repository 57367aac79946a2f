// The portable variant: vector extensions the compiler maps onto whatever the
// target's baseline offers (SSE2 on x86-64, Advanced SIMD on aarch64).
#include "dsp/KernelVariants.h"
#include "dsp/LogCoshKernel.h"
#include "dsp/ModeSumKernel.h"

namespace qel::kernels
{
void sinesBaseline (const double* x, float* out, int count) noexcept
{
    sinesOfBlocks<2, false> (x, out, count);
}

void modeSumsBaseline (ModeBank::State& state, float* sums, int numSamples) noexcept
{
    modeSums<2, false> (state, sums, numSamples);
}

bool driveStepsBaseline (const double* arguments, double* antiderivatives, double tanhOfBias, float* outputs,
                         std::int64_t* settled, int count) noexcept
{
    return driveStepsOfBlocks (arguments, antiderivatives, tanhOfBias, outputs, settled, count);
}
}

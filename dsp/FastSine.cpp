/*
 * Sends each batch of sines to the currently chosen kernel variant.
 */
#include "dsp/FastSine.h"

#include "dsp/Kernels.h"

namespace qel
{
void sineToFloat (const double* x, float* out, int count) noexcept
{
    activeKernels().sines (x, out, count);
}
}

// aarch64: every such processor has Advanced SIMD and fused multiply-adds, so the
// fused sine needs no run-time check.
#include "dsp/KernelVariants.h"

#if defined(__aarch64__)
#include "dsp/PortableKernels.h"

namespace qel::kernels
{
const Kernels fma = PortableKernels<2, true>::table ("fma");
}
#endif

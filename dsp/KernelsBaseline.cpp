// The portable variant: vector extensions the compiler maps onto whatever the
// target's baseline offers (SSE2 on x86-64, Advanced SIMD on aarch64).
#include "dsp/KernelVariants.h"
#include "dsp/PortableKernels.h"

namespace qel::kernels
{
const Kernels baseline = PortableKernels<2, false>::table ("baseline");
}

#pragma once

// The kernel variants compiled into this build, one table per instruction set;
// only the dispatcher (Kernels.cpp) names them.
#include "dsp/Kernels.h"

namespace qel::kernels
{
extern const Kernels baseline;

#if defined(__x86_64__)
extern const Kernels avx;
extern const Kernels avx2Fma;
extern const Kernels avx512;
#endif

#if defined(__aarch64__)
extern const Kernels fma;
#endif
}

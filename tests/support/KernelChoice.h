#pragma once

#include "dsp/KernelDispatch.h"

// Puts back the kernel variant in use when it goes, however the test leaves,
// so that a variant forced by one test never runs the tests after it.
struct RestoreKernels
{
    const qel::Kernels& saved = qel::activeKernels();
    ~RestoreKernels() { qel::useKernels (saved); }
};

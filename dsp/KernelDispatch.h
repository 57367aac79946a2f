#pragma once

// The one place that chooses, at run time, which kernel variant the engine runs.
#include "dsp/Kernels.h"

namespace qel
{
// The variants this processor can run: the portable baseline first, the fastest last.
struct KernelList
{
    const Kernels* first;
    int count;

    const Kernels* begin() const noexcept { return first; }
    const Kernels* end() const noexcept { return first + count; }
};
KernelList kernelsForThisProcessor() noexcept;

// The variant every engine in the process runs: the fastest, unless one was chosen.
const Kernels& activeKernels() noexcept;

// Chooses the variant, one of kernelsForThisProcessor(); tests force each in turn.
void useKernels (const Kernels& kernels) noexcept;

// Settles the choice of variant and brings the library functions the kernels
// fall back to (code and tables) into memory, so that the audio thread takes no
// page fault for them later. Call it when preparing, off the audio thread.
void prepareKernels() noexcept;
}

#pragma once

#include "dsp/ModeBank.h"

namespace qel
{
// The engine's inner loops built for one instruction set. Every variant gives
// the same results, bit for bit; they differ only in speed.
struct Kernels
{
    const char* name;

    // out[i] = (float) std::sin (x[i]) for 0 <= x[i] < 8.
    void (*sines) (const double* x, float* out, int count) noexcept;

    // One chunk of ModeBank::render.
    void (*modeSums) (ModeBank::State& state, float* sums, int numSamples) noexcept;
};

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

// Settles the choice of variant and brings the library sine the kernels fall
// back to (code and tables) into memory, so that the audio thread takes no page
// fault for them later. Call it when preparing, off the audio thread.
void prepareKernels() noexcept;
}

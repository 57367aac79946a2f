#pragma once

// The kernel variants compiled into this build, one pair of functions per
// instruction set; only the dispatcher (Kernels.cpp) names them.
#include "dsp/ModeBank.h"

namespace qel::kernels
{
void sinesBaseline (const double* x, float* out, int count) noexcept;
void modeSumsBaseline (ModeBank::State& state, float* sums, int numSamples) noexcept;

#if defined(__x86_64__)
void sinesAvx (const double* x, float* out, int count) noexcept;
void modeSumsAvx (ModeBank::State& state, float* sums, int numSamples) noexcept;
void sinesAvx2Fma (const double* x, float* out, int count) noexcept;
void modeSumsAvx2Fma (ModeBank::State& state, float* sums, int numSamples) noexcept;
#endif

#if defined(__aarch64__)
void sinesFma (const double* x, float* out, int count) noexcept;
void modeSumsFma (ModeBank::State& state, float* sums, int numSamples) noexcept;
#endif
}

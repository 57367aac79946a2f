#pragma once

// The kernel variants compiled into this build, one set of functions per
// instruction set; only the dispatcher (Kernels.cpp) names them.
#include "dsp/ModeBank.h"

#include <cstdint>

namespace qel::kernels
{
void sinesBaseline (const double* x, float* out, int count) noexcept;
void modeSumsBaseline (ModeBank::State& state, float* sums, int numSamples) noexcept;
bool driveStepsBaseline (const double* arguments, double* antiderivatives, double tanhOfBias, float* outputs,
                         std::int64_t* settled, int count) noexcept;

#if defined(__x86_64__)
void sinesAvx (const double* x, float* out, int count) noexcept;
void modeSumsAvx (ModeBank::State& state, float* sums, int numSamples) noexcept;
bool driveStepsAvx (const double* arguments, double* antiderivatives, double tanhOfBias, float* outputs, std::int64_t* settled,
                    int count) noexcept;
void sinesAvx2Fma (const double* x, float* out, int count) noexcept;
void modeSumsAvx2Fma (ModeBank::State& state, float* sums, int numSamples) noexcept;
bool driveStepsAvx2Fma (const double* arguments, double* antiderivatives, double tanhOfBias, float* outputs,
                        std::int64_t* settled, int count) noexcept;
void sinesAvx512 (const double* x, float* out, int count) noexcept;
void modeSumsAvx512 (ModeBank::State& state, float* sums, int numSamples) noexcept;
bool driveStepsAvx512 (const double* arguments, double* antiderivatives, double tanhOfBias, float* outputs, std::int64_t* settled,
                       int count) noexcept;
#endif

#if defined(__aarch64__)
void sinesFma (const double* x, float* out, int count) noexcept;
void modeSumsFma (ModeBank::State& state, float* sums, int numSamples) noexcept;
bool driveStepsFma (const double* arguments, double* antiderivatives, double tanhOfBias, float* outputs, std::int64_t* settled,
                    int count) noexcept;
#endif
}

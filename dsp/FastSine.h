#pragma once

#include <vector>

namespace qel
{
// out[i] = (float) std::sin (x[i]) for 0 <= x[i] < 8, exactly: each sine is
// evaluated in vector registers, and the few whose single-precision rounding the
// fast result cannot settle are taken from the library's own sine.
void sineToFloat (const double* x, float* out, int count) noexcept;

using SineFunction = void (*) (const double* x, float* out, int count) noexcept;

// Every instruction-set variant of sineToFloat this processor can run, the
// chosen one last: each must give the same results.
struct SineVariant
{
    const char* name;
    SineFunction function;
};
std::vector<SineVariant> sineVariantsForThisProcessor();
}

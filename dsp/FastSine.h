#pragma once

namespace qel
{
// out[i] = (float) std::sin (x[i]) for 0 <= x[i] < 8, exactly: each sine is
// evaluated in vector registers, and the few whose single-precision rounding the
// fast result cannot settle are taken from the library's own sine.
void sineToFloat (const double* x, float* out, int count) noexcept;
}

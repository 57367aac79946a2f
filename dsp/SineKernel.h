#pragma once

// The sine kernel, compiled once per instruction set by the kernel variants
// (Kernels*.cpp); nothing else includes it.
#include <cmath>
#include <cstdint>
#include <cstring>

// out[i] = (float) std::sin (x[i]) for 0 <= x[i] < 8, exactly.
//
// Why the result is exact. For 0 <= x < 8 the reduction x = k pi + r, |r| <= pi/2,
// uses pi split in three parts (33 + 33 + 53 bits): k <= 3, so k * part1 and
// k * part2 are exact and x - k * part1 is exact (Sterbenz); r carries a relative
// error below 2^-51, since no double in this range lies closer than 1e-17 to a
// multiple of pi other than 0. The polynomial below errs by less than 2^-43.5,
// relatively, evaluation included, and the library's sine by less than one unit
// (2^-52). If the float nearest the fast value stays the nearest for every value
// within 2^-42 of it (relatively), it is also the float nearest the library's
// value; otherwise (about one sine in a hundred thousand) the library's sine is
// called.

namespace qel::kernels
{
constexpr double oneOverPi = 3.18309886183790671538e-01;
constexpr double roundingShift = 4503599627370496.0; // 2^52
constexpr double piPart1 = 2.0 * 1.57079632673412561417e+00;
constexpr double piPart2 = 2.0 * 6.07710050630396597660e-11;
constexpr double piPart3 = 2.0 * 2.02226624879595063154e-21;

// sin (r) = r (P0 + z (P1 + z (... + z P6))), z = r^2: the Taylor series of sin (r) / r
// economised to degree 6 in z over |r| <= pi/2 (Chebyshev); it errs by less than
// 2^-43.5 relative to sin (r), rounding of the evaluation included (checked on 2e7
// points against a long double sine).
constexpr double P0 = 0.9999999999999498, P1 = -0.16666666666467006, P2 = 0.008333333320374106,
                 P3 = -0.00019841266685854527, P4 = 2.755695312571105e-06, P5 = -2.5030275855505022e-08,
                 P6 = 1.5411323304011229e-10;

// Half a float gap less the margin, relative to 2^e for y in [2^e, 2^(e+1)).
constexpr double settledBelow = 5.9604644775390625e-08 - 4.5474735088646412e-13; // 2^-24 - 2^-41
constexpr std::int64_t exponentBits = 0x7ff0000000000000;

// GCC vector types: doubles, the floats they round to, and lane masks.
template <int Lanes> struct Vectors;

template <> struct Vectors<2>
{
    using Doubles = double __attribute__ ((vector_size (16)));
    using Floats = float __attribute__ ((vector_size (8)));
    using Masks = std::int64_t __attribute__ ((vector_size (16)));
};

template <> struct Vectors<4>
{
    using Doubles = double __attribute__ ((vector_size (32)));
    using Floats = float __attribute__ ((vector_size (16)));
    using Masks = std::int64_t __attribute__ ((vector_size (32)));
};

template <typename Masks>
[[gnu::always_inline]] inline bool allSet (const Masks& masks) noexcept
{
    std::int64_t all = -1;
    for (int lane = 0; lane < (int) (sizeof (Masks) / sizeof (std::int64_t)); ++lane)
        all &= masks[lane];
    return all != 0;
}

// The kernel for a vector of `Lanes` doubles; each variant compiles it for
// its own instruction set. Four lanes suit AVX and AVX2; eight lanes of AVX-512
// measured slower than four of AVX2 on the processors at hand. `Fused` evaluates
// with fused multiply-adds: a different rounding of the same formulas, within the
// same error bound (checked the same way).
template <int Lanes, bool Fused>
[[gnu::always_inline]] inline void sinesOfBlocks (const double* x, float* out, int count) noexcept
{
    using Doubles = typename Vectors<Lanes>::Doubles;
    using Floats = typename Vectors<Lanes>::Floats;
    using Masks = typename Vectors<Lanes>::Masks;

    // a * b + c, rounded once; the caller's instruction set turns the lanes into one instruction.
    const auto multiplyAdd = [] (const Doubles& a, const Doubles& b, const Doubles& c, Doubles& result) noexcept
    {
        for (int lane = 0; lane < Lanes; ++lane)
            result[lane] = std::fma (a[lane], b[lane], c[lane]);
    };
    const Doubles oneOverPiSplat = Doubles {} + oneOverPi, shiftSplat = Doubles {} + roundingShift;
    const Doubles piPart1Splat = Doubles {} + piPart1, piPart2Splat = Doubles {} + piPart2,
                  piPart3Splat = Doubles {} + piPart3;
    const Doubles p0 = Doubles {} + P0, p1 = Doubles {} + P1, p2 = Doubles {} + P2, p3 = Doubles {} + P3,
                  p4 = Doubles {} + P4, p5 = Doubles {} + P5, p6 = Doubles {} + P6;

    int i = 0;
    for (; i + Lanes <= count; i += Lanes)
    {
        Doubles v;
        std::memcpy (&v, x + i, sizeof (v));

        // Adding 2^52 rounds v / pi to the nearest whole number and leaves its parity in the lowest bit.
        Doubles shifted, r, sine;
        if constexpr (Fused)
        {
            multiplyAdd (v, oneOverPiSplat, shiftSplat, shifted);
            const Doubles minusK = roundingShift - shifted;
            multiplyAdd (minusK, piPart1Splat, v, r);
            multiplyAdd (minusK, piPart2Splat, r, r);
            multiplyAdd (minusK, piPart3Splat, r, r);
        }
        else
        {
            shifted = v * oneOverPi + roundingShift;
            const Doubles k = shifted - roundingShift;
            r = ((v - k * piPart1) - k * piPart2) - k * piPart3;
        }

        // Estrin's scheme: shorter dependency chains than Horner's.
        const Doubles z = r * r;
        const Doubles z2 = z * z;
        const Doubles z4 = z2 * z2;
        if constexpr (Fused)
        {
            Doubles low, middle, high;
            multiplyAdd (z, p1, p0, low);
            multiplyAdd (z, p3, p2, middle);
            multiplyAdd (z, p5, p4, high);
            multiplyAdd (z2, p6, high, high);
            multiplyAdd (z2, middle, low, low);
            multiplyAdd (z4, high, low, low);
            sine = r * low;
        }
        else
        {
            sine = r * (((P0 + z * P1) + z2 * (P2 + z * P3)) + z4 * ((P4 + z * P5) + z2 * P6));
        }

        // sin (k pi + r) = (-1)^k sin (r).
        const Masks odd = (__builtin_bit_cast (Masks, shifted) & 1) != 0;
        const Doubles y = odd ? -sine : sine;

        // y - f is exact (Sterbenz). With y in [2^e, 2^(e+1)) the rounding boundaries
        // nearest y lie at odd multiples of 2^(e-24); those below 2^e are farther than
        // any margin. For y = 0 (x = 0) the test fails and the library decides.
        const Floats f = __builtin_convertvector (y, Floats);
        const Doubles difference = y - __builtin_convertvector (f, Doubles);
        const Doubles distance = difference < 0.0 ? -difference : difference;
        const Doubles power = __builtin_bit_cast (Doubles, __builtin_bit_cast (Masks, y) & exponentBits);
        const Masks settled = distance < power * settledBelow;

        std::memcpy (out + i, &f, sizeof (f));
        if (__builtin_expect (! allSet (settled), 0))
            for (int lane = 0; lane < Lanes; ++lane)
                if (settled[lane] == 0)
                    out[i + lane] = (float) std::sin (x[i + lane]);
    }

    for (; i < count; ++i)
        out[i] = (float) std::sin (x[i]);
}
}

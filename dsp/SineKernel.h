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
// that close to it (the rounding test below), it is also the float nearest the
// library's value; otherwise (about one sine in a hundred thousand) the library's
// sine is called.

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
constexpr double P0 = 0.9999999999999498, P1 = -0.16666666666467006, P2 = 0.008333333320374106, P3 = -0.00019841266685854527,
                 P4 = 2.755695312571105e-06, P5 = -2.5030275855505022e-08, P6 = 1.5411323304011229e-10;

constexpr std::int64_t exponentBits = 0x7ff0000000000000;

// The float rounding of a normal double is decided by the 29 mantissa bits a
// float drops: it is settled when those bits lie more than `roundingMargin` units
// of the double's last place from the halfway point 2^28. The fast value and the
// library's lie within (2^-43.5 + 2^-52) |sin x| < 2^-42.4 * 2^(e+1) of each other
// for y in [2^e, 2^(e+1)), fewer than 776 such units: 2048 leaves room. A value
// slightly outside the binade rounds to the same float as long as it is not near
// a halfway point of the next one, which lie 2^27 units or more away. Adding
// 2^28 + 2048 and keeping the 29 bits maps the unsettled band onto [0, 4096].
constexpr std::int64_t droppedBits = (std::int64_t (1) << 29) - 1;
constexpr std::int64_t roundingMargin = 2048;
constexpr std::int64_t bandShift = (std::int64_t (1) << 28) + roundingMargin;
// Below 2^-126 a float loses precision and the test above does not hold.
constexpr std::int64_t smallestNormalFloatBits = std::int64_t (1023 - 126) << 52;

// GCC vector types: doubles, the floats they round to, and lane masks.
template <int Lanes>
struct Vectors;

template <>
struct Vectors<2>
{
    using Doubles = double __attribute__ ((vector_size (16)));
    using Floats = float __attribute__ ((vector_size (8)));
    using Masks = std::int64_t __attribute__ ((vector_size (16)));
};

template <>
struct Vectors<4>
{
    using Doubles = double __attribute__ ((vector_size (32)));
    using Floats = float __attribute__ ((vector_size (16)));
    using Masks = std::int64_t __attribute__ ((vector_size (32)));
};

template <>
struct Vectors<8>
{
    using Doubles = double __attribute__ ((vector_size (64)));
    using Floats = float __attribute__ ((vector_size (32)));
    using Masks = std::int64_t __attribute__ ((vector_size (64)));
};

// Whether any lane is negative (what roundedSines reports).
template <typename Masks>
[[gnu::always_inline]] inline bool anyNegative (const Masks& masks) noexcept
{
    using Pair = std::int64_t __attribute__ ((vector_size (16)));
    Pair pair;
    if constexpr (sizeof (Masks) == 64)
        pair = (__builtin_shufflevector (masks, masks, 0, 1) | __builtin_shufflevector (masks, masks, 2, 3))
               | (__builtin_shufflevector (masks, masks, 4, 5) | __builtin_shufflevector (masks, masks, 6, 7));
    else if constexpr (sizeof (Masks) == 32)
        pair = __builtin_shufflevector (masks, masks, 0, 1) | __builtin_shufflevector (masks, masks, 2, 3);
    else
        pair = masks;
    return (pair[0] | pair[1]) < 0;
}

// a * b + c per lane, rounded once; the caller's instruction set turns the lanes
// into one instruction.
// (A result parameter, not a return value: a vector returned from a function
// compiled without AVX draws an ABI warning.)
template <typename Doubles>
[[gnu::always_inline]] inline void multiplyAdd (const Doubles& a, const Doubles& b, const Doubles& c, Doubles& result) noexcept
{
    for (int lane = 0; lane < (int) (sizeof (Doubles) / sizeof (double)); ++lane)
        result[lane] = std::fma (a[lane], b[lane], c[lane]);
}

// The fast sines of one vector of `Lanes` arguments (0 <= v < 8) rounded to
// floats and written to out; `unsettled` is negative in the lanes whose rounding
// the fast value cannot settle (see fixUnsettled). Each variant compiles it for its own
// instruction set. `Fused` evaluates with fused multiply-adds: a different
// rounding of the same formulas, within the same error bound (checked the same way).
template <int Lanes, bool Fused>
[[gnu::always_inline]] inline void roundedSines (const typename Vectors<Lanes>::Doubles& v, float* out,
                                                 typename Vectors<Lanes>::Masks& unsettled) noexcept
{
    using Doubles = typename Vectors<Lanes>::Doubles;
    using Floats = typename Vectors<Lanes>::Floats;
    using Masks = typename Vectors<Lanes>::Masks;

    // Adding 2^52 rounds v / pi to the nearest whole number and leaves its parity in the lowest bit.
    Doubles shifted, r, sine;
    if constexpr (Fused)
    {
        multiplyAdd (v, Doubles {} + oneOverPi, Doubles {} + roundingShift, shifted);
        const Doubles minusK = roundingShift - shifted;
        multiplyAdd (minusK, Doubles {} + piPart1, v, r);
        multiplyAdd (minusK, Doubles {} + piPart2, r, r);
        multiplyAdd (minusK, Doubles {} + piPart3, r, r);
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
        multiplyAdd (z, Doubles {} + P1, Doubles {} + P0, low);
        multiplyAdd (z, Doubles {} + P3, Doubles {} + P2, middle);
        multiplyAdd (z, Doubles {} + P5, Doubles {} + P4, high);
        multiplyAdd (z2, Doubles {} + P6, high, high);
        multiplyAdd (z2, middle, low, low);
        multiplyAdd (z4, high, low, low);
        sine = r * low;
    }
    else
    {
        sine = r * (((P0 + z * P1) + z2 * (P2 + z * P3)) + z4 * ((P4 + z * P5) + z2 * P6));
    }

    // sin (k pi + r) = (-1)^k sin (r): the parity of k becomes the sign bit.
    const Masks bits = __builtin_bit_cast(Masks, sine) ^ (__builtin_bit_cast(Masks, shifted) << 63);
    const Floats f = __builtin_convertvector(__builtin_bit_cast(Doubles, bits), Floats);
    std::memcpy (out, &f, sizeof (f));

    // Negative where unsettled: in the band around the halfway point, or small.
    // For x = 0 the sine is +0, which the small-value test hands to the library.
    unsettled =
        (((bits + bandShift) & droppedBits) - (2 * roundingMargin + 1)) | ((bits & exponentBits) - smallestNormalFloatBits);
}

// The library's sine for the lanes roundedSines left unsettled.
template <typename Doubles, typename Masks>
[[gnu::always_inline]] inline void fixUnsettled (const Doubles& v, const Masks& unsettled, float* out) noexcept
{
    for (int lane = 0; lane < (int) (sizeof (Doubles) / sizeof (double)); ++lane)
        if (unsettled[lane] < 0)
            out[lane] = (float) std::sin (v[lane]);
}

// out[i] = (float) std::sin (x[i]) for 0 <= x[i] < 8, exactly, in vectors of
// `Lanes` doubles.
template <int Lanes, bool Fused>
[[gnu::always_inline]] inline void sinesOfBlocks (const double* x, float* out, int count) noexcept
{
    using Doubles = typename Vectors<Lanes>::Doubles;

    int i = 0;
    for (; i + Lanes <= count; i += Lanes)
    {
        Doubles v;
        std::memcpy (&v, x + i, sizeof (v));
        typename Vectors<Lanes>::Masks unsettled;
        roundedSines<Lanes, Fused> (v, out + i, unsettled);
        if (__builtin_expect (anyNegative (unsettled), 0))
            fixUnsettled (v, unsettled, out + i);
    }

    for (; i < count; ++i)
        out[i] = (float) std::sin (x[i]);
}
}

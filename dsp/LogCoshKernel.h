#pragma once

// The drive's ln (cosh) candidates, compiled once per instruction set by the
// kernel variants (Kernels*.cpp); nothing else includes it.
#include "dsp/DriveSteps.h"

#include <cstdint>
#include <cstring>

// ln (cosh (u)) within 2^-47 absolutely, for |u| <= 32, and the drive's steps with it.
//
// The error, for a = |u| <= 32:
// - e^a = 2^n e^r, n = round (a / ln 2) <= 47, r = (a - n ln2Hi) - n ln2Lo: n ln2Hi
//   is exact (ln2Hi has 21 trailing zero bits) and so is a - n ln2Hi (Sterbenz),
//   |r| <= 0.3466 + 2^-40. The Taylor polynomial of degree 12 leaves out less than
//   r^13 / 13! < 2^-52.4 relatively; Horner's rounding adds less than 2^-51.
//   Scaling by 2^n is exact: e^a within 2^-50.5 relatively.
// - e^-a = 1 / e^a and cosh a = (e^a + e^-a) / 2 add two roundings: cosh a within
//   2^-50 relatively, so its logarithm within 2^-50 absolutely.
// - ln c for c = cosh a in [1, 2^47): c = 2^k m, m in [sqrt 1/2, sqrt 2), f = m - 1
//   exact, s = f / (2 + f) with |s| <= 0.1716 within 2^-52 relatively, and
//   ln (1 + f) = 2 s (1 + s^2/3 + ... + s^18/19) leaves out less than 2^-56;
//   ln (1 + f) within 2^-51 absolutely. k ln 2 (k <= 47) is added in two parts
//   (k ln2Hi exact), and the sum, below 32, is rounded once more: at most 2^-48.
// In all, less than 2^-47 from the true value; the library's ln (cosh) lies
// within 2^-47 of it as well (two units of cosh and one of the logarithm), so the
// two differ by less than 2^-46. The tests check that bound on every variant.
// Beyond |u| = 32 (or for non-finite u) the result is meaningless: callers take
// the library's value there.

namespace qel::kernels
{
namespace logcosh
{
using Doubles = double __attribute__ ((vector_size (32)));
using Integers = std::int64_t __attribute__ ((vector_size (32)));

constexpr double oneOverLn2 = 1.44269504088896338700e+00;
constexpr double ln2Hi = 6.93147180369123816490e-01; // the upper 32 bits of ln 2
constexpr double ln2Lo = 1.90821492927058770002e-10; // ln 2 - ln2Hi
constexpr double roundingShift = 4503599627370496.0; // 2^52
constexpr double sqrtTwo = 1.41421356237309504880;
constexpr std::int64_t exponentBias = 1023;
constexpr std::int64_t mantissaBits = (std::int64_t (1) << 52) - 1;
constexpr std::int64_t exponentOne = exponentBias << 52;
constexpr std::int64_t twoToThe52Bits = (exponentBias + 52) << 52;

// (Results through parameters: a vector returned from a function compiled
// without AVX draws an ABI warning.)

// e^r for |r| <= 0.3467: Taylor's coefficients 1/k!, k = 0 ... 12, in Estrin's
// scheme (shorter dependency chains than Horner's; it rounds a little more, within the bound).
[[gnu::always_inline]] inline void expOfReduced (const Doubles& r, Doubles& result) noexcept
{
    const Doubles r2 = r * r;
    const Doubles r4 = r2 * r2;
    const Doubles r8 = r4 * r4;
    const Doubles p01 = 1.0 + r, p23 = 1.0 / 2 + r * (1.0 / 6), p45 = 1.0 / 24 + r * (1.0 / 120),
                  p67 = 1.0 / 720 + r * (1.0 / 5040), p89 = 1.0 / 40320 + r * (1.0 / 362880),
                  p1011 = 1.0 / 3628800 + r * (1.0 / 39916800);
    const Doubles p0to3 = p01 + r2 * p23, p4to7 = p45 + r2 * p67, p8to11 = p89 + r2 * p1011;
    const Doubles p8to12 = p8to11 + r4 * (1.0 / 479001600);
    result = (p0to3 + r4 * p4to7) + r8 * p8to12;
}

// ln (1 + f) for f in [sqrt 1/2 - 1, sqrt 2 - 1]: 2 s (1 + s^2/3 + ... + s^18/19),
// the polynomial in t = s^2 in Estrin's scheme.
[[gnu::always_inline]] inline void logOnePlus (const Doubles& f, Doubles& result) noexcept
{
    const Doubles s = f / (2.0 + f);
    const Doubles t = s * s;
    const Doubles t2 = t * t;
    const Doubles t4 = t2 * t2;
    const Doubles t8 = t4 * t4;
    const Doubles q01 = 1.0 + t * (1.0 / 3), q23 = 1.0 / 5 + t * (1.0 / 7), q45 = 1.0 / 9 + t * (1.0 / 11),
                  q67 = 1.0 / 13 + t * (1.0 / 15), q89 = 1.0 / 17 + t * (1.0 / 19);
    const Doubles q0to3 = q01 + t2 * q23, q4to7 = q45 + t2 * q67;
    result = (s + s) * ((q0to3 + t4 * q4to7) + t8 * q89);
}

[[gnu::always_inline]] inline void logCoshOf (const Doubles& v, Doubles& result) noexcept
{
    const Doubles a = v < 0.0 ? -v : v;

    const Doubles shifted = a * oneOverLn2 + roundingShift;
    const Doubles n = shifted - roundingShift;
    const Doubles r = (a - n * ln2Hi) - n * ln2Lo;
    const Integers twoToN = (__builtin_bit_cast(Integers, n + roundingShift)
                             - __builtin_bit_cast(Integers, Doubles {} + roundingShift) + exponentBias)
                            << 52;
    Doubles er;
    expOfReduced (r, er);
    const Doubles ea = er * __builtin_bit_cast(Doubles, twoToN);
    const Doubles c = (ea + 1.0 / ea) * 0.5;

    // c = 2^k m with m in [1, 2), then m halved above sqrt 2.
    const Integers bits = __builtin_bit_cast(Integers, c);
    Doubles m = __builtin_bit_cast(Doubles, (bits & mantissaBits) | exponentOne);
    // The exponent field placed in the mantissa of 2^52 reads 2^52 + field,
    // exactly: a conversion without the 64-bit integer instructions AVX2 lacks.
    Doubles k = __builtin_bit_cast(Doubles, (bits >> 52) | twoToThe52Bits) - (roundingShift + (double) exponentBias);
    const Integers above = m > sqrtTwo;
    m = above ? m * 0.5 : m;
    k = above ? k + 1.0 : k;

    Doubles logM;
    logOnePlus (m - 1.0, logM);
    result = k * ln2Hi + (k * ln2Lo + logM);
}
}

// The drive's fast path; see Kernels::driveSteps for the contract.
//
// How far the fast z = (A(u) - A(p)) / h - tanh (bias), h = u - p, may lie from the
// one the library's ln (cosh) gives, before either is rounded to float:
// - the two ln (cosh) differ by less than 2^-46 at u and at p, so their
//   differences by less than 2^-45, and the quotients by less than 2^-45 / |h|;
// - each side rounds the difference (|difference| <= |h|, since |tanh| < 1), the
//   quotient (|y| < 1) and z (|z| < 2): at most 2^-53 + 2^-53 + 2^-52 for each.
// Hence a spread of 2^-45 / |h| + 2^-50.
//
// The float nearest z is then the float nearest every value within that spread
// when the distance from z to its float plus the spread stays below half the
// float gap, 2^(e-24) for z in [2^e, 2^(e+1)), and the spread below the half gap
// under 2^e, 2^(e-25). z - f is exact. Multiplied out by |h| to spare a division:
// ((2^(e-24) - |z - f|) - 2^-50) |h| > 2^-45 and (2^(e-25) - 2^-50) |h| > 2^-45.
// The gaps' constants sit a little under 2^-24 and 2^-25 and 2^-45 is raised a
// little, so that the rounding of these products and differences (relatively
// 2^-51 at most, the differences being at least 2^-51 where the test can pass,
// since |h| <= 64) cannot pass a case that fails. Zero, subnormal, infinite and
// NaN values of z fail, and so do steps under 10^-6 (the library's path takes
// the midpoint's tanh there) and arguments beyond the fast range.
namespace logcosh
{
using Floats = float __attribute__ ((vector_size (16)));

constexpr double fastRange = 32.0;
constexpr double quotientSpread = 0x1.04p-45;
constexpr double roundingSpread = 0x1p-50;
constexpr double belowHalfGap = 0x1.ffffffffffp-25;
constexpr double belowQuarterGap = 0x1.ffffffffffp-26;
constexpr std::int64_t exponentBits = 0x7ff0000000000000;

[[gnu::always_inline]] inline void fastSteps (const Doubles& u, const Doubles& p, const Doubles& a, const Doubles& ap,
                                              double tanhOfBias, Floats& f, Integers& settled) noexcept
{
    const Doubles step = u - p;
    const Doubles size = step < 0.0 ? -step : step;
    const Doubles z = (a - ap) / step - tanhOfBias;
    f = __builtin_convertvector(z, Floats);
    const Doubles difference = z - __builtin_convertvector(f, Doubles);
    const Doubles distance = difference < 0.0 ? -difference : difference;
    const Doubles power = __builtin_bit_cast(Doubles, __builtin_bit_cast(Integers, z) & exponentBits);
    const Doubles roomBeside = (power * belowHalfGap - distance) - roundingSpread;
    const Doubles roomBelow = power * belowQuarterGap - roundingSpread;
    const Doubles magnitudeU = u < 0.0 ? -u : u;
    const Doubles magnitudeP = p < 0.0 ? -p : p;
    settled = (size >= smallestDriveStep) & (magnitudeU <= fastRange) & (magnitudeP <= fastRange)
              & (roomBeside * size > quotientSpread) & (roomBelow * size > quotientSpread);
}
}

[[gnu::always_inline]] inline bool driveStepsOfBlocks (const DriveSteps& steps) noexcept
{
    using namespace logcosh;
    const double* const arguments = steps.arguments;
    double* const antiderivatives = steps.antiderivatives;
    const double tanhOfBias = steps.tanhOfBias;
    float* const outputs = steps.outputs;
    std::int64_t* const settled = steps.settled;
    const int count = steps.count;

    // The fast ln (cosh) of every position first: each step needs both of its ends.
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Doubles v, result;
        std::memcpy (&v, arguments + 1 + i, sizeof (v));
        logCoshOf (v, result);
        std::memcpy (antiderivatives + 1 + i, &result, sizeof (result));
    }
    if (i < count)
    {
        Doubles v {}, result;
        for (int lane = 0; i + lane < count; ++lane)
            v[lane] = arguments[1 + i + lane];
        logCoshOf (v, result);
        for (int lane = 0; i + lane < count; ++lane)
            antiderivatives[1 + i + lane] = result[lane];
    }

    Integers all = Integers {} - 1;
    for (i = 0; i + 4 <= count; i += 4)
    {
        Doubles u, p, a, ap;
        std::memcpy (&u, arguments + 1 + i, sizeof (u));
        std::memcpy (&p, arguments + i, sizeof (p));
        std::memcpy (&a, antiderivatives + 1 + i, sizeof (a));
        std::memcpy (&ap, antiderivatives + i, sizeof (ap));
        Floats f;
        Integers ok;
        fastSteps (u, p, a, ap, tanhOfBias, f, ok);
        std::memcpy (outputs + i, &f, sizeof (f));
        std::memcpy (settled + i, &ok, sizeof (ok));
        all &= ok;
    }
    if (i < count)
    {
        // Lanes past the end repeat the last position: a zero step, never settled, never stored.
        Doubles u, p, a, ap;
        for (int lane = 0; lane < 4; ++lane)
        {
            const int at = i + lane < count ? i + lane : count - 1;
            u[lane] = arguments[1 + at];
            p[lane] = arguments[at];
            a[lane] = antiderivatives[1 + at];
            ap[lane] = antiderivatives[at];
        }
        Floats f;
        Integers ok;
        fastSteps (u, p, a, ap, tanhOfBias, f, ok);
        for (int lane = 0; i + lane < count; ++lane)
        {
            outputs[i + lane] = f[lane];
            settled[i + lane] = ok[lane];
            all[0] &= ok[lane];
        }
    }
    return (all[0] & all[1] & all[2] & all[3]) != 0;
}
}

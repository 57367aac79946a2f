#pragma once

// The mode bank's chunk loop, compiled once per instruction set by the kernel
// variants (Kernels*.cpp); nothing else includes it.
#include "dsp/ModeState.h"
#include "dsp/SineKernel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qel::kernels
{
using EightFloats = float __attribute__ ((vector_size (8 * sizeof (float))));
using EightInts = std::int32_t __attribute__ ((vector_size (8 * sizeof (std::int32_t))));
using FourDoubles = double __attribute__ ((vector_size (4 * sizeof (double))));
using FourMasks = std::int64_t __attribute__ ((vector_size (4 * sizeof (std::int64_t))));

struct EightByEight
{
    EightFloats row[8];
    const EightFloats& operator[] (int k) const noexcept { return row[k]; }
};

// Rows become columns: result[k][j] = rows[j][k].
[[gnu::always_inline]] inline EightByEight transposed (const EightFloats (&r)[8]) noexcept
{
    const EightFloats t0 = __builtin_shufflevector (r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const EightFloats t1 = __builtin_shufflevector (r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const EightFloats t2 = __builtin_shufflevector (r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const EightFloats t3 = __builtin_shufflevector (r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
    const EightFloats t4 = __builtin_shufflevector (r[4], r[5], 0, 8, 1, 9, 4, 12, 5, 13);
    const EightFloats t5 = __builtin_shufflevector (r[4], r[5], 2, 10, 3, 11, 6, 14, 7, 15);
    const EightFloats t6 = __builtin_shufflevector (r[6], r[7], 0, 8, 1, 9, 4, 12, 5, 13);
    const EightFloats t7 = __builtin_shufflevector (r[6], r[7], 2, 10, 3, 11, 6, 14, 7, 15);

    const EightFloats u0 = __builtin_shufflevector (t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    const EightFloats u1 = __builtin_shufflevector (t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    const EightFloats u2 = __builtin_shufflevector (t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    const EightFloats u3 = __builtin_shufflevector (t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
    const EightFloats u4 = __builtin_shufflevector (t4, t6, 0, 1, 8, 9, 4, 5, 12, 13);
    const EightFloats u5 = __builtin_shufflevector (t4, t6, 2, 3, 10, 11, 6, 7, 14, 15);
    const EightFloats u6 = __builtin_shufflevector (t5, t7, 0, 1, 8, 9, 4, 5, 12, 13);
    const EightFloats u7 = __builtin_shufflevector (t5, t7, 2, 3, 10, 11, 6, 7, 14, 15);

    return {
        { __builtin_shufflevector (u0, u4, 0, 1, 2, 3, 8, 9, 10, 11), __builtin_shufflevector (u1, u5, 0, 1, 2, 3, 8, 9, 10, 11),
          __builtin_shufflevector (u2, u6, 0, 1, 2, 3, 8, 9, 10, 11), __builtin_shufflevector (u3, u7, 0, 1, 2, 3, 8, 9, 10, 11),
          __builtin_shufflevector (u0, u4, 4, 5, 6, 7, 12, 13, 14, 15),
          __builtin_shufflevector (u1, u5, 4, 5, 6, 7, 12, 13, 14, 15),
          __builtin_shufflevector (u2, u6, 4, 5, 6, 7, 12, 13, 14, 15),
          __builtin_shufflevector (u3, u7, 4, 5, 6, 7, 12, 13, 14, 15) }
    };
}

// The modes' phases advance in vectors of eight doubles where the variant has
// them, else in two of four.
template <int SineLanes>
struct PhaseVectors
{
    static constexpr int lanes = SineLanes == 8 ? 8 : 4;
    static constexpr std::size_t count = (std::size_t) (8 / lanes);
    using Doubles = typename Vectors<lanes>::Doubles;
    using Masks = typename Vectors<lanes>::Masks;
};

// The lanes `First` ... `First + Lanes - 1` of eight 32-bit masks, each widened to
// 64 bits (a mask stays a mask: -1 or 0).
template <int Lanes, int First>
[[gnu::always_inline]] inline void widenedMasks (const EightInts& masks, typename Vectors<Lanes>::Masks& result) noexcept
{
    using Masks = typename Vectors<Lanes>::Masks;
    if constexpr (Lanes == 8)
        result = __builtin_convertvector(masks, Masks);
    else
        result = __builtin_convertvector(__builtin_shufflevector (masks, masks, First, First + 1, First + 2, First + 3), Masks);
}

// The rounded sines of the eight modes' arguments, in vectors of the variant's
// width. The lanes left unsettled go to `unsettled` (negative there), and
// `anyUnsettled` collects them, so that one test per chunk finds whether the
// library is needed at all.
template <int Lanes, bool Fused>
[[gnu::always_inline]] inline void
eightSines (const typename PhaseVectors<Lanes>::Doubles (&phaseArguments)[PhaseVectors<Lanes>::count], float* out,
            std::int64_t* unsettled, typename Vectors<Lanes>::Masks& anyUnsettled) noexcept
{
    using Doubles = typename Vectors<Lanes>::Doubles;
    using Masks = typename Vectors<Lanes>::Masks;
    constexpr std::size_t vectors = 8 / Lanes;
    static_assert (Lanes == 2 || Lanes == 4 || Lanes == 8, "vectors of two, four or eight doubles");

    Doubles v[vectors];
    if constexpr (Lanes == 2)
    {
        v[0] = __builtin_shufflevector (phaseArguments[0], phaseArguments[0], 0, 1);
        v[1] = __builtin_shufflevector (phaseArguments[0], phaseArguments[0], 2, 3);
        v[2] = __builtin_shufflevector (phaseArguments[1], phaseArguments[1], 0, 1);
        v[3] = __builtin_shufflevector (phaseArguments[1], phaseArguments[1], 2, 3);
    }
    else
    {
        for (std::size_t n = 0; n < vectors; ++n)
            v[n] = phaseArguments[n];
    }

#pragma GCC unroll 4
    for (std::size_t n = 0; n < vectors; ++n)
    {
        Masks unsettledHere;
        roundedSines<Lanes, Fused> (v[n], out + n * (std::size_t) Lanes, unsettledHere);
        std::memcpy (unsettled + n * (std::size_t) Lanes, &unsettledHere, sizeof (Masks));
        anyUnsettled |= unsettledHere;
    }
}

// The arguments of a chunk's sines again, one mode and sample at a time, for the
// few the fast sine left unsettled: the library's sine there. The same operations
// on the same values as the vector pass, so the same arguments.
template <bool Ramping>
[[gnu::always_inline]] inline void librarySinesWhereUnsettled (const ModeState& start, const EightFloats& threshold,
                                                               const std::int64_t (*unsettled)[8], float (*sine)[8],
                                                               int numSamples) noexcept
{
    for (std::size_t k = 0; k < 8; ++k)
    {
        double phase = start.phase[k];
        double increment = start.increment[k];
        float level = start.level[k];
        for (int i = 0; i < numSamples; ++i)
        {
            const bool active = level >= threshold[k];
            const double next = (active ? increment : 0.0) + phase;
            phase = next >= 1.0 ? next - 1.0 : next;
            if (unsettled[i][k] < 0)
                sine[i][k] = (float) std::sin (active ? phase * roundedTwoPi : 1.0);
            level = active ? level * start.decayFactor[k] : level;
            if constexpr (Ramping)
                increment = increment + start.incrementStep[k];
        }
    }
}

// Whether no sounding mode can fall below its threshold within a chunk, so that
// which modes sound stays as it is throughout. Each rounded step of a level is at
// least level * decay * (1 - 2^-24), so after up to 64 steps a level is at least
// level * (decay * (1 - 2^-23))^64, which six squarings in double bound from below
// (their own rounding lies far inside the 1 % margin). A stopped or disabled mode
// stays stopped. When this cannot be shown, the chunk tests every sample.
[[gnu::always_inline]] inline bool activityHoldsThroughTheChunk (const EightFloats& levels, const EightFloats& decay,
                                                                 const EightFloats& threshold) noexcept
{
    static_assert (ModeState::chunkSize == 64, "six squarings: 2^6 steps");
    bool holds = true;
    for (int k = 0; k < 8; ++k)
    {
        if (! (levels[k] >= threshold[k]))
            continue;
        double lowest = (double) decay[k] * (1.0 - 0x1p-23);
        for (int squaring = 0; squaring < 6; ++squaring)
            lowest = lowest * lowest;
        holds = holds && (double) levels[k] * lowest >= (double) inaudibleLevel * 1.01;
    }
    return holds;
}

// Sample by sample this is: for every enabled mode still at 0.000001 or more,
// advance the phase, take the sine and add (sine * gain) * level, then decay the
// level; and for every mode, move the increment and the gain by their steps. It
// runs in two passes over the chunk so that the eight modes advance side by side
// in vector registers; every float operation is the same, in the same order, as
// the plain loop. `Ramping` compiles the steps in, for the rare chunks that have any.
template <int SineLanes, bool FusedSine, bool Ramping>
[[gnu::always_inline]] inline void modeSumsWith (ModeState& state, float* sums, int numSamples) noexcept
{
    static_assert (ModeState::numModes == 8, "one vector of eight modes");
    using Phases = PhaseVectors<SineLanes>;
    using Doubles = typename Phases::Doubles;
    using Masks = typename Phases::Masks;
    constexpr int lanes = Phases::lanes;
    constexpr std::size_t vectors = Phases::count;
    constexpr int chunkSize = ModeState::chunkSize;
    alignas (64) float level[chunkSize][8];
    alignas (64) float sine[chunkSize][8];
    alignas (64) std::int64_t unsettled[chunkSize][8];
    typename Vectors<SineLanes>::Masks anyUnsettled {};

    // Pass 1: phases, levels and sines, all modes at once. A mode below the threshold
    // stops for good: its phase and level freeze, and it reads as level 0.
    // A disabled mode's threshold is NaN, which no level reaches: then one
    // comparison decides both, and yields masks the selects can use as they are.
    EightFloats threshold {};
    for (int k = 0; k < 8; ++k)
        threshold[k] = state.enabled[(size_t) k] ? inaudibleLevel : std::numeric_limits<float>::quiet_NaN();

    const ModeState start = state;
    EightFloats levels, decay;
    std::memcpy (&levels, state.level.data(), sizeof (levels));
    std::memcpy (&decay, state.decayFactor.data(), sizeof (decay));
    Doubles phase[vectors], increment[vectors], incrementStep[vectors];
    for (std::size_t n = 0; n < vectors; ++n)
    {
        std::memcpy (&phase[n], state.phase.data() + n * (std::size_t) lanes, sizeof (Doubles));
        std::memcpy (&increment[n], state.increment.data() + n * (std::size_t) lanes, sizeof (Doubles));
        std::memcpy (&incrementStep[n], state.incrementStep.data() + n * (std::size_t) lanes, sizeof (Doubles));
    }

    if (activityHoldsThroughTheChunk (levels, decay, threshold))
    {
        // The usual case: which modes sound stays as it is, so every choice between
        // a sounding and a stopped mode is made once, here, and the loop only computes.
        const EightInts active = levels >= threshold;
        const EightFloats decayHere = active ? decay : EightFloats {} + 1.0f;
        Doubles step[vectors], argumentScale[vectors], argumentOffset[vectors];
        Masks activeWide[vectors];
        for (std::size_t n = 0; n < vectors; ++n)
        {
            if (n == 0)
                widenedMasks<lanes, 0> (active, activeWide[n]);
            else
                widenedMasks<lanes, 4> (active, activeWide[n]);
            step[n] = activeWide[n] ? increment[n] : Doubles {};
            argumentScale[n] = activeWide[n] ? Doubles {} + roundedTwoPi : Doubles {};
            argumentOffset[n] = activeWide[n] ? Doubles {} : Doubles {} + 1.0;
        }

        // One sample's phases and levels; its sines' arguments to `argument`.
        const auto advance = [&] (int i, Doubles (&argument)[vectors])
        {
#pragma GCC unroll 2
            for (std::size_t n = 0; n < vectors; ++n)
            {
                const Doubles next = step[n] + phase[n];
                phase[n] = next >= 1.0 ? next - 1.0 : next;
                if constexpr (Ramping)
                {
                    increment[n] = increment[n] + incrementStep[n];
                    step[n] = activeWide[n] ? increment[n] : Doubles {};
                }
                // phase * 2 pi where the mode sounds, 1 where it has stopped: adding
                // +0, or multiplying by +0, is exact either way, fused or not.
                if constexpr (FusedSine)
                    multiplyAdd (phase[n], argumentScale[n], argumentOffset[n], argument[n]);
                else
                    argument[n] = phase[n] * argumentScale[n] + argumentOffset[n];
            }

            const EightFloats levelUsed = __builtin_bit_cast(EightFloats, __builtin_bit_cast(EightInts, levels) & active);
            std::memcpy (level[i], &levelUsed, sizeof (levelUsed));
            levels = levels * decayHere;
        };

        for (int i = 0; i < numSamples; ++i)
        {
            Doubles argument[vectors];
            advance (i, argument);
            eightSines<SineLanes, FusedSine> (argument, sine[i], unsettled[i], anyUnsettled);
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // One comparison of the floats; its masks widened for the lanes of the phases.
            const EightInts active = levels >= threshold;
            Masks activeWide[vectors];
            widenedMasks<lanes, 0> (active, activeWide[0]);
            if constexpr (vectors == 2)
                widenedMasks<lanes, 4> (active, activeWide[1]);

            Doubles argument[vectors];
#pragma GCC unroll 2
            for (std::size_t n = 0; n < vectors; ++n)
            {
                // A stopped mode advances by +0, which leaves its phase (>= 0, < 1) as it
                // is: the phase chain then needs no select on `active`, only the wrap.
                const Doubles step = activeWide[n] ? increment[n] : Doubles {};
                const Doubles next = step + phase[n];
                phase[n] = next >= 1.0 ? next - 1.0 : next;
                argument[n] = activeWide[n] ? phase[n] * roundedTwoPi : Doubles {} + 1.0;
                if constexpr (Ramping)
                    increment[n] = increment[n] + incrementStep[n];
            }

            const EightFloats levelUsed = active ? levels : EightFloats {};
            std::memcpy (level[i], &levelUsed, sizeof (levelUsed));
            levels = active ? levels * decay : levels;

            // The sines right here, not in a pass of their own: their independent work
            // hides the latency of the phase and level chains.
            eightSines<SineLanes, FusedSine> (argument, sine[i], unsettled[i], anyUnsettled);
        }
    }

    // The library's sine where the fast one left the rounding open (about one
    // chunk in two hundred).
    if (__builtin_expect (anyNegative (anyUnsettled), 0))
        librarySinesWhereUnsettled<Ramping> (start, threshold, unsettled, sine, numSamples);

    std::memcpy (state.level.data(), &levels, sizeof (levels));
    for (std::size_t n = 0; n < vectors; ++n)
    {
        std::memcpy (state.phase.data() + n * (std::size_t) lanes, &phase[n], sizeof (Doubles));
        if constexpr (Ramping)
            std::memcpy (state.increment.data() + n * (std::size_t) lanes, &increment[n], sizeof (Doubles));
    }

    // Pass 2: the sum in mode order. A silent mode adds (sine * gain) * 0, a
    // signed zero, which leaves the running sum unchanged, as skipping it would.
    EightFloats gains, gainSteps;
    std::memcpy (&gains, state.gain.data(), sizeof (gains));
    std::memcpy (&gainSteps, state.gainStep.data(), sizeof (gainSteps));
    int i = 0;
    for (; i + 8 <= numSamples; i += 8)
    {
        // Eight samples at once: the terms turned so that each vector holds one
        // mode of eight samples, then added mode by mode, the order of the plain sum.
        EightFloats term[8];
        for (int row = 0; row < 8; ++row)
        {
            EightFloats sines, levelsUsed;
            std::memcpy (&sines, sine[i + row], sizeof (sines));
            std::memcpy (&levelsUsed, level[i + row], sizeof (levelsUsed));
            term[row] = (sines * gains) * levelsUsed;
            if constexpr (Ramping)
                gains = gains + gainSteps;
        }

        const auto mode = transposed (term);
        EightFloats sum {};
        for (int k = 0; k < 8; ++k)
            sum = sum + mode[k];
        std::memcpy (sums + i, &sum, sizeof (sum));
    }

    for (; i < numSamples; ++i)
    {
        EightFloats sines, levelsUsed;
        std::memcpy (&sines, sine[i], sizeof (sines));
        std::memcpy (&levelsUsed, level[i], sizeof (levelsUsed));
        const EightFloats terms = (sines * gains) * levelsUsed;
        if constexpr (Ramping)
            gains = gains + gainSteps;
        float sum = 0.0f;
        for (int k = 0; k < 8; ++k)
            sum = sum + terms[k];
        sums[i] = sum;
    }

    if constexpr (Ramping)
        std::memcpy (state.gain.data(), &gains, sizeof (gains));
}

// Whether any increment or gain has a step other than +-0 (the sign shifted out).
inline bool anyRamps (const ModeState& state) noexcept
{
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < 8; ++k)
    {
        std::uint64_t incrementBits;
        std::uint32_t gainBits;
        std::memcpy (&incrementBits, &state.incrementStep[k], sizeof (incrementBits));
        std::memcpy (&gainBits, &state.gainStep[k], sizeof (gainBits));
        bits |= (incrementBits << 1) | (std::uint64_t { gainBits } << 1);
    }
    return bits != 0;
}

template <int SineLanes, bool FusedSine>
[[gnu::always_inline]] inline void modeSums (ModeState& state, float* sums, int numSamples) noexcept
{
    if (__builtin_expect (anyRamps (state), 0))
        modeSumsWith<SineLanes, FusedSine, true> (state, sums, numSamples);
    else
        modeSumsWith<SineLanes, FusedSine, false> (state, sums, numSamples);
}
}

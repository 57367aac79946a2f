#include "plugin/SorvekVoice.h"

#include "dsp/FastSine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Frequency ratios of the modes, one row per material: Bell, Bar, Glass, Membrane.
constexpr double modeRatios[4][SorvekVoice::numModes] = {
    { 0.56, 0.92, 1.19, 1.71, 2.0, 2.74, 3.0, 3.76 },
    { 1.0, 2.76, 5.4, 8.93, 13.34, 18.64, 24.8, 31.9 },
    { 1.0, 2.32, 4.25, 6.63, 9.38, 12.5, 16.0, 19.9 },
    { 1.0, 1.59, 2.14, 2.3, 2.65, 2.92, 3.16, 3.5 },
};

// The Bell row is scaled so that its lowest mode sits on the note itself.
constexpr double bellFundamentalRatio = 0.56;

constexpr double twoPi = 6.28318530718;
constexpr double lnOneThousandth = -6.9077553;
constexpr float silenceThreshold = 0.00001f;
constexpr float inaudibleLevel = 0.000001f;
}

SorvekVoice::SorvekVoice (const VoiceParams* parameterSource)
    : params (parameterSource)
{
}

bool SorvekVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SorvekSound*> (sound) != nullptr;
}

void SorvekVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    const float material = params->material->load();
    const float decay = params->decay->load();
    const float bright = params->bright->load();
    const float strike = params->strike->load();
    const float inharm = params->inharm->load();

    const int materialIndex = static_cast<int> (material);
    const int row = std::clamp (materialIndex, 0, 3);
    const bool isBell = materialIndex <= 0;

    const double sampleRate = getSampleRate();
    const double stretch = static_cast<double> (0.06f * inharm + 1.0f);
    const double fundamental = std::pow (2.0, (midiNoteNumber - 69) / 12.0) * 440.0;
    const double decaySeconds = static_cast<double> (decay * decay * 12.0f + 0.3f);
    const double brightnessBase = static_cast<double> (bright) + 0.5;
    const float startLevel = 0.65f * velocity + 0.35f;

    for (int k = 0; k < numModes; ++k)
    {
        double ratio = std::pow (modeRatios[row][k], stretch);
        if (isBell)
            ratio = ratio / bellFundamentalRatio;

        const double frequency = ratio * fundamental;
        modeIncrement[(size_t) k] = frequency / sampleRate;
        modeEnabled[(size_t) k] = frequency < 0.45 * sampleRate;

        // Higher modes ring shorter; each falls by 60 dB over its own time.
        const double modeSeconds = decaySeconds / (1.0 + 0.8 * k);
        modeDecayFactor[(size_t) k] = static_cast<float> (std::exp (lnOneThousandth / (modeSeconds * sampleRate)));

        modeGain[(size_t) k] = static_cast<float> (std::pow (brightnessBase, 0.7 * k))
                               / (1.0f + 0.7f * static_cast<float> (k));
        modeLevel[(size_t) k] = startLevel;
        modePhase[(size_t) k] = 0.0;
    }

    strikeLevel = velocity * strike;
    noiseState = static_cast<std::uint32_t> (midiNoteNumber) ^ 0x1234567u;
}

void SorvekVoice::stopNote (float, bool allowTailOff)
{
    // A struck object rings out by itself: only a hard stop silences it.
    if (allowTailOff)
        return;

    modeLevel.fill (0.0f);
    clearCurrentNote();
}

bool SorvekVoice::hasFallenSilent() const noexcept
{
    float sum = 0.0f;
    for (int k = 0; k < numModes; ++k)
        if (modeEnabled[(size_t) k])
            sum = sum + modeLevel[(size_t) k];

    return sum < silenceThreshold && strikeLevel < silenceThreshold;
}

void SorvekVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (hasFallenSilent())
    {
        clearCurrentNote();
        return;
    }

    const auto strikeDecayFactor = static_cast<float> (std::exp (-1.0 / (getSampleRate() * 0.004)));

    if (numSamples < 1)
        return;

    float* left = output.getWritePointer (0, startSample);
    float* right = output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr;

    for (int done = 0; done < numSamples; done += chunkSize)
    {
        const int length = std::min (chunkSize, numSamples - done);
        renderChunk (left + done, right != nullptr ? right + done : nullptr, length, strikeDecayFactor);
    }
}

namespace
{
using Floats = float __attribute__ ((vector_size (8 * sizeof (float))));
using Ints = std::int32_t __attribute__ ((vector_size (8 * sizeof (std::int32_t))));
using Doubles = double __attribute__ ((vector_size (4 * sizeof (double))));
using Masks = std::int64_t __attribute__ ((vector_size (4 * sizeof (std::int64_t))));

struct EightByEight
{
    Floats row[8];
    const Floats& operator[] (int k) const noexcept { return row[k]; }
};

// Rows become columns: result[k][j] = rows[j][k].
[[gnu::always_inline]] inline EightByEight transposed (const Floats (&r)[8]) noexcept
{
    const Floats t0 = __builtin_shufflevector (r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const Floats t1 = __builtin_shufflevector (r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const Floats t2 = __builtin_shufflevector (r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const Floats t3 = __builtin_shufflevector (r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
    const Floats t4 = __builtin_shufflevector (r[4], r[5], 0, 8, 1, 9, 4, 12, 5, 13);
    const Floats t5 = __builtin_shufflevector (r[4], r[5], 2, 10, 3, 11, 6, 14, 7, 15);
    const Floats t6 = __builtin_shufflevector (r[6], r[7], 0, 8, 1, 9, 4, 12, 5, 13);
    const Floats t7 = __builtin_shufflevector (r[6], r[7], 2, 10, 3, 11, 6, 14, 7, 15);

    const Floats u0 = __builtin_shufflevector (t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    const Floats u1 = __builtin_shufflevector (t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    const Floats u2 = __builtin_shufflevector (t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    const Floats u3 = __builtin_shufflevector (t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
    const Floats u4 = __builtin_shufflevector (t4, t6, 0, 1, 8, 9, 4, 5, 12, 13);
    const Floats u5 = __builtin_shufflevector (t4, t6, 2, 3, 10, 11, 6, 7, 14, 15);
    const Floats u6 = __builtin_shufflevector (t5, t7, 0, 1, 8, 9, 4, 5, 12, 13);
    const Floats u7 = __builtin_shufflevector (t5, t7, 2, 3, 10, 11, 6, 7, 14, 15);

    return { { __builtin_shufflevector (u0, u4, 0, 1, 2, 3, 8, 9, 10, 11),
               __builtin_shufflevector (u1, u5, 0, 1, 2, 3, 8, 9, 10, 11),
               __builtin_shufflevector (u2, u6, 0, 1, 2, 3, 8, 9, 10, 11),
               __builtin_shufflevector (u3, u7, 0, 1, 2, 3, 8, 9, 10, 11),
               __builtin_shufflevector (u0, u4, 4, 5, 6, 7, 12, 13, 14, 15),
               __builtin_shufflevector (u1, u5, 4, 5, 6, 7, 12, 13, 14, 15),
               __builtin_shufflevector (u2, u6, 4, 5, 6, 7, 12, 13, 14, 15),
               __builtin_shufflevector (u3, u7, 4, 5, 6, 7, 12, 13, 14, 15) } };
}
}

// Sample by sample this is: for every enabled mode still at 0.000001 or more,
// advance the phase, take the sine and add (sine * gain) * level, then decay the
// level; then the strike noise; then halve. It runs in three passes over the
// chunk so that the eight modes advance side by side in vector registers and the
// sines are taken in bulk; every float operation is the same, in the same order,
// as the plain loop.
[[gnu::always_inline]] inline void SorvekVoice::renderChunkLoop (float* left, float* right, int numSamples,
                                                                  float strikeDecayFactor) noexcept
{
    static_assert (numModes == 8, "one vector of eight modes");
    alignas (64) double argument[chunkSize][numModes];
    alignas (64) float level[chunkSize][numModes];
    alignas (64) float sine[chunkSize][numModes];

    // Pass 1: phases and levels, all modes at once. A mode below the threshold
    // stops for good: its phase and level freeze, and it reads as level 0.
    Ints enabled {};
    for (int k = 0; k < numModes; ++k)
        enabled[k] = modeEnabled[(size_t) k] ? -1 : 0;

    Floats levels, decay;
    Doubles phaseLow, phaseHigh, incrementLow, incrementHigh;
    std::memcpy (&levels, modeLevel.data(), sizeof (levels));
    std::memcpy (&decay, modeDecayFactor.data(), sizeof (decay));
    std::memcpy (&phaseLow, modePhase.data(), sizeof (phaseLow));
    std::memcpy (&phaseHigh, modePhase.data() + 4, sizeof (phaseHigh));
    std::memcpy (&incrementLow, modeIncrement.data(), sizeof (incrementLow));
    std::memcpy (&incrementHigh, modeIncrement.data() + 4, sizeof (incrementHigh));

    for (int i = 0; i < numSamples; ++i)
    {
        const Ints active = enabled & (levels >= inaudibleLevel);
        const Masks activeLow = __builtin_convertvector (__builtin_shufflevector (active, active, 0, 1, 2, 3), Masks);
        const Masks activeHigh = __builtin_convertvector (__builtin_shufflevector (active, active, 4, 5, 6, 7), Masks);

        // A stopped mode advances by +0, which leaves its phase (>= 0, < 1) as it
        // is: the phase chain then needs no select on `active`, only the wrap.
        const Doubles stepLow = activeLow ? incrementLow : Doubles {};
        const Doubles stepHigh = activeHigh ? incrementHigh : Doubles {};
        const Doubles nextLow = stepLow + phaseLow;
        const Doubles nextHigh = stepHigh + phaseHigh;
        phaseLow = nextLow >= 1.0 ? nextLow - 1.0 : nextLow;
        phaseHigh = nextHigh >= 1.0 ? nextHigh - 1.0 : nextHigh;

        const Doubles argumentLow = activeLow ? phaseLow * twoPi : Doubles {} + 1.0;
        const Doubles argumentHigh = activeHigh ? phaseHigh * twoPi : Doubles {} + 1.0;
        const Floats levelUsed = active ? levels : Floats {};
        std::memcpy (argument[i], &argumentLow, sizeof (argumentLow));
        std::memcpy (argument[i] + 4, &argumentHigh, sizeof (argumentHigh));
        std::memcpy (level[i], &levelUsed, sizeof (levelUsed));
        levels = active ? levels * decay : levels;
    }

    std::memcpy (modeLevel.data(), &levels, sizeof (levels));
    std::memcpy (modePhase.data(), &phaseLow, sizeof (phaseLow));
    std::memcpy (modePhase.data() + 4, &phaseHigh, sizeof (phaseHigh));

    // Pass 2: every sine of the chunk.
    qel::sineToFloat (argument[0], sine[0], numSamples * numModes);

    // Pass 3: the sum in mode order. A silent mode adds (sine * gain) * 0, a
    // signed zero, which leaves the running sum unchanged, as skipping it would.
    alignas (64) float out[chunkSize];
    Floats gains;
    std::memcpy (&gains, modeGain.data(), sizeof (gains));
    int i = 0;
    for (; i + 8 <= numSamples; i += 8)
    {
        // Eight samples at once: the terms turned so that each vector holds one
        // mode of eight samples, then added mode by mode, the order of the plain sum.
        Floats term[8];
        for (int row = 0; row < 8; ++row)
        {
            Floats sines, levelsUsed;
            std::memcpy (&sines, sine[i + row], sizeof (sines));
            std::memcpy (&levelsUsed, level[i + row], sizeof (levelsUsed));
            term[row] = (sines * gains) * levelsUsed;
        }

        const auto mode = transposed (term);
        Floats sum {};
        for (int k = 0; k < numModes; ++k)
            sum = sum + mode[k];
        std::memcpy (out + i, &sum, sizeof (sum));
    }

    for (; i < numSamples; ++i)
    {
        Floats sines, levelsUsed;
        std::memcpy (&sines, sine[i], sizeof (sines));
        std::memcpy (&levelsUsed, level[i], sizeof (levelsUsed));
        const Floats terms = (sines * gains) * levelsUsed;
        float sum = 0.0f;
        for (int k = 0; k < numModes; ++k)
            sum = sum + terms[k];
        out[i] = sum;
    }

    for (i = 0; i < numSamples; ++i)
    {
        float sample = out[i];
        if (strikeLevel > inaudibleLevel)
        {
            noiseState = noiseState * 1664525u + 1013904223u;
            const float white = static_cast<float> (noiseState >> 8) * 1.1920929e-7f - 1.0f;
            sample = sample + (white * strikeLevel) * 0.5f;
            strikeLevel = strikeLevel * strikeDecayFactor;
        }

        sample = sample * 0.5f;
        left[i] += sample;
        if (right != nullptr)
            right[i] += sample;
    }
}

void SorvekVoice::renderChunkAvx2 (float* left, float* right, int numSamples, float strikeDecayFactor) noexcept
{
    renderChunkLoop (left, right, numSamples, strikeDecayFactor);
}

void SorvekVoice::renderChunkBaseline (float* left, float* right, int numSamples, float strikeDecayFactor) noexcept
{
    renderChunkLoop (left, right, numSamples, strikeDecayFactor);
}

void SorvekVoice::renderChunk (float* left, float* right, int numSamples, float strikeDecayFactor) noexcept
{
    using ChunkRenderer = void (SorvekVoice::*) (float*, float*, int, float) noexcept;
    static const ChunkRenderer render = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") ? &SorvekVoice::renderChunkAvx2 : &SorvekVoice::renderChunkBaseline;
    }();

    (this->*render) (left, right, numSamples, strikeDecayFactor);
}

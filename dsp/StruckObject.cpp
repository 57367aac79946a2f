/*
 * Carries one struck note from strike to silence. A strike turns the patch into mode settings and
 * loads them into the mode bank, while later expression changes only set targets. Rendering works
 * in chunks: while a bend, damping or brightness glide is moving, each control period starts with
 * a control step; otherwise the bank renders the whole chunk at once. Noise and any fade are then
 * applied sample by sample, and their state carries over between renders.
 */
#include "dsp/StruckObject.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace qel
{
namespace
{
constexpr float silenceThreshold = 0.00001f;
// The time in which the noise falls to 1/e of its level: 192 samples at 48000 Hz.
constexpr double strikeTimeConstantSeconds = 0.004;
// Closer than this a brightness glide has arrived.
constexpr double arrivedBrightness = 0.0001;
constexpr int chunkSize = ModeBank::chunkSize;
}

StruckObject::StruckObject() noexcept
{
    // The rate starts at 0, so this call gets past the equality check and the coefficients are set
    // before any strike.
    setSampleRate (44100.0);
}

std::array<ModeBank::Mode, StruckObject::numModes> StruckObject::modesFor (const ModeShape& shape, double fundamentalHz,
                                                                           double sampleRate) noexcept
{
    std::array<ModeBank::Mode, numModes> mode;
    for (size_t k = 0; k < (size_t) numModes; ++k)
    {
        const double frequency = shape.ratio[k] * fundamentalHz;
        // Cycles per sample: 480 Hz at 48000 Hz gives 0.01.
        mode[k].increment = frequency / sampleRate;
        mode[k].enabled = frequency < ModeBank::enableLimit * sampleRate;
        mode[k].decayFactor = shape.decayFactor[k];
        mode[k].gain = shape.gain[k];
    }
    return mode;
}

void StruckObject::setSampleRate (double newSampleRate) noexcept
{
    if (juce::exactlyEqual (newSampleRate, sampleRate))
        return;
    sampleRate = newSampleRate;
    bend.setSampleRate (sampleRate);
    damping.setSampleRate (sampleRate);
    // The share of the remaining distance covered in one control step, so that the distance
    // shrinks to 1/e in glideSeconds at any sample rate.
    brightnessGlideCoefficient = 1.0 - std::exp (-ModeBend::controlPeriod / (ModeBend::glideSeconds * sampleRate));
    strikeDecayFactor = static_cast<float> (std::exp (-1.0 / (sampleRate * strikeTimeConstantSeconds)));
}

void StruckObject::strike (const VoicePatch& patch, double fundamentalHz, float velocity, std::uint32_t noiseSeed,
                           const NoteExpression& expression) noexcept
{
    auto played = patch;
    // A negative brightness means the expression sets none, and the patch's stays.
    if (expression.brightness >= 0.0f)
        played.brightness = expression.brightness;

    auto modeSettings = modesFor (shapes.shapeFor (played, sampleRate), fundamentalHz, sampleRate);
    bend.strike (modeSettings, expression.bendSemitones);
    damping.strike (modeSettings, expression.damping);
    // Even the softest strike rings: velocity 0 starts at 0.35, 0.5 at 0.675 and 1 at 1. The noise
    // below scales down to nothing instead.
    modes.start (modeSettings, 0.65f * velocity + 0.35f);
    // Target and current value start equal, so a fresh note has no brightness glide to run.
    brightness = brightnessTarget = struckBrightness = static_cast<double> (played.brightness);
    strikeLevel = velocity * patch.strike;
    noiseState = noiseSeed;
    // Cancels a fade still running from the note before, which would otherwise cut this one short.
    fadeSamplesLeft = 0;
}

void StruckObject::play (const NoteExpression& expression) noexcept
{
    bend.glideTo (expression.bendSemitones);
    damping.dampTo (expression.damping);
    brightnessTarget = expression.brightness >= 0.0f ? static_cast<double> (expression.brightness) : struckBrightness;
}

void StruckObject::fadeOut() noexcept
{
    if (hasFallenSilent())
    {
        silence();
        return;
    }
    // 240 samples at 48000 Hz. At least 1, as the step divides by it and a count of 0 means no
    // fade.
    fadeSamplesLeft = std::max (1, static_cast<int> (std::lround (fadeOutSeconds * sampleRate)));
    fadeStep = 1.0f / static_cast<float> (fadeSamplesLeft);
    fadeGain = 1.0f;
}

void StruckObject::dampModes() noexcept
{
    modes.silence();
}

void StruckObject::silence() noexcept
{
    modes.silence();
    strikeLevel = 0.0f;
    fadeSamplesLeft = 0;
}

bool StruckObject::hasFallenSilent() const noexcept
{
    return modes.enabledLevelSum() < silenceThreshold && strikeLevel < silenceThreshold;
}

bool StruckObject::isSteady() const noexcept
{
    return bend.isSettled() && damping.isSettled() && juce::exactlyEqual (brightness, brightnessTarget);
}

void StruckObject::controlStep() noexcept
{
    if (! juce::exactlyEqual (brightness, brightnessTarget))
    {
        brightness = brightness + (brightnessTarget - brightness) * brightnessGlideCoefficient;
        // The glide only approaches its target, so it is snapped there; isSteady compares exactly
        // and would otherwise stay false long after the change is negligible. A glide over 0.5
        // arrives after about 8.5 times glideSeconds.
        if (std::abs (brightnessTarget - brightness) < arrivedBrightness)
            brightness = brightnessTarget;
        std::array<float, numModes> gains;
        for (int k = 0; k < numModes; ++k)
            gains[(size_t) k] = ModeShape::gainOf (brightness, k);
        // The weights go to the bend, not straight to the bank, so bend.update has to follow, even
        // when the bend itself is settled.
        bend.setBaseGains (gains);
    }
    if (! damping.isSettled())
        damping.update (modes);
    bend.update (modes);
}

void StruckObject::renderSteered (float* sums, int numSamples) noexcept
{
    // Control steps fall every controlPeriod samples from the start of a render:
    // a chunk starts on one, as chunkSize is a multiple of the period.
    static_assert (chunkSize % ModeBend::controlPeriod == 0, "chunks start on a control step");
    for (int done = 0; done < numSamples; done += ModeBend::controlPeriod)
    {
        controlStep();
        modes.render (sums + done, std::min (ModeBend::controlPeriod, numSamples - done));
    }
}

void StruckObject::addFading (const float* sums, int numSamples, float* left, float* right) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        float sample = sums[i];
        if (strikeLevel > inaudibleLevel)
        {
            // The state wraps modulo 2^32. Its top 24 bits, which a float holds exactly, are
            // scaled to -1 up to just below 1: 0 gives -1 and 8388608 gives about 0.
            noiseState = noiseState * 1664525u + 1013904223u;
            const float white = static_cast<float> (noiseState >> 8) * 1.1920929e-7f - 1.0f;
            sample = sample + (white * strikeLevel) * 0.5f;
            strikeLevel = strikeLevel * strikeDecayFactor;
        }
        fadeGain = fadeGain - fadeStep;
        sample = (sample * 0.5f) * fadeGain;
        left[i] += sample;
        if (right != nullptr)
            right[i] += sample;
        // The count ends the fade, not the gain, which rounding may leave slightly off 0.
        if (--fadeSamplesLeft == 0)
        {
            silence();
            return;
        }
    }
}

void StruckObject::render (float* left, float* right, int numSamples) noexcept
{
    // Per sample: the modes' sum, then the strike noise, then half of it into each channel.
    alignas (64) float sums[chunkSize];
    for (int done = 0; done < numSamples; done += chunkSize)
    {
        const int length = std::min (chunkSize, numSamples - done);
        if (isSteady())
            modes.render (sums, length);
        else
            renderSteered (sums, length);

        if (fadeSamplesLeft > 0)
        {
            addFading (sums, length, left + done, right != nullptr ? right + done : nullptr);
            // The fade ended within this chunk and silenced everything, so the remaining samples
            // get nothing added.
            if (fadeSamplesLeft == 0)
                return;
            continue;
        }

        // The strike only decays: once inaudible, it stays so, and the rest of
        // the chunk is the modes' sum alone.
        int i = 0;
        // The index runs on into the loops below: if the noise dies at sample 40, they start at
        // 40.
        for (; i < length && strikeLevel > inaudibleLevel; ++i)
        {
            noiseState = noiseState * 1664525u + 1013904223u;
            const float white = static_cast<float> (noiseState >> 8) * 1.1920929e-7f - 1.0f;
            const float sample = (sums[i] + (white * strikeLevel) * 0.5f) * 0.5f;
            strikeLevel = strikeLevel * strikeDecayFactor;
            left[done + i] += sample;
            if (right != nullptr)
                right[done + i] += sample;
        }

        if (right == nullptr)
        {
            for (; i < length; ++i)
                left[done + i] += sums[i] * 0.5f;
        }
        else
        {
            for (; i < length; ++i)
            {
                const float sample = sums[i] * 0.5f;
                left[done + i] += sample;
                right[done + i] += sample;
            }
        }
    }
}
}

/*
 * Turns a bend in semitones into increments and gains for the mode bank, one control period at a
 * time. A strike stores the unbent modes; later changes of bend or base gains only set targets and
 * clear the settled flag. Each update moves the bend and the fades, works out where each mode
 * should be at the period's end, and hands the bank straight ramps to there. The sample rate must
 * be set before updates, since with the initial zero coefficients neither glide nor fade moves.
 */
#include "dsp/ModeBend.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace qel
{
namespace
{
// Closer than this the glide has arrived: a hundredth of a cent.
constexpr double arrivedSemitones = 0.0001;

double ratioOf (double semitones) noexcept
{
    return juce::exactlyEqual (semitones, 0.0) ? 1.0 : std::pow (2.0, semitones / 12.0);
}

float fadeTargetOf (double increment) noexcept
{
    return increment < ModeBank::enableLimit ? 1.0f : 0.0f;
}

// 1 up to the enable limit, falling in proportion to 0 at half the sample rate.
float taperOf (double increment) noexcept
{
    if (increment <= ModeBank::enableLimit)
        return 1.0f;
    if (increment >= ModeBend::nyquist)
        return 0.0f;
    return static_cast<float> ((ModeBend::nyquist - increment) / (ModeBend::nyquist - ModeBank::enableLimit));
}
}

void ModeBend::setSampleRate (double sampleRate) noexcept
{
    // The share of the remaining distance covered per update: at 48000 Hz, 1 - exp (-16 / 240),
    // about 0.064.
    glideCoefficient = 1.0 - std::exp (-controlPeriod / (glideSeconds * sampleRate));
    // A full fade at 48000 Hz takes 960 samples, so each update moves it by 1/60.
    fadeStep = static_cast<float> (controlPeriod / (fadeSeconds * sampleRate));
}

void ModeBend::strike (std::array<ModeBank::Mode, numModes>& modes, double semitones) noexcept
{
    current = target = semitones;
    ratio = ratioOf (semitones);
    const bool bent = ! juce::exactlyEqual (semitones, 0.0);
    for (std::size_t k = 0; k < (std::size_t) numModes; ++k)
    {
        baseIncrement[k] = modes[k].increment;
        baseGain[k] = modes[k].gain;
        gainTarget[k] = modes[k].gain;
        fade[k] = 1.0f;
        if (bent)
        {
            const double increment = baseIncrement[k] * ratio;
            modes[k].enabled = increment < ModeBank::enableLimit;
            // The same cap as in update, so that an update at an unchanged bend finds the target
            // it expects and starts no ramp.
            modes[k].increment = std::min (increment, nyquist);
        }
        enabled[k] = modes[k].enabled;
        incrementTarget[k] = modes[k].increment;
    }
    // Every enabled mode lies below the limit, at full gain.
    settled = true;
}

void ModeBend::setBaseGains (const std::array<float, numModes>& gains) noexcept
{
    if (gains == baseGain)
        return;
    baseGain = gains;
    settled = false;
}

void ModeBend::glideTo (double semitones) noexcept
{
    if (juce::exactlyEqual (semitones, target))
        return;
    target = semitones;
    settled = false;
}

void ModeBend::update (ModeBank& modes) noexcept
{
    if (! juce::exactlyEqual (current, target))
    {
        current = current + (target - current) * glideCoefficient;
        // The exponential approach only nears its target, so the last small distance is jumped;
        // the bend cannot settle until the two are equal.
        if (std::abs (target - current) < arrivedSemitones)
            current = target;
        ratio = ratioOf (current);
    }

    // Each increment and gain ramps from where it stands to its new target across
    // the period; a target reached in the last period is taken exactly.
    ModeBank::Motion motion;
    const auto& now = modes.getState();
    settled = juce::exactlyEqual (current, target);
    for (std::size_t k = 0; k < (std::size_t) numModes; ++k)
    {
        const double bent = baseIncrement[k] * ratio;
        const float towards = fadeTargetOf (bent);
        // A mode disabled at the strike keeps its fade and does not come back during the note,
        // even if the bend later takes it below the limit.
        if (enabled[k] && towards > fade[k])
            fade[k] = std::min (fade[k] + fadeStep, towards);
        else if (enabled[k] && towards < fade[k])
            fade[k] = std::max (fade[k] - fadeStep, towards);

        const double nextIncrement = std::min (bent, nyquist);
        // The smaller of the two wins: at a bent increment of 0.475 the taper is 0.5, which holds
        // until the fade drops below it.
        const float nextGain = baseGain[k] * std::min (fade[k], taperOf (bent));
        // Compared with the previous target, not with the bank's value: the added steps may round
        // to slightly beside it, and this sets it exactly with no step left.
        if (! enabled[k] || juce::exactlyEqual (nextIncrement, incrementTarget[k]))
            motion.increment[k] = nextIncrement;
        else
        {
            motion.increment[k] = now.increment[k];
            motion.incrementStep[k] = (nextIncrement - now.increment[k]) / controlPeriod;
        }
        if (! enabled[k] || juce::exactlyEqual (nextGain, gainTarget[k]))
            motion.gain[k] = nextGain;
        else
        {
            motion.gain[k] = now.gain[k];
            motion.gainStep[k] = (nextGain - now.gain[k]) / static_cast<float> (controlPeriod);
        }
        incrementTarget[k] = nextIncrement;
        gainTarget[k] = nextGain;

        // A mode with a nonzero step keeps the bend unsettled, because its ramp must be ended by
        // another update that writes zero steps; without that the bank would go on ramping past
        // the target.
        settled = settled
                  && (! enabled[k]
                      || (juce::exactlyEqual (fade[k], towards) && juce::exactlyEqual (motion.incrementStep[k], 0.0)
                          && juce::exactlyEqual (motion.gainStep[k], 0.0f)));
    }
    modes.move (motion);
}
}

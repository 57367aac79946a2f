/*
 * Shortens a struck note's decay by multiplying its decay factors by one common extra factor. A
 * strike stores the undamped factors and the starting amount, and dampTo only moves the target.
 * Each update glides the amount and writes all the factors to the bank.
 */
#include "dsp/ModeDamping.h"

#include "dsp/ModeBend.h"
#include "dsp/ModeShape.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace qel
{
namespace
{
// Closer than this the glide has arrived.
constexpr double arrivedAmount = 0.0001;
}

void ModeDamping::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    glideCoefficient = 1.0 - std::exp (-ModeBend::controlPeriod / (glideSeconds * sampleRate));
}

void ModeDamping::strike (const std::array<ModeBank::Mode, numModes>& modes, float amount) noexcept
{
    for (std::size_t k = 0; k < (std::size_t) numModes; ++k)
        baseDecayFactor[k] = modes[k].decayFactor;
    current = target = static_cast<double> (amount);
    // Undamped, the struck factors stand as they are; damped, the first step sets them.
    settled = juce::exactlyEqual (current, 0.0);
}

void ModeDamping::dampTo (float amount) noexcept
{
    const auto next = static_cast<double> (amount);
    if (juce::exactlyEqual (next, target))
        return;
    target = next;
    settled = false;
}

void ModeDamping::update (ModeBank& modes) noexcept
{
    if (! juce::exactlyEqual (current, target))
    {
        current = current + (target - current) * glideCoefficient;
        if (std::abs (target - current) < arrivedAmount)
            current = target;
    }
    settled = juce::exactlyEqual (current, target);

    // Starting from the struck factors each time keeps the extra fall from piling up over updates,
    // and an amount of 0 restores them exactly.
    std::array<float, numModes> factors = baseDecayFactor;
    if (! juce::exactlyEqual (current, 0.0))
    {
        // An amount of 0.5 adds a fall of 30 dB per 0.1 s, whatever the mode's own decay.
        const double extra = std::exp (ModeShape::lnOneThousandth * current / (fullDampingSeconds * sampleRate));
        for (std::size_t k = 0; k < (std::size_t) numModes; ++k)
            factors[k] = static_cast<float> (static_cast<double> (baseDecayFactor[k]) * extra);
    }
    modes.setDecayFactors (factors);
}
}

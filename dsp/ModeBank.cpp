/*
 * Loads and steers the state that the mode kernel reads and advances: a strike sets it whole,
 * motion and decay changes replace parts of it between chunks, and rendering moves phases and
 * levels on.
 */
#include "dsp/ModeBank.h"

#include "dsp/KernelDispatch.h"

#include <cstddef>

namespace qel
{
void ModeBank::start (const std::array<Mode, numModes>& modes, float startLevel) noexcept
{
    for (std::size_t k = 0; k < (std::size_t) numModes; ++k)
    {
        state.phase[k] = 0.0;
        state.increment[k] = modes[k].increment;
        // Zero steps keep a ramp left from an earlier note out of this one.
        state.incrementStep[k] = 0.0;
        state.level[k] = startLevel;
        state.decayFactor[k] = modes[k].decayFactor;
        state.gain[k] = modes[k].gain;
        state.gainStep[k] = 0.0f;
        state.enabled[k] = modes[k].enabled;
    }
}

void ModeBank::move (const Motion& motion) noexcept
{
    state.increment = motion.increment;
    state.incrementStep = motion.incrementStep;
    state.gain = motion.gain;
    state.gainStep = motion.gainStep;
}

void ModeBank::silence() noexcept
{
    // Zero lies below the audible threshold, so rendering treats the modes as stopped until the
    // next start.
    state.level.fill (0.0f);
}

float ModeBank::enabledLevelSum() const noexcept
{
    float sum = 0.0f;
    for (std::size_t k = 0; k < (std::size_t) numModes; ++k)
        if (state.enabled[k])
            sum = sum + state.level[k];
    return sum;
}

void ModeBank::render (float* sums, int numSamples) noexcept
{
    activeKernels().modeSums (state, sums, numSamples);
}
}

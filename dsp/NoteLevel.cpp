/*
 * Multiplies samples by a gain that closes a fixed share of its remaining distance to the target
 * on each sample.
 */
#include "dsp/NoteLevel.h"

#include <cmath>

namespace qel
{
namespace
{
// Closer than this a glide has arrived.
constexpr float arrived = 1.0e-6f;
}

void NoteLevel::setSampleRate (double sampleRate) noexcept
{
    // At 48 kHz this is about 0.0042; a rate of zero or less makes the glide a jump.
    coefficient = sampleRate > 0.0 ? static_cast<float> (1.0 - std::exp (-1.0 / (glideSeconds * sampleRate))) : 1.0f;
}

void NoteLevel::apply (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (! juce::exactlyEqual (current, target))
        {
            current += (target - current) * coefficient;
            // Rounding could stall the approach just short of the target, and isUnity() compares
            // exactly.
            if (std::abs (target - current) < arrived)
                current = target;
        }
        left[i] *= current;
        if (right != nullptr)
            right[i] *= current;
    }
}
}

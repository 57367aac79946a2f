/*
 * Publishes the key frequencies and the bend range through relaxed atomics and answers the voices'
 * questions from them.
 */
#include "plugin/processor/LiveTuning.h"

#include <algorithm>
#include <limits>

void LiveTuning::setKeys (const qel::KeyTuning& tuning) noexcept
{
    for (std::size_t key = 0; key < keyHz.size(); ++key)
        keyHz[key].store (tuning.hz[key], std::memory_order_relaxed);
}

void LiveTuning::setBendRange (int semitones) noexcept
{
    bendRange.store (std::clamp (semitones, 0, SettingsStateFormat::maximumBendRange), std::memory_order_relaxed);
}

double LiveTuning::hzOf (int key) const noexcept
{
    if (key < 0 || key >= (int) keyHz.size())
        return std::numeric_limits<double>::quiet_NaN();
    return keyHz[(std::size_t) key].load (std::memory_order_relaxed);
}

bool LiveTuning::sounds (int key) const noexcept
{
    // NaN compares false with everything, so a key out of range or without a frequency counts as
    // silent.
    return hzOf (key) > 0.0;
}

double LiveTuning::bendSemitones (int wheelPosition) const noexcept
{
    // The wheel has 8192 steps below its centre and 8191 above, so each side has its own divisor:
    // at a range of 2, position 16383 gives exactly 2 and position 0 exactly -2.
    const int offset = std::clamp (wheelPosition, 0, 16383) - 8192;
    const double fullThrow = offset >= 0 ? 8191.0 : 8192.0;
    return bendRange.load (std::memory_order_relaxed) * (offset / fullThrow);
}

const LiveTuning& LiveTuning::standard() noexcept
{
    static const LiveTuning tuning;
    return tuning;
}

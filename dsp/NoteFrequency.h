#pragma once

#include <cmath>

namespace qel
{
// A MIDI note's fundamental in twelve-tone equal temperament, with note 69 at 440 Hz.
inline double equalTemperamentHz (int midiNote) noexcept
{
    return std::pow (2.0, (midiNote - 69) / 12.0) * 440.0;
}
}

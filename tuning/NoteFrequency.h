#pragma once

namespace qel
{
// A MIDI note's fundamental in twelve-tone equal temperament, with note 69 at
// 440 Hz: 2^((note - 69) / 12) * 440. Notes 0 to 127 come from a table filled
// with that formula when the library loads, so that a note-on calls no pow.
double equalTemperamentHz (int midiNote) noexcept;
}

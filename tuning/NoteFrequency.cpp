/*
 * Serves notes 0 to 127 from a table and others from the formula that filled it, so both paths
 * agree: note 81 gives 2^1 * 440 = 880 Hz.
 */
#include "tuning/NoteFrequency.h"

#include <array>
#include <cmath>

namespace qel
{
namespace
{
double formula (int midiNote) noexcept
{
    return std::pow (2.0, (midiNote - 69) / 12.0) * 440.0;
}

const std::array<double, 128> midiNoteFrequencies = []
{
    std::array<double, 128> table {};
    for (int note = 0; note < 128; ++note)
        table[(size_t) note] = formula (note);
    return table;
}();
}

double equalTemperamentHz (int midiNote) noexcept
{
    if (midiNote >= 0 && midiNote < 128)
        return midiNoteFrequencies[(size_t) midiNote];
    return formula (midiNote);
}
}

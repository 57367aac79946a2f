/*
 * Turns a scale and a keyboard mapping into a table with one frequency per MIDI key. The mapping
 * places a key on a scale degree, the scale gives that degree's cents, and the distance in cents
 * from the reference key scales the reference frequency. Bad combinations come back as a message,
 * silent keys as NaN.
 */
#include "tuning/KeyTuning.h"

#include "tuning/NoteFrequency.h"

#include <cmath>
#include <limits>

namespace qel
{
namespace
{
double centsOf (const ScalaScale& scale, const KeyboardMapping& mapping, const KeyboardMapping::Place& place) noexcept
{
    // With 12 equal steps and a formal octave of 12, degree 9 one pattern up gives 1200 + 900 =
    // 2100 cents.
    const double withinPattern = scale.centsOfDegree (place.degree);
    if (place.octaves == 0)
        return withinPattern;
    return static_cast<double> (place.octaves) * scale.centsOfDegree (mapping.octaveDegree) + withinPattern;
}
}

bool KeyTuning::sounds (int key) const noexcept
{
    return key >= 0 && key < numKeys && ! std::isnan (hz[(std::size_t) key]);
}

std::variant<KeyTuning, std::string> KeyTuning::make (const ScalaScale* scale, const KeyboardMapping* mapping,
                                                      double referencePitch)
{
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (! (referencePitch > 0.0 && std::isfinite (referencePitch)))
        return std::string ("the reference pitch must be a frequency above 0 Hz");

    const auto equal = ScalaScale::equalTemperament();
    const auto& steps = scale != nullptr ? *scale : equal;

    auto keys = mapping != nullptr ? *mapping : KeyboardMapping::standard (referencePitch);
    // The standard mapping already holds the reference pitch, so only a given mapping is scaled:
    // 220 Hz at a pitch of 442 becomes 221 Hz.
    if (mapping != nullptr && (referencePitch < standardPitch || referencePitch > standardPitch))
        keys.referenceHz = keys.referenceHz * (referencePitch / standardPitch);

    // A degree equal to the size is allowed, as it names the period.
    if (keys.highestDegree() > steps.size())
        return "the mapping names degree " + std::to_string (keys.highestDegree()) + ", but the scale has degrees 0 to "
               + std::to_string (steps.size());

    // placeInPattern ignores the retuned range, so the reference key may lie outside it.
    const auto reference = keys.placeInPattern (keys.referenceKey);
    if (! reference)
        return "the reference key " + std::to_string (keys.referenceKey) + " is not mapped to a degree";
    const double referenceCents = centsOf (steps, keys, *reference);

    KeyTuning tuning;
    for (int key = 0; key < numKeys; ++key)
    {
        double frequency = std::numeric_limits<double>::quiet_NaN();
        if (const auto place = keys.placeOf (key))
        {
            frequency = std::pow (2.0, (centsOf (steps, keys, *place) - referenceCents) / 1200.0) * keys.referenceHz;
            // Extreme cents can overflow to infinity or underflow to zero; such a key is made
            // silent.
            if (! std::isfinite (frequency) || ! (frequency > 0.0))
                frequency = std::numeric_limits<double>::quiet_NaN();
        }
        tuning.hz[(std::size_t) key] = frequency;
    }
    return tuning;
}

KeyTuning KeyTuning::standard()
{
    KeyTuning tuning;
    for (int key = 0; key < numKeys; ++key)
        tuning.hz[(std::size_t) key] = equalTemperamentHz (key);
    return tuning;
}
}

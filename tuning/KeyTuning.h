#pragma once

#include "tuning/KeyboardMapping.h"
#include "tuning/ScalaScale.h"

#include <array>
#include <string>
#include <variant>

namespace qel
{
// The fundamental of every MIDI key under a scale and a keyboard mapping: the
// reference key sounds at the reference frequency, and every other key at its
// interval in the scale from it, 2^((cents - reference cents) / 1200) * frequency.
// Twelve equal steps, key 69 at 440 Hz, give equal temperament's values exactly.
struct KeyTuning
{
    static constexpr int numKeys = 128;

    // A4 at the standard concert pitch.
    static constexpr double standardPitch = 440.0;

    // NaN for a key that does not sound.
    std::array<double, numKeys> hz {};

    bool sounds (int key) const noexcept;

    // Without a scale, equal temperament; without a mapping, the standard one
    // with key 69 at `referencePitch`. A mapping's own reference frequency moves
    // with the reference pitch: by referencePitch / 440.
    static std::variant<KeyTuning, std::string> make (const ScalaScale* scale, const KeyboardMapping* mapping,
                                                      double referencePitch);

    // Equal temperament at A4 = 440 Hz.
    static KeyTuning standard();
};
}

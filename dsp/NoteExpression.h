#pragma once

namespace qel
{
// How a struck note is played on while it sounds: bent, damped by a hand or a
// finger, brightened. The defaults leave it as struck.
struct NoteExpression
{
    double bendSemitones = 0.0;

    // 0 rings as struck; 1 adds a fall of 60 dB in ModeDamping::fullDampingSeconds to every mode's own.
    float damping = 0.0f;

    // The brightness the modes' weights follow, 0 to 1; below 0, the one the note was struck with.
    float brightness = -1.0f;
};
}

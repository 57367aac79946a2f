#pragma once

#include "dsp/Materials.h"

namespace qel
{
// The settings a note is struck with, as plain values: what the voice model reads
// when a note starts, whoever holds them. The defaults are the instrument's.
struct VoicePatch
{
    Material material = Material::bell;
    float decay = 0.5f;
    float brightness = 0.5f;
    float strike = 0.3f;
    float inharmonicity = 0.3f;

    // The Bell row divided by its own stretched lowest ratio, so that its mode 0
    // lands on the note at any inharmonicity; off, it is divided by 0.56 alone.
    bool bellInTune = false;
};
}

#pragma once

namespace qel
{
// The settings a note is struck with, as plain values: what the voice model reads
// when a note starts, whoever holds them.
struct VoicePatch
{
    int material = 0; // 0 Bell, 1 Bar, 2 Glass, 3 Membrane; others are taken as the nearest
    float decay = 0.5f;
    float brightness = 0.5f;
    float strike = 0.3f;
    float inharmonicity = 0.3f;
};
}

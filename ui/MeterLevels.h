#pragma once

#include <atomic>

// Levels the audio thread publishes once per block for the editor's meter.
struct MeterLevels
{
    // Largest absolute sample of the last finished block, linear; 0 until the first block.
    std::atomic<float> peak { 0.0f };
};

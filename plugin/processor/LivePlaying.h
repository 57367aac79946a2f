#pragma once

#include "plugin/settings/SoundSettings.h"

#include <atomic>

// The playing settings as the audio thread reads them, once a block or at a
// note-on, while the message thread may replace them: each value a lone atomic.
class LivePlaying
{
public:
    void set (const SoundSettings& settings) noexcept;

    int voices() const noexcept { return voiceCount.load (std::memory_order_relaxed); }
    float damping() const noexcept { return dampingAmount.load (std::memory_order_relaxed); }
    VelocityCurve velocityCurve() const noexcept { return curve.load (std::memory_order_relaxed); }
    int fixedVelocity() const noexcept { return fixed.load (std::memory_order_relaxed); }
    bool mpe() const noexcept { return mpeOn.load (std::memory_order_relaxed); }
    bool bellInTune() const noexcept { return inTune.load (std::memory_order_relaxed); }
    bool playsAsSpecified() const noexcept { return asSpecified.load (std::memory_order_relaxed); }

    // Every setting at its default, for engines that are given none.
    static const LivePlaying& standard() noexcept;

private:
    std::atomic<int> voiceCount { SoundSettings::defaultVoices };
    std::atomic<float> dampingAmount { 0.0f };
    std::atomic<VelocityCurve> curve { VelocityCurve::linear };
    std::atomic<int> fixed { SoundSettings::defaultFixedVelocity };
    std::atomic<bool> mpeOn { false };
    std::atomic<bool> inTune { false };
    std::atomic<bool> asSpecified { true };
};

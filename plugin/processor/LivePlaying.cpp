/*
 * Copies each setting into its own relaxed atomic, so the audio thread never waits for a change; a
 * reader in the middle of `set` may see some new values beside old ones.
 */
#include "plugin/processor/LivePlaying.h"

void LivePlaying::set (const SoundSettings& settings) noexcept
{
    voiceCount.store (settings.voices, std::memory_order_relaxed);
    dampingAmount.store (settings.damping, std::memory_order_relaxed);
    curve.store (settings.velocityCurve, std::memory_order_relaxed);
    fixed.store (settings.fixedVelocity, std::memory_order_relaxed);
    mpeOn.store (settings.mpe, std::memory_order_relaxed);
    inTune.store (settings.bellInTune, std::memory_order_relaxed);
    asSpecified.store (settings.playsAsSpecified(), std::memory_order_relaxed);
}

const LivePlaying& LivePlaying::standard() noexcept
{
    static const LivePlaying playing;
    return playing;
}

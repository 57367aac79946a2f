#pragma once

#include "plugin/settings/SettingsStateFormat.h"
#include "tuning/KeyTuning.h"

#include <array>
#include <atomic>

// The tuning and the bend range as the voices read them, at a note-on and at a
// pitch-wheel message on the audio thread, while the message thread may replace
// them: every value is a lone atomic, so a reader sees each whole, the old or
// the new.
class LiveTuning
{
public:
    LiveTuning() noexcept { setKeys (qel::KeyTuning::standard()); }

    void setKeys (const qel::KeyTuning& tuning) noexcept;
    void setBendRange (int semitones) noexcept;

    // NaN for a key that does not sound.
    double hzOf (int key) const noexcept;
    bool sounds (int key) const noexcept;

    // The bend a pitch-wheel position (0 to 16383, centre 8192) asks for, in
    // semitones: the range at full throw either way, exactly 0 in the centre.
    double bendSemitones (int wheelPosition) const noexcept;

    // Equal temperament at A4 = 440 Hz and no bend, for voices that are given no tuning.
    static const LiveTuning& standard() noexcept;

private:
    std::array<std::atomic<double>, qel::KeyTuning::numKeys> keyHz {};
    std::atomic<int> bendRange { 0 };
};

#pragma once

#include "plugin/processor/LiveTuning.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// What each MIDI channel's controllers say, as the voices play by them: the pitch
// wheel, the sustain pedal (CC 64), and under MPE channel pressure, slide (CC 74),
// the zones that the MPE Configuration Message sets up and the bend ranges that
// RPN 0 sets. Read and written on the audio thread only.
//
// Under MPE (MIDI Polyphonic Expression, version 1.0) a lower zone
// has its master channel on 1 and its member channels from 2 up, an upper zone its
// master on 16 and its members from 15 down; with no configuration message, a lower
// zone of 15 members. A member channel's note bends by its own wheel at the members'
// range (48 semitones unless RPN 0 says otherwise) plus the master's wheel at the
// master's range (2). A channel's bend, pressure and slide that the controller has
// not sent anew since the channel's last note was released start from rest for the
// next note there.
class MidiChannels
{
public:
    static constexpr int numChannels = 16;
    static constexpr int defaultMemberRange = 48;
    static constexpr int defaultMasterRange = 2;

    MidiChannels() noexcept;

    // A channel message (wheel, controller, pressure); MPE decides what more it means.
    void handle (const juce::MidiMessage& message, bool mpe) noexcept;

    // A note is struck on `channel` (1 to 16), before its voice starts; a note is released there.
    void noteStarted (int channel, bool mpe) noexcept;
    void noteReleased (int channel) noexcept;

    // Counts the notes struck on a channel, so that a voice can tell a newer note has taken it.
    unsigned generation (int channel) const noexcept { return at (generations, channel); }

    // A note's bend on `channel`, in semitones: its wheel at the settings' range,
    // or, under MPE, the member's and the master's wheels at their ranges.
    double bendSemitones (int channel, const LiveTuning& tuning, bool mpe) const noexcept;

    // How far the sustain pedal that holds a note on `channel` is down, 0 to 1:
    // under MPE the zone's master channel holds it too.
    float pedal (int channel, bool mpe) const noexcept;

    // Under MPE: the channel's pressure, 0 to 1, and its slide, 0 to 1 (below 0: none sent).
    float pressure (int channel) const noexcept { return at (pressures, channel); }
    float slide (int channel) const noexcept { return at (slides, channel); }

    // The zones as configured: member channels of the lower and upper zone (0: no zone).
    int lowerZoneMembers() const noexcept { return lowerMembers; }
    int upperZoneMembers() const noexcept { return upperMembers; }
    double bendRange (int channel) const noexcept { return at (ranges, channel); }

    // The state of a channel nobody has touched yet, for voices that follow none.
    static const MidiChannels& resting() noexcept;

private:
    template <typename T>
    static T at (const std::array<T, numChannels>& values, int channel) noexcept
    {
        return values[(std::size_t) juce::jlimit (1, numChannels, channel) - 1];
    }
    template <typename T>
    static T& at (std::array<T, numChannels>& values, int channel) noexcept
    {
        return values[(std::size_t) juce::jlimit (1, numChannels, channel) - 1];
    }

    int masterOf (int channel) const noexcept; // 0 outside every zone
    bool isMember (int channel) const noexcept;
    void configureZone (int masterChannel, int members) noexcept;
    void dataEntry (int channel) noexcept;

    std::array<int, numChannels> wheels {};
    std::array<float, numChannels> pedals {}, pressures {}, slides {};
    std::array<double, numChannels> ranges {};
    std::array<unsigned, numChannels> generations {};
    // A released channel's dimensions that the controller has sent anew since.
    std::array<bool, numChannels> released {}, freshWheel {}, freshPressure {}, freshSlide {};
    std::array<int, numChannels> parameterMsb {}, parameterLsb {}, dataMsb {}, dataLsb {};
    int lowerMembers = 15;
    int upperMembers = 0;
};

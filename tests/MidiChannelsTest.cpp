#include "plugin/processor/MidiChannels.h"
#include "plugin/processor/ChannelFollower.h"

#include <gtest/gtest.h>

// Every channel's controllers as the voices play by them, and the MPE zones,
// bend ranges and fresh starts of MIDI Polyphonic Expression.
namespace
{
void rpn (MidiChannels& channels, int channel, int number, int semitones, int cents = -1)
{
    for (const auto& [controller, value] : { std::pair { 101, 0 }, { 100, number }, { 6, semitones } })
        channels.handle (juce::MidiMessage::controllerEvent (channel, controller, value), true);
    if (cents >= 0)
        channels.handle (juce::MidiMessage::controllerEvent (channel, 38, cents), true);
}

// The settings' own bend range, which channels outside every zone, and every
// channel without MPE, bend at.
struct TwoSemitones : LiveTuning
{
    TwoSemitones() { setBendRange (2); }
};
}

TEST (MidiChannels, WithoutMpeEachChannelsWheelBendsAtTheSettingsRangeAndNothingElseCounts)
{
    MidiChannels channels;
    const TwoSemitones tuning;
    channels.handle (juce::MidiMessage::pitchWheel (3, 16383), false);
    channels.handle (juce::MidiMessage::channelPressureChange (3, 127), false);
    channels.handle (juce::MidiMessage::controllerEvent (3, 74, 127), false);
    channels.handle (juce::MidiMessage::controllerEvent (3, 64, 127), false);
    rpn (channels, 3, 0, 24);

    EXPECT_DOUBLE_EQ (channels.bendSemitones (3, tuning, false), 2.0);
    EXPECT_DOUBLE_EQ (channels.bendSemitones (4, tuning, false), 0.0);
    EXPECT_EQ (channels.pressure (3), 0.0f);
    EXPECT_LT (channels.slide (3), 0.0f);
    EXPECT_EQ (channels.pedal (3, false), 1.0f);
    EXPECT_EQ (channels.pedal (4, false), 0.0f);
}

TEST (MidiChannels, ZonesFollowTheConfigurationMessageAndShareTheChannels)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> configurations; // master channel, members
        int lower, upper;
    };
    const Case cases[] = {
        { "no message: a lower zone of fifteen", {}, 15, 0 },
        { "a lower zone of three", { { 1, 3 } }, 3, 0 },
        { "an upper zone shrinks the lower one", { { 16, 5 } }, 9, 5 },
        { "both, then a lower zone that takes all", { { 1, 6 }, { 16, 4 }, { 1, 15 } }, 15, 0 },
        { "a zone switched off", { { 1, 0 }, { 16, 7 } }, 0, 7 },
        { "more members than there are channels", { { 16, 40 } }, 0, 15 },
    };
    for (const auto& c : cases)
    {
        MidiChannels channels;
        for (const auto& [master, members] : c.configurations)
            rpn (channels, master, 6, members);
        EXPECT_EQ (channels.lowerZoneMembers(), c.lower) << c.what;
        EXPECT_EQ (channels.upperZoneMembers(), c.upper) << c.what;
    }
}

TEST (MidiChannels, MembersBendByTheirOwnRangeAndTheMastersWheelAtItsOwn)
{
    MidiChannels channels;
    const TwoSemitones tuning;
    EXPECT_EQ (channels.bendRange (1), 2.0);
    EXPECT_EQ (channels.bendRange (9), 48.0);

    // RPN 0 on one member sets every member's range, with cents; on the master, the master's.
    rpn (channels, 5, 0, 12, 50);
    rpn (channels, 1, 0, 7);
    EXPECT_DOUBLE_EQ (channels.bendRange (9), 12.5);
    EXPECT_DOUBLE_EQ (channels.bendRange (1), 7.0);

    channels.handle (juce::MidiMessage::pitchWheel (9, 16383), true);
    channels.handle (juce::MidiMessage::pitchWheel (1, 0), true);
    EXPECT_DOUBLE_EQ (channels.bendSemitones (9, tuning, true), 12.5 - 7.0);
    EXPECT_DOUBLE_EQ (channels.bendSemitones (1, tuning, true), -7.0);

    // A new configuration brings the zone's default ranges back.
    rpn (channels, 1, 6, 15);
    EXPECT_EQ (channels.bendRange (9), 48.0);
    EXPECT_EQ (channels.bendRange (1), 2.0);

    // A channel outside every zone bends at the settings' range.
    rpn (channels, 1, 6, 4);
    channels.handle (juce::MidiMessage::pitchWheel (10, 16383), true);
    EXPECT_DOUBLE_EQ (channels.bendSemitones (10, tuning, true), 2.0);
}

TEST (MidiChannels, ANoteStruckAgainStartsFromRestUnlessTheControllerSentAnew)
{
    MidiChannels channels;
    const TwoSemitones tuning;
    channels.noteStarted (2, true);
    channels.handle (juce::MidiMessage::pitchWheel (2, 0), true);
    channels.handle (juce::MidiMessage::channelPressureChange (2, 100), true);
    channels.handle (juce::MidiMessage::controllerEvent (2, 74, 20), true);
    channels.noteReleased (2);

    // Released, the channel keeps its values for the note that rings on.
    EXPECT_LT (channels.bendSemitones (2, tuning, true), -40.0);
    const auto released = channels.generation (2);

    // Struck again with only a new slide sent: bend and pressure start from rest.
    channels.handle (juce::MidiMessage::controllerEvent (2, 74, 127), true);
    channels.noteStarted (2, true);
    EXPECT_EQ (channels.bendSemitones (2, tuning, true), 0.0);
    EXPECT_EQ (channels.pressure (2), 0.0f);
    EXPECT_EQ (channels.slide (2), 1.0f);
    EXPECT_EQ (channels.generation (2), released + 1);

    // Under MPE the master channel's pedal holds its members' notes.
    channels.handle (juce::MidiMessage::controllerEvent (1, 64, 64), true);
    EXPECT_NEAR (channels.pedal (7, true), 64.0f / 127.0f, 1.0e-7f);
    EXPECT_EQ (channels.pedal (7, false), 0.0f);
}

TEST (MidiChannels, UnderMpeANoteFollowsItsChannelUntilANewerNoteTakesIt)
{
    MidiChannels channels;
    const TwoSemitones tuning;
    SoundSettings settings;
    settings.mpe = true;
    settings.damping = 0.5f;
    LivePlaying playing;
    playing.set (settings);

    ChannelFollower first (channels, tuning, playing);
    channels.noteStarted (4, true);
    first.start (4);
    channels.handle (juce::MidiMessage::pitchWheel (4, 16383), true);
    channels.handle (juce::MidiMessage::controllerEvent (4, 74, 127), true);
    channels.handle (juce::MidiMessage::channelPressureChange (4, 127), true);
    auto held = first.expression (false);
    EXPECT_DOUBLE_EQ (held.bendSemitones, 48.0);
    EXPECT_EQ (held.brightness, 1.0f);
    EXPECT_EQ (held.damping, 1.0f);

    // Released and then taken by a newer note: the first keeps its bend and
    // slide, loses the finger, and is damped as a released key.
    channels.noteReleased (4);
    channels.noteStarted (4, true);
    channels.handle (juce::MidiMessage::pitchWheel (4, 0), true);
    const auto kept = first.expression (true);
    EXPECT_DOUBLE_EQ (kept.bendSemitones, 48.0);
    EXPECT_EQ (kept.brightness, 1.0f);
    EXPECT_EQ (kept.damping, 0.5f);

    // Without MPE every note on a channel follows its wheel, as always.
    settings.mpe = false;
    playing.set (settings);
    EXPECT_DOUBLE_EQ (first.expression (true).bendSemitones, -2.0);
    EXPECT_LT (first.expression (true).brightness, 0.0f);
}

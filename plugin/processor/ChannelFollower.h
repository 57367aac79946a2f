#pragma once

#include "dsp/NoteExpression.h"
#include "plugin/processor/LivePlaying.h"
#include "plugin/processor/LiveTuning.h"
#include "plugin/processor/MidiChannels.h"

// How a voice's note is played on, from the channel it was struck on: its bend,
// how a released key and the pedal damp it, and under MPE its pressure and slide.
// Under MPE a note follows its channel until a newer note takes the channel, and
// then keeps the bend and slide it had.
class ChannelFollower
{
public:
    ChannelFollower (const MidiChannels& channelSource, const LiveTuning& tuningSource, const LivePlaying& playingSource) noexcept
        : channels (&channelSource),
          tuning (&tuningSource),
          playing (&playingSource)
    {
    }

    void start (int channel) noexcept;

    // What the note plays by now; `released` once its key is up.
    qel::NoteExpression expression (bool released) noexcept;

private:
    const MidiChannels* channels;
    const LiveTuning* tuning;
    const LivePlaying* playing;
    int channel = 1;
    unsigned generation = 0;
    qel::NoteExpression kept;
};

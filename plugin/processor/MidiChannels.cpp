/*
 * Keeps the latest controller values of each channel and combines them into the bend and the pedal
 * depth that a note plays by. Messages come in through `handle`, which stores them and, once a
 * registered parameter is selected, lets data entry change the bend ranges or the zones. A release
 * clears the fresh flags, later messages set them again, and the next note start resets whatever
 * is still not fresh. Nothing here is locked or atomic, so all calls that change an object must
 * stay on one thread.
 */
#include "plugin/processor/MidiChannels.h"

#include <algorithm>

namespace
{
constexpr int wheelCentre = 8192;
constexpr int noParameter = 127; // RPN 127/127: none selected

double wheelFraction (int position) noexcept
{
    const int offset = position - wheelCentre;
    return offset / (offset >= 0 ? 8191.0 : 8192.0);
}
}

MidiChannels::MidiChannels() noexcept
{
    wheels.fill (wheelCentre);
    // Below 0 means that no slide was sent, since 0 is itself a valid slide.
    slides.fill (-1.0f);
    parameterMsb.fill (noParameter);
    parameterLsb.fill (noParameter);
    // Fills in the ranges for the default zone of 15 members: 2 semitones on channel 1 and 48 on
    // channels 2 to 16.
    configureZone (1, lowerMembers);
}

const MidiChannels& MidiChannels::resting() noexcept
{
    static const MidiChannels channels;
    return channels;
}

int MidiChannels::masterOf (int channel) const noexcept
{
    // A lower zone of 15 members reaches channel 16, which is then a member and not a master;
    // `configureZone` keeps the two zones from overlapping. An upper zone of 3 members covers
    // channels 13 to 16.
    if (lowerMembers > 0 && channel >= 1 && channel <= 1 + lowerMembers)
        return 1;
    if (upperMembers > 0 && channel <= numChannels && channel >= numChannels - upperMembers)
        return numChannels;
    return 0;
}

bool MidiChannels::isMember (int channel) const noexcept
{
    const int master = masterOf (channel);
    return master != 0 && master != channel;
}

void MidiChannels::configureZone (int masterChannel, int members) noexcept
{
    // Two zones share the fifteen channels besides their masters; the zone just
    // configured keeps what it asked, the other shrinks.
    members = std::clamp (members, 0, numChannels - 1);
    if (masterChannel == 1)
    {
        lowerMembers = members;
        // Both masters are taken off the 16 channels first: 10 lower members leave the upper zone
        // at most 4, and 15 leave it none, which removes it.
        upperMembers = std::min (upperMembers, std::max (0, numChannels - 2 - lowerMembers));
    }
    else
    {
        upperMembers = members;
        lowerMembers = std::min (lowerMembers, std::max (0, numChannels - 2 - upperMembers));
    }

    for (int channel = 1; channel <= numChannels; ++channel)
    {
        const int master = masterOf (channel);
        // Only the zone just configured returns to the default ranges; the other zone's channels
        // keep what they were set to.
        if (master == masterChannel)
            at (ranges, channel) = channel == master ? defaultMasterRange : defaultMemberRange;
    }
}

void MidiChannels::dataEntry (int channel) noexcept
{
    const int msb = at (parameterMsb, channel), lsb = at (parameterLsb, channel);
    // Both parameters handled below have an MSB of 0. The value for "none selected" is 127, so
    // data entry without a selection ends here too.
    if (msb != 0)
        return;

    if (lsb == 0) // pitch-bend sensitivity: semitones and cents
    {
        // An MSB of 48 with an LSB of 50 makes 48.5 semitones. Sent on one member channel, the
        // range applies to every member of its zone, but not to the master.
        const double range = at (dataMsb, channel) + at (dataLsb, channel) / 100.0;
        if (isMember (channel))
        {
            for (int other = 1; other <= numChannels; ++other)
                if (isMember (other) && masterOf (other) == masterOf (channel))
                    at (ranges, other) = range;
        }
        else
            at (ranges, channel) = range;
    }
    else if (lsb == 6 && (channel == 1 || channel == numChannels)) // MPE Configuration Message
        configureZone (channel, at (dataMsb, channel));
}

void MidiChannels::handle (const juce::MidiMessage& message, bool mpe) noexcept
{
    // JUCE gives 0 for messages that belong to no channel, such as system exclusive.
    const int channel = message.getChannel();
    if (channel < 1)
        return;

    if (message.isPitchWheel())
    {
        at (wheels, channel) = message.getPitchWheelValue();
        at (freshWheel, channel) = true;
    }
    else if (message.isChannelPressure() && mpe)
    {
        at (pressures, channel) = (float) message.getChannelPressureValue() / 127.0f;
        at (freshPressure, channel) = true;
    }
    else if (message.isController())
    {
        const int value = message.getControllerValue();
        switch (message.getControllerNumber())
        {
            case 64: at (pedals, channel) = (float) value / 127.0f; break;
            case 74:
                if (mpe)
                {
                    at (slides, channel) = (float) value / 127.0f;
                    at (freshSlide, channel) = true;
                }
                break;
            case 101: at (parameterMsb, channel) = value; break;
            case 100: at (parameterLsb, channel) = value; break;
            case 99:
            // Selecting a non-registered parameter deselects the registered one; otherwise the
            // data entry meant for it would change the bend range.
            case 98: at (parameterMsb, channel) = at (parameterLsb, channel) = noParameter; break;
            case 6:
                at (dataMsb, channel) = value;
                // A new MSB starts with no cents, so an LSB left from an earlier entry is not
                // added to it.
                at (dataLsb, channel) = 0;
                if (mpe)
                    dataEntry (channel);
                break;
            case 38:
                at (dataLsb, channel) = value;
                // Cents refine the bend range; a configuration takes its count from the MSB alone.
                if (mpe && at (parameterLsb, channel) == 0)
                    dataEntry (channel);
                break;
            default: break;
        }
    }
}

void MidiChannels::noteStarted (int channel, bool mpe) noexcept
{
    ++at (generations, channel);
    // Without a release since the last start, the channel's values carry on, so a second note
    // struck beside a held one does not reset the first one's bend. What arrived between the
    // release and this start is kept for the new note.
    if (mpe && at (released, channel))
    {
        if (! at (freshWheel, channel))
            at (wheels, channel) = wheelCentre;
        if (! at (freshPressure, channel))
            at (pressures, channel) = 0.0f;
        if (! at (freshSlide, channel))
            at (slides, channel) = -1.0f;
    }
    at (released, channel) = false;
}

void MidiChannels::noteReleased (int channel) noexcept
{
    at (released, channel) = true;
    at (freshWheel, channel) = at (freshPressure, channel) = at (freshSlide, channel) = false;
}

double MidiChannels::bendSemitones (int channel, const LiveTuning& tuning, bool mpe) const noexcept
{
    const int master = mpe ? masterOf (channel) : 0;
    // Outside every zone, or without MPE, the settings' bend range applies and the channel's own
    // range is ignored.
    if (master == 0)
        return tuning.bendSemitones (at (wheels, channel));

    const double own = wheelFraction (at (wheels, channel)) * at (ranges, channel);
    // With the member's wheel centred and the master's at 0, a note bends by 0 - 2 = -2 semitones
    // at the default ranges.
    return channel == master ? own : own + wheelFraction (at (wheels, master)) * at (ranges, master);
}

float MidiChannels::pedal (int channel, bool mpe) const noexcept
{
    const int master = mpe ? masterOf (channel) : 0;
    // The deeper of the two pedals holds the note, so lifting one does not release it while the
    // other is down.
    return master == 0 ? at (pedals, channel) : std::max (at (pedals, channel), at (pedals, master));
}

/*
 * Turns one block of the host's event list into what the processor takes: a MIDI buffer, a table
 * of single-note changes and an optional program number. read() starts from empty results, walks
 * the list in the host's order and hands the event types it knows to note(), change() or
 * midiMessage(), while parameter values go straight to ClapParameters. A note change goes into the
 * table and a marker made with its index goes into the MIDI buffer, so the two belong together.
 * Note-ons are also announced to HostNotes in the order in which they enter the buffer.
 */
#include "ClapBlockEvents.h"

#include "plugin/processor/NoteChangeMarker.h"

#include <cmath>

namespace qel::clap
{
namespace
{
constexpr int midiBytesReserved = 32768;

bool isOurPort (int16_t port) noexcept
{
    return port == notePort;
}

bool inRange (int value, int upTo) noexcept
{
    return value >= 0 && value < upTo;
}

// The velocity as a MIDI byte, as the VST3 reads a note's; a struck note is never silent.
juce::uint8 velocityByte (double velocity) noexcept
{
    // A velocity that is not finite counts as 0, which the next step raises to 1.
    const auto v = std::isfinite (velocity) ? juce::jlimit (0.0, 1.0, velocity) : 0.0;
    // 0.5 gives 63.5, which rounds to 64. The floor of 1 matters because MIDI reads a note-on with
    // velocity 0 as a note-off.
    return (juce::uint8) juce::jlimit (1, 127, (int) std::lround (v * 127.0));
}

std::optional<NoteDimension> dimensionOf (clap_note_expression expression) noexcept
{
    switch (expression)
    {
        case CLAP_NOTE_EXPRESSION_TUNING: return NoteDimension::tuning;
        case CLAP_NOTE_EXPRESSION_PRESSURE: return NoteDimension::pressure;
        case CLAP_NOTE_EXPRESSION_BRIGHTNESS: return NoteDimension::brightness;
        case CLAP_NOTE_EXPRESSION_VOLUME: return NoteDimension::volume;
        default: return std::nullopt;
    }
}
}

void ClapBlockEvents::reserve()
{
    // read() clears the buffer but keeps its storage, so adding events there needs no allocation
    // until this many bytes are used.
    midi.ensureSize (midiBytesReserved);
}

void ClapBlockEvents::read (const clap_input_events_t& in, uint32_t numFrames, HostNotes& notes,
                            ClapParameters& parameters) noexcept
{
    midi.clear();
    numChanges = 0;
    program.reset();
    // Later event times are pulled back to this frame: in a block of 64 frames a time of 70
    // becomes 63. An empty block puts everything at 0.
    const auto lastFrame = numFrames > 0 ? numFrames - 1 : 0;

    const auto size = in.size (&in);
    for (uint32_t i = 0; i < size; ++i)
    {
        const auto* header = in.get (&in, i);
        // Type numbers have a meaning only within their space, so other spaces must be dropped
        // before the switch.
        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;
        const auto time = std::min (header->time, lastFrame);

        switch (header->type)
        {
            case CLAP_EVENT_NOTE_ON:
            case CLAP_EVENT_NOTE_OFF:
                // The size in the header is checked before each cast, so that a shorter event is
                // not read past its end.
                if (header->size >= sizeof (clap_event_note_t))
                    note (*reinterpret_cast<const clap_event_note_t*> (header), time, notes);
                break;

            case CLAP_EVENT_NOTE_CHOKE:
                if (header->size >= sizeof (clap_event_note_t))
                {
                    const auto& event = *reinterpret_cast<const clap_event_note_t*> (header);
                    // A negative port means any port. Channels go from CLAP's 0 to 15 to MIDI's 1
                    // to 16, with -1 kept for any channel.
                    if (event.port_index < 0 || isOurPort (event.port_index))
                        change (event.note_id, event.channel < 0 ? -1 : event.channel + 1, event.key, NoteDimension::choke, 0.0,
                                time);
                }
                break;

            case CLAP_EVENT_NOTE_EXPRESSION:
                if (header->size >= sizeof (clap_event_note_expression_t))
                {
                    const auto& event = *reinterpret_cast<const clap_event_note_expression_t*> (header);
                    const auto dimension = dimensionOf (event.expression_id);
                    // An expression without a dimension here, such as pan, is dropped, and so is a
                    // value that is not finite.
                    if (dimension && std::isfinite (event.value) && (event.port_index < 0 || isOurPort (event.port_index)))
                        change (event.note_id, event.channel < 0 ? -1 : event.channel + 1, event.key, *dimension, event.value,
                                time);
                }
                break;

            case CLAP_EVENT_PARAM_VALUE:
                if (header->size >= sizeof (clap_event_param_value_t))
                    parameters.apply (*reinterpret_cast<const clap_event_param_value_t*> (header));
                break;

            case CLAP_EVENT_MIDI:
                if (header->size >= sizeof (clap_event_midi_t))
                    midiMessage (*reinterpret_cast<const clap_event_midi_t*> (header), time, notes);
                break;

            default: break;
        }
    }
}

void ClapBlockEvents::note (const clap_event_note_t& event, uint32_t time, HostNotes& notes) noexcept
{
    if (! isOurPort (event.port_index) && event.port_index >= 0)
        return;
    const int channel = event.channel, key = event.key;
    const int at = (int) time;

    if (event.header.type == CLAP_EVENT_NOTE_ON)
    {
        if (! inRange (channel, 16) || ! inRange (key, 128))
            return;
        // Each note-on added to the buffer needs its own expect() call, with -1 where the host
        // gave no id, or the two orders drift apart.
        notes.expect ({ event.note_id >= 0 ? event.note_id : -1, channel + 1, key });
        midi.addEvent (juce::MidiMessage::noteOn (channel + 1, key, velocityByte (event.velocity)), at);
        return;
    }

    // A note-off may leave the channel or the key open: it releases every note it matches.
    if (channel >= 16 || key >= 128)
        return;
    const auto velocity = velocityByte (event.velocity);
    // An open channel runs over all sixteen: key 60 then gives sixteen note-offs. An open key
    // gives one all-notes-off for each channel in the range.
    for (int c = channel < 0 ? 0 : channel; c <= (channel < 0 ? 15 : channel); ++c)
    {
        if (key < 0)
            midi.addEvent (juce::MidiMessage::allNotesOff (c + 1), at);
        else
            midi.addEvent (juce::MidiMessage::noteOff (c + 1, key, velocity), at);
    }
}

void ClapBlockEvents::change (int32_t id, int channel, int key, NoteDimension dimension, double value, uint32_t time) noexcept
{
    // The channel already counts from 1 here, so 16 is valid, and -1 passes as any channel. Once
    // the table is full, further changes in the block are dropped.
    if (numChanges == maximumNoteChanges || channel > 16 || key > 127)
        return;
    changes[(size_t) numChanges] = { id >= 0 ? id : -1, channel, key < 0 ? -1 : key, dimension, value };
    // The slot counts as used only if its marker went in; otherwise the next change overwrites it.
    if (NoteChangeMarker::add (midi, (int) time, numChanges))
        ++numChanges;
}

void ClapBlockEvents::midiMessage (const clap_event_midi_t& event, uint32_t time, HostNotes& notes) noexcept
{
    if (event.port_index != (uint16_t) notePort)
        return;
    const auto status = event.data[0];
    // Only channel messages pass: below 0x80 is a data byte, and from 0xf0 up are system messages.
    if (status < 0x80 || status >= 0xf0)
        return;
    if ((status & 0xf0) == 0xc0)
    {
        // A program change stays out of the MIDI buffer and loses its time; the last one in the
        // block wins.
        program = event.data[1] & 0x7f;
        return;
    }

    const int length = juce::MidiMessage::getMessageLengthFromFirstByte (status);
    // Masking keeps the data bytes within 0 to 127. For channel pressure the length is 2, so the
    // third byte is left out.
    const juce::uint8 bytes[3] = { status, (juce::uint8) (event.data[1] & 0x7f), (juce::uint8) (event.data[2] & 0x7f) };
    // A note-on of this dialect has no id, but takes its place in the order of note-ons.
    if ((status & 0xf0) == 0x90 && bytes[2] > 0)
        notes.expect ({ -1, (status & 0x0f) + 1, bytes[1] });
    midi.addEvent (bytes, length, (int) time);
}
}

#pragma once

#include <array>
#include <cstdint>

// A note as a host that addresses notes one by one names it: its own id (below 0:
// none), the MIDI channel (1 to 16) and the key.
struct HostNote
{
    std::int32_t id = -1;
    int channel = 1;
    int key = 0;
};

// What a host can change of one sounding note, as CLAP's note expressions do.
enum class NoteDimension
{
    tuning,     // semitones added to its bend
    pressure,   // 0 to 1: damps it as MPE pressure does
    brightness, // 0 to 1: as MPE slide does
    volume,     // its level, as a gain from 0 to 4
    choke       // silent at once
};

// A change to the notes that match: by id where it names one, else by the channel
// and key that it names (below 0: any).
struct NoteChange
{
    std::int32_t id = -1;
    int channel = -1;
    int key = -1;
    NoteDimension dimension = NoteDimension::tuning;
    double value = 0.0;

    bool matches (const HostNote& note) const noexcept
    {
        if (id >= 0)
            return note.id == id;
        return (channel < 0 || channel == note.channel) && (key < 0 || key == note.key);
    }
};

// The ids of the notes a block is about to start, in the order of their note-ons,
// and the notes that ended (fell silent, were taken over or cut) since the host
// last asked. Fixed in size and used on the audio thread only.
class HostNotes
{
public:
    static constexpr int capacity = 256;

    // A note-on that the block's MIDI holds, with the host's id for it.
    void expect (const HostNote& note) noexcept;

    // The id of the note-on now starting, where it is the next one expected; otherwise none.
    std::int32_t claim (int channel, int key) noexcept;

    void ended (const HostNote& note) noexcept;

    template <typename Visit>
    void takeEnded (Visit&& visit) noexcept
    {
        for (int i = 0; i < numEnded; ++i)
            visit (endedNotes[(std::size_t) i]);
        numEnded = 0;
    }

    // The expected notes that never started (a key no tuning sounds) end here.
    void endUnclaimed() noexcept;

private:
    std::array<HostNote, capacity> expected {};
    int firstExpected = 0, numExpected = 0;
    std::array<HostNote, capacity> endedNotes {};
    int numEnded = 0;
};

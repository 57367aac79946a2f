#include "plugin/processor/HostNotes.h"

void HostNotes::expect (const HostNote& note) noexcept
{
    // More note-ons in one block than there is room for start without their ids.
    if (numExpected == capacity)
        return;
    expected[(std::size_t) ((firstExpected + numExpected) % capacity)] = note;
    ++numExpected;
}

std::int32_t HostNotes::claim (int channel, int key) noexcept
{
    if (numExpected == 0)
        return -1;
    const auto& next = expected[(std::size_t) firstExpected];
    // A note-on the host did not send (the editor's keyboard) has no id.
    if (next.channel != channel || next.key != key)
        return -1;
    const auto id = next.id;
    firstExpected = (firstExpected + 1) % capacity;
    --numExpected;
    return id;
}

void HostNotes::ended (const HostNote& note) noexcept
{
    if (note.id < 0 || numEnded == capacity)
        return;
    endedNotes[(std::size_t) numEnded++] = note;
}

void HostNotes::endUnclaimed() noexcept
{
    for (; numExpected > 0; --numExpected, firstExpected = (firstExpected + 1) % capacity)
        ended (expected[(std::size_t) firstExpected]);
    firstExpected = 0;
}

#pragma once

#include <clap/events.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace qel::host
{
// Events for one process call, in both directions: what the host sends, sorted
// as the host adds them, and what the plug-in sends back.
class ClapEventList
{
public:
    ClapEventList();

    template <typename Event>
    void add (const Event& event)
    {
        const auto offset = bytes.size();
        bytes.resize (offset + alignedSize (sizeof (Event)));
        std::memcpy (bytes.data() + offset, &event, sizeof (Event));
        offsets.push_back (offset);
    }

    void clear() noexcept;
    uint32_t size() const noexcept { return (uint32_t) offsets.size(); }
    const clap_event_header_t* get (uint32_t index) const noexcept;

    const clap_input_events_t* input() const noexcept { return &in; }
    const clap_output_events_t* output() const noexcept { return &out; }

private:
    static size_t alignedSize (size_t size) noexcept { return (size + 7u) & ~size_t (7u); }

    std::vector<unsigned char> bytes;
    std::vector<size_t> offsets;
    clap_input_events_t in;
    clap_output_events_t out;
};
}

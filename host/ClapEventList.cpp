/*
 * Packs CLAP events of mixed sizes one after another into a byte buffer, keeps the offset of each,
 * and offers the store through CLAP's C callback tables. The callbacks get back here through ctx,
 * which holds this object's address, so the object must stay where it was constructed.
 */
#include "host/ClapEventList.h"

namespace qel::host
{
ClapEventList::ClapEventList()
{
    // Room for a busy block, so that a plug-in pushing its events makes the host allocate nothing.
    bytes.reserve (65536);
    offsets.reserve (2048);
    in.ctx = this;
    in.size = [] (const clap_input_events_t* list) { return static_cast<const ClapEventList*> (list->ctx)->size(); };
    in.get = [] (const clap_input_events_t* list, uint32_t index)
    { return static_cast<const ClapEventList*> (list->ctx)->get (index); };
    out.ctx = this;
    out.try_push = [] (const clap_output_events_t* list, const clap_event_header_t* event)
    {
        if (event == nullptr || event->size < sizeof (clap_event_header_t))
            return false;
        auto& self = *static_cast<ClapEventList*> (list->ctx);
        const auto offset = self.bytes.size();
        // Rounded up to 8 so that the next event starts aligned: 20 bytes take 24. Resizing may
        // move the buffer, hence offsets are kept, not pointers.
        self.bytes.resize (offset + alignedSize (event->size));
        std::memcpy (self.bytes.data() + offset, event, event->size);
        self.offsets.push_back (offset);
        return true;
    };
}

void ClapEventList::clear() noexcept
{
    bytes.clear();
    offsets.clear();
}

const clap_event_header_t* ClapEventList::get (uint32_t index) const noexcept
{
    if (index >= offsets.size())
        return nullptr;
    return reinterpret_cast<const clap_event_header_t*> (bytes.data() + offsets[index]);
}
}

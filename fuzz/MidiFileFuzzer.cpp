// libFuzzer target: any bytes as a MIDI file for sorvek-render must give either a
// clear error or a score of finite, ordered event times.
#include "Score.h"

#include <cmath>
#include <cstdint>

namespace
{
void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto loaded = qel::render::readMidiData (data, size);
    if (loaded.error.isNotEmpty())
        return 0;

    const auto& events = loaded.score.events;
    double previous = 0.0;
    for (int i = 0; i < events.getNumEvents(); ++i)
    {
        const double time = events.getEventPointer (i)->message.getTimeStamp();
        require (std::isfinite (time) && time >= previous);
        require (! events.getEventPointer (i)->message.isMetaEvent());
        previous = time;
    }
    require (std::isfinite (loaded.score.lengthSeconds) && loaded.score.lengthSeconds >= 0.0);
    return 0;
}

// libFuzzer target: any bytes as a preset file must give a sound within every
// range, which written and read again is the same sound, or a one-line message.
#include "plugin/presets/PresetFormat.h"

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
    const auto result = PresetFormat::parse (data, size);
    if (const auto* message = std::get_if<juce::String> (&result))
    {
        require (message->isNotEmpty() && ! message->containsAnyOf ("\r\n"));
        return 0;
    }

    const auto& sound = std::get<PresetSound> (result);
    for (std::size_t i = 0; i < Params::count; ++i)
        require (sound.values[i] >= Params::ranges[i].minimum && sound.values[i] <= Params::ranges[i].maximum);
    require (! sound.name.containsAnyOf ("\r\n") && ! sound.description.containsAnyOf ("\r\n"));

    const auto again = PresetFormat::parse (PresetFormat::write (sound));
    require (std::holds_alternative<PresetSound> (again));
    require (std::get<PresetSound> (again).sameSound (sound));
    require (std::get<PresetSound> (again).name == sound.name);
    return 0;
}

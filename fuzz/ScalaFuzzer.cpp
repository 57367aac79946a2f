// libFuzzer target: any bytes as a Scala scale and keyboard mapping (the two
// files' texts parted by a line "%%") must give a scale, a mapping and key
// frequencies that hold together, or clear messages; and never more than the
// readers' own bounds.
#include "tuning/KeyTuning.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace
{
void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}

template <typename Parsed>
const Parsed* parsedOrChecked (const std::variant<Parsed, std::string>& result)
{
    if (const auto* message = std::get_if<std::string> (&result))
    {
        // One line, said in words.
        require (! message->empty() && message->find ('\n') == std::string::npos);
        return nullptr;
    }
    return &std::get<Parsed> (result);
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    const auto parting = text.find ("\n%%\n");
    const auto scaleText = text.substr (0, parting);
    const auto mappingText = parting == std::string_view::npos ? std::string_view() : text.substr (parting + 4);

    const auto scaleResult = qel::ScalaScale::parse (scaleText);
    const auto* scale = parsedOrChecked (scaleResult);
    if (scale != nullptr)
    {
        require (scale->size() >= 1 && scale->size() <= qel::ScalaScale::maximumPitches);
        for (const double cents : scale->cents)
            require (std::isfinite (cents));
    }

    const auto mappingResult = qel::KeyboardMapping::parse (mappingText);
    const auto* mapping = parsedOrChecked (mappingResult);
    if (mapping != nullptr)
    {
        require ((int) mapping->pattern.size() <= qel::KeyboardMapping::maximumPatternSize);
        require (mapping->referenceHz > 0.0 && std::isfinite (mapping->referenceHz));
    }

    for (const double pitch : { 400.0, 440.0, 480.0 })
    {
        const auto tuning = qel::KeyTuning::make (scale, mapping, pitch);
        if (const auto* keys = parsedOrChecked (tuning))
            for (const double hz : keys->hz)
                require (std::isnan (hz) || (std::isfinite (hz) && hz > 0.0));
    }
    return 0;
}

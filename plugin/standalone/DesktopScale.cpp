/*
 * Works out a drawing scale from two texts that the caller has already read, trying the second
 * only when the first holds no usable number.
 */
#include "plugin/standalone/DesktopScale.h"

#include <algorithm>
#include <optional>

namespace
{
constexpr float baseDpi = 96.0f;
constexpr float largestScale = 4.0f;

std::optional<float> positiveNumber (const juce::String& text, bool wholeOnly)
{
    const auto trimmed = text.trim();
    // Only digits, and points where allowed, get through, so signs, exponents and units such as
    // "96dpi" are refused.
    if (trimmed.isEmpty() || trimmed.length() > 8 || ! trimmed.containsOnly (wholeOnly ? "0123456789" : "0123456789."))
        return std::nullopt;
    const auto value = trimmed.getFloatValue();
    if (! (value > 0.0f))
        return std::nullopt;
    return value;
}

std::optional<float> xftDpi (const juce::String& resources)
{
    // The first Xft.dpi line decides, even when its value is refused.
    for (const auto& line : juce::StringArray::fromLines (resources))
        if (line.upToFirstOccurrenceOf (":", false, false).trim() == "Xft.dpi" && line.containsChar (':'))
            return positiveNumber (line.fromFirstOccurrenceOf (":", false, false), false);
    return std::nullopt;
}
}

float desktopScale (const juce::String& gdkScale, const juce::String& xResources)
{
    // GDK_SCALE "1.5" is not whole, so Xft.dpi is tried: 144 gives 144 / 96 = 1.5, while 72 gives
    // 0.75, which is raised to 1.
    float scale = 1.0f;
    if (const auto whole = positiveNumber (gdkScale, true))
        scale = *whole;
    else if (const auto dpi = xftDpi (xResources))
        scale = *dpi / baseDpi;
    return std::clamp (scale, 1.0f, largestScale);
}

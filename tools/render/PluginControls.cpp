/*
 * Finds a plug-in's programs and parameters from typed text and sets them, answering with an error
 * text that is empty on success. A parameter with few discrete steps is matched as a choice; the
 * others are read as numbers through the plug-in's own text conversion. A number that lands on
 * either end of the range may have been clamped there, so the end itself is searched for by trying
 * values, and only then is the number accepted or refused.
 */
#include "PluginControls.h"

#include "host/PluginHost.h"

namespace qel::render
{
namespace
{
// Discrete parameters with this few steps are choices: names, or indices from 0.
constexpr int maximumChoices = 64;

juce::String parameterNames (juce::AudioPluginInstance& plugin)
{
    juce::StringArray names;
    for (auto* parameter : plugin.getParameters())
        if (parameter->isAutomatable())
            names.add (parameter->getName (64));
    return names.joinIntoString (", ");
}

juce::AudioProcessorParameter* findByIdOrName (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    // An identifier wins over a name, so a parameter named like another's identifier can't take
    // its place. Among equal names the first is used.
    if (auto* parameter = qel::host::findParameter (plugin, id))
        return parameter;

    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (256).equalsIgnoreCase (id))
            return parameter;
    return nullptr;
}

bool isNumber (const juce::String& text)
{
    const auto t = text.trim();
    // The character test matters because getDoubleValue reads a word such as "soft" as 0 instead
    // of failing.
    return t.isNotEmpty() && t.containsOnly ("0123456789.-+eE") && std::isfinite (t.getDoubleValue());
}

// A parameter whose text is a percentage reads a typed number as percent, while
// its own units, which --set takes, are the fraction: 0.8 is 80 %.
bool showsPercent (juce::AudioProcessorParameter& parameter)
{
    return parameter.getText (parameter.getDefaultValue(), 64).trim().endsWith ("%");
}

float normalisedFor (juce::AudioProcessorParameter& parameter, double plain)
{
    // A plain 0.8 is passed on as "80 %", since the bare text "0.8" would be read as 0.8 %.
    if (showsPercent (parameter))
        return parameter.getValueForText (juce::String (plain * 100.0, 12) + " %");
    return parameter.getValueForText (juce::String (plain, 12));
}

// Walks from `from` in `direction` with growing steps until `reached` holds, then
// bisects to the first plain value where it holds.
template <typename Predicate>
std::optional<double> boundary (double from, double direction, Predicate reached)
{
    // `before` is the last value known not to satisfy the predicate. The predicate has to switch
    // once along the way, or the bisection may settle on another switch.
    double before = from;
    // Starts at a millionth of the starting value, or 1e-6 near zero. Eighty doublings take the
    // last step to about 6e17 from there, so wide ranges are covered with few calls.
    double step = 1.0e-6 * std::max (1.0, std::abs (from));

    for (int i = 0; i < 80; ++i, step *= 2.0)
    {
        double after = from + direction * step;
        if (! reached (after))
        {
            before = after;
            continue;
        }

        // The predicate fails at `before` and holds at `after` throughout, so the switch stays
        // between them while the gap halves. It ends at a relative gap of 1e-12; the count stops
        // it where rounding prevents that.
        for (int j = 0; j < 200 && std::abs (after - before) > 1.0e-12 * std::max (1.0, std::abs (after)); ++j)
        {
            const double middle = 0.5 * (before + after);
            (reached (middle) ? after : before) = middle;
        }
        return after;
    }
    return std::nullopt;
}

juce::String formatPlain (double value)
{
    // An end found a hair below zero reads as 0, not "-0".
    if (std::abs (value) < 0.00005)
        value = 0.0;
    // Four decimals mean there is a point to stop at, so 10.0000 becomes "10" and not "1", and
    // 2.5000 becomes "2.5".
    return juce::String (value, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

// The plain value at one end of a parameter's range, found from a value clamped at
// that end by walking `inward`. Parameters that snap to steps start moving half a
// step inside their range, so the end lies half a step before the first move.
std::optional<double> rangeEnd (juce::AudioProcessorParameter& parameter, double clamped, double inward)
{
    const float clampedValue = normalisedFor (parameter, clamped);
    // With a range of 0 to 10 in whole steps and a typed 15, the walk down first moves at 9.5 and
    // next at 8.5. Half of that step is 0.5, which puts the end at 10. Without steps the two moves
    // almost coincide and the correction vanishes.
    const auto moving = boundary (clamped, inward, [&] (double x) { return normalisedFor (parameter, x) != clampedValue; });
    // No typed value changes the result, so there is no end to find.
    if (! moving)
        return std::nullopt;

    const float firstStep = normalisedFor (parameter, *moving);
    const auto next = boundary (*moving, inward, [&] (double x) { return normalisedFor (parameter, x) != firstStep; });
    const double halfStep = next ? 0.5 * std::abs (*next - *moving) : 0.0;
    return *moving - inward * halfStep;
}

juce::String setChoice (juce::AudioProcessorParameter& parameter, const juce::String& id, const juce::String& value, int steps)
{
    juce::StringArray names;
    for (int k = 0; k < steps; ++k)
    {
        // Choices are spread evenly over 0 to 1: index 2 of 5 is 0.5. The caller passes at least 2
        // steps, so the divisor isn't zero.
        const float normalised = (float) k / (float) (steps - 1);
        names.add (parameter.getText (normalised, 256));
        // Names are tried before indices, so a choice shown as "8" is picked by its text and not
        // as index 8. When none matches, the loop has gathered the full list for the message.
        if (names[k].equalsIgnoreCase (value.trim()))
        {
            parameter.setValueNotifyingHost (normalised);
            return {};
        }
    }

    const auto trimmed = value.trim();
    // Fewer than six digits can't overflow an int.
    if (trimmed.containsOnly ("0123456789") && trimmed.isNotEmpty() && trimmed.length() < 6 && trimmed.getIntValue() < steps)
    {
        parameter.setValueNotifyingHost ((float) trimmed.getIntValue() / (float) (steps - 1));
        return {};
    }

    return id + " takes one of " + names.joinIntoString (", ") + " (or 0 to " + juce::String (steps - 1) + "), not '" + value
           + "'";
}

juce::String setContinuous (juce::AudioProcessorParameter& parameter, const juce::String& id, const juce::String& value)
{
    const auto name = parameter.getName (64);
    if (! isNumber (value))
        return id + " takes a number, not '" + value + "'";

    const double plain = value.trim().getDoubleValue();
    const float normalised = normalisedFor (parameter, plain);

    // Strictly inside the range nothing was clamped. Exactly 0 or 1 may be a true end or a value
    // far beyond it, which the rest tells apart.
    if (normalised > 0.0f && normalised < 1.0f)
    {
        parameter.setValueNotifyingHost (normalised);
        return {};
    }

    // At a clamped end: in range only if it is not beyond where the range ends.
    const bool atBottom = normalised <= 0.0f;
    const double inward = atBottom ? 1.0 : -1.0;
    const auto end = rangeEnd (parameter, plain, inward);
    // Walks across the range to where the other end clamps, then comes back to locate that end. It
    // is needed for the message and for the tolerance.
    const auto farClamped =
        end ? boundary (*end, inward,
                        [&] (double x)
                        { return atBottom ? normalisedFor (parameter, x) >= 1.0f : normalisedFor (parameter, x) <= 0.0f; })
            : std::nullopt;
    const auto farEnd = farClamped ? rangeEnd (parameter, *farClamped, -inward) : std::nullopt;
    if (! end || ! farEnd)
        return "cannot set " + id + ": the plug-in does not read typed values for " + name;

    // Typed values reach the plug-in as single-precision numbers.
    const double tolerance = 1.0e-6 * std::max ({ 1.0, std::abs (*end), std::abs (*farEnd - *end) });
    // Positive when the typed value lies beyond the end. For 20 to 20000, a typed 25000 is 5000
    // beyond and refused; 20000.01 is within the tolerance of 0.02 and becomes the end.
    if (inward * (*end - plain) > tolerance)
        return id + "=" + value.trim() + " is outside its range (" + formatPlain (std::min (*end, *farEnd)) + " to "
               + formatPlain (std::max (*end, *farEnd)) + ")";

    parameter.setValueNotifyingHost (atBottom ? 0.0f : 1.0f);
    return {};
}
}

int findProgram (juce::AudioPluginInstance& plugin, const juce::String& program)
{
    const auto trimmed = program.trim();
    const int count = plugin.getNumPrograms();

    // Short all-digit text is taken as an index only; one past the last program gives -1 without a
    // search by name.
    if (trimmed.containsOnly ("0123456789") && trimmed.isNotEmpty() && trimmed.length() < 6)
        return trimmed.getIntValue() < count ? trimmed.getIntValue() : -1;

    for (int i = 0; i < count; ++i)
        if (plugin.getProgramName (i).equalsIgnoreCase (trimmed))
            return i;
    return -1;
}

juce::String selectProgram (juce::AudioPluginInstance& plugin, const juce::String& program)
{
    const int index = findProgram (plugin, program);
    if (index < 0)
    {
        juce::StringArray names;
        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            names.add (juce::String (i) + " " + plugin.getProgramName (i));
        return "unknown program '" + program + "'"
               + (names.isEmpty() ? juce::String (": the plug-in has none") : "; choose one of: " + names.joinIntoString (", "));
    }

    changeProgram (plugin, index);
    return {};
}

void changeProgram (juce::AudioPluginInstance& plugin, int index)
{
    const int count = plugin.getNumPrograms();
    // Passing through another program makes the second call a real change. The remainder wraps the
    // last one: index 3 of 4 goes by way of 0. A single program has no neighbour to pass through.
    if (index == plugin.getCurrentProgram() && count > 1)
        plugin.setCurrentProgram ((index + 1) % count);
    plugin.setCurrentProgram (index);
}

juce::String applySetting (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& value)
{
    auto* parameter = findByIdOrName (plugin, id);
    if (parameter == nullptr)
        return "unknown parameter '" + id + "'; this plug-in has: " + parameterNames (plugin);

    const int steps = parameter->getNumSteps();
    // Two steps are the least setChoice can divide by. Longer discrete lists go to setContinuous,
    // whose range search allows for steps.
    if (parameter->isDiscrete() && steps >= 2 && steps <= maximumChoices)
        return setChoice (*parameter, id, value, steps);

    return setContinuous (*parameter, id, value);
}
}

/*
 * Keeps the name of the preset in play with a snapshot of the values it left, and calls the sound
 * modified once it differs from that snapshot. A program choice crosses threads through two
 * atomics and joins the locked state at the next status() call; loading, renaming and restoring
 * write that state directly.
 */
#include "plugin/processor/PresetSelection.h"

PresetSelection::PresetSelection (ProgramValues values, ProgramName name)
    : programValues (std::move (values)),
      programName (std::move (name))
{
}

void PresetSelection::programChosen (int index) noexcept
{
    // The index goes in before the count is raised with release order, so a thread that reads the
    // new count with acquire order also finds this index, or a later one.
    chosenProgram.store (index, std::memory_order_relaxed);
    programChoices.fetch_add (1, std::memory_order_release);
}

void PresetSelection::takeProgramChoice()
{
    const int choices = programChoices.load (std::memory_order_acquire);
    // Choices are counted, not compared by index, so choosing the same program again clears the
    // modified mark.
    if (choices == seenChoices)
        return;
    seenChoices = choices;

    const int program = chosenProgram.load (std::memory_order_relaxed);
    current = { programName (program), {}, program, false };
    std::array<std::optional<float>, Params::count> expected {};
    for (const auto& [index, value] : programValues (program))
        if (index < expected.size())
            expected[index] = value;
    expectedValues = expected;
    expectedSettings.reset();
}

void PresetSelection::chosen (const juce::String& name, const juce::String& file, const PresetSound& sound)
{
    const juce::ScopedLock sl (lock);
    // Counts earlier program choices as taken, or the next status() would put that program in this
    // preset's place.
    seenChoices = programChoices.load (std::memory_order_acquire);
    current = { name, file, -1, false };
    expectedValues.emplace();
    for (std::size_t i = 0; i < Params::count; ++i)
        (*expectedValues)[i] = sound.values[i];
    expectedSettings = sound.settings.withoutPreset();
}

void PresetSelection::renamed (const juce::String& name, const juce::String& file)
{
    const juce::ScopedLock sl (lock);
    current.name = name;
    current.file = file;
}

void PresetSelection::restored (const SoundSettings& saved, const PresetSound& sound)
{
    // The lock is re-entrant, so chosen() can take it again; held throughout, it keeps status()
    // from seeing a half-restored preset.
    const juce::ScopedLock sl (lock);
    // The search below ends at the first empty name, so programName must return one past the last
    // program.
    chosen (saved.presetName, saved.presetFile, sound);
    // A program is known by its name; a project does not say which it was otherwise.
    if (saved.presetFile.isEmpty())
        for (int program = 0; programName (program).isNotEmpty(); ++program)
            if (programName (program) == saved.presetName)
                current.program = program;
    // What it was changed from is not saved: it stays changed until another is chosen.
    if (saved.presetModified)
        expectedValues.reset();
}

PresetSelection::Status PresetSelection::status (const PresetSound& now)
{
    const juce::ScopedLock sl (lock);
    takeProgramChoice();
    if (current.name.isEmpty())
        return current;

    auto result = current;
    result.modified = ! expectedValues.has_value();
    if (expectedValues)
    {
        for (std::size_t i = 0; i < Params::count; ++i)
            if (const auto& expected = (*expectedValues)[i]; expected && ! juce::exactlyEqual (*expected, now.values[i]))
                result.modified = true;
        if (expectedSettings && ! expectedSettings->sameSound (now.settings))
            result.modified = true;
    }
    return result;
}

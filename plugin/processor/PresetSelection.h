#pragma once

#include "plugin/presets/PresetSound.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <optional>

// Which preset the sound came from, and whether it has changed since: what the
// editor's selector shows, and what a project keeps. A factory program counts
// as changed once a parameter it sets differs; a preset, once anything of the
// sound differs.
class PresetSelection
{
public:
    struct Status
    {
        juce::String name; // empty: none chosen since the instance began or an older project was restored
        juce::String file; // none for a factory program
        int program = -1;  // the factory program it is, if one
        bool modified = false;
    };

    // The plain values, by parameter index, that a factory program leaves its parameters at.
    using ProgramValues = std::function<std::vector<std::pair<std::size_t, float>> (int program)>;
    using ProgramName = std::function<juce::String (int program)>;
    PresetSelection (ProgramValues values, ProgramName name);

    // A host or the editor chose a program. Any thread, the audio thread included: it neither allocates nor locks.
    void programChosen (int index) noexcept;

    // A preset was loaded or saved, and plays as `sound` now.
    void chosen (const juce::String& name, const juce::String& file, const PresetSound& sound);

    // The preset's file was renamed: the same preset, changed or not as before.
    void renamed (const juce::String& name, const juce::String& file);

    // A project was restored: what it says of its preset, and the sound it plays.
    void restored (const SoundSettings& saved, const PresetSound& sound);

    // Where things stand, for the sound playing now. Not the audio thread.
    Status status (const PresetSound& now);

private:
    void takeProgramChoice();

    ProgramValues programValues;
    ProgramName programName;
    std::atomic<int> programChoices { 0 }, chosenProgram { -1 };
    int seenChoices = 0;

    juce::CriticalSection lock;
    Status current;
    // What is compared: per parameter, the value it was left at (none: not compared);
    // the settings, where they count; none at all: changed whatever it is now.
    std::optional<std::array<std::optional<float>, Params::count>> expectedValues;
    std::optional<SoundSettings> expectedSettings;
};

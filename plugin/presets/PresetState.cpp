/*
 * Builds the saved-state tree from a sound, one PARAM child for each parameter and then the
 * settings, and can flatten it to bytes.
 */
#include "plugin/presets/PresetState.h"

namespace PresetState
{
juce::ValueTree toState (const PresetSound& sound, const juce::String& file)
{
    juce::ValueTree state ("PARAMETERS");
    for (std::size_t i = 0; i < Params::count; ++i)
    {
        juce::ValueTree parameter ("PARAM");
        parameter.setProperty ("id", Params::ranges[i].id, nullptr);
        parameter.setProperty ("value", sound.values[i], nullptr);
        state.appendChild (parameter, nullptr);
    }

    // A copy, so the preset's name and file are marked without touching the caller's sound.
    auto settings = sound.settings;
    settings.presetName = sound.name;
    settings.presetFile = file;
    settings.presetModified = false;
    state.appendChild (settings.toValueTree(), nullptr);
    return state;
}

juce::MemoryBlock toBlob (const PresetSound& sound, const juce::String& file)
{
    juce::MemoryBlock blob;
    {
        // The stream trims the block to the bytes written when it is destroyed, so it must end
        // before blob is returned.
        juce::MemoryOutputStream stream (blob, false);
        toState (sound, file).writeToStream (stream);
    }
    return blob;
}
}

#pragma once

#include "plugin/presets/PresetSound.h"

#include <juce_data_structures/juce_data_structures.h>

// A preset as the plug-in's saved state holds it: what restoring that state
// plays, and shows by the preset's name. The editor, the LV2 description and
// sorvek-render load presets this one way.
namespace PresetState
{
// The parameter tree with every parameter, and the settings with the preset's
// name and `file` (none for a factory program), unchanged since loaded.
juce::ValueTree toState (const PresetSound& sound, const juce::String& file);

// The framework's binary form of that tree, which setStateInformation reads.
juce::MemoryBlock toBlob (const PresetSound& sound, const juce::String& file);
}

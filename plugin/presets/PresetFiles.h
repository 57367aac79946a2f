#pragma once

#include "plugin/presets/PresetSound.h"

#include <juce_core/juce_core.h>

#include <variant>

// Preset files on disk. Messages are one line and name the file.
namespace PresetFiles
{
// The sound in the file; a file that names no preset takes its file name.
std::variant<PresetSound, juce::String> read (const juce::File& file);

// Writes the sound whole or not at all: into a new file beside the old one,
// which is then renamed over it, so that a full disk or a crash leaves the old
// file as it was. Empty, or what went wrong.
juce::String write (const juce::File& file, const PresetSound& sound);

// A name as a file name can hold it: no path separators or control characters,
// no leading dot, at most 100 characters; empty where nothing is left.
juce::String fileNameFor (const juce::String& name);
}

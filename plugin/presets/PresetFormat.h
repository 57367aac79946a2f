#pragma once

#include "plugin/presets/PresetSound.h"

#include <variant>

// A preset file: UTF-8 text, one "key = value" a line, lines starting with "#"
// ignored (docs/preset-format.md). "format" comes first and says which version
// wrote it; a reader takes the keys it knows from any later version and leaves
// the others. What a file does not name keeps its default. Values are numbers,
// names, or texts in double quotes with \n, \t, \" and \\ escapes (the Scala
// files' texts).
namespace PresetFormat
{
inline constexpr int version = 1;
inline constexpr const char* extension = ".sorvekpreset";
inline constexpr std::size_t maximumBytes = 512 * 1024; // two tuning files, escaped, and room
inline constexpr const char* tooLarge = "the file is larger than a preset can be (512 KB)";

inline constexpr const char* format = "format";
inline constexpr const char* name = "name";
inline constexpr const char* description = "description";

// The sound in the file, or a one-line message saying which line is wrong and how.
std::variant<PresetSound, juce::String> parse (const juce::String& text);

// The same from raw bytes, which must be UTF-8 and within maximumBytes.
std::variant<PresetSound, juce::String> parse (const void* data, std::size_t numBytes);

// What parse reads back as the same sound, name and description.
juce::String write (const PresetSound& sound);
}

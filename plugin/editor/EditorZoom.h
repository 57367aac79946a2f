#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <iterator>
#include <optional>

// How large the editor is drawn, in per cent of its own size on top of the
// host's scale; remembered per user, so that every new editor opens at it.
namespace EditorZoom
{
inline constexpr int steps[] = { 100, 125, 150, 175, 200, 250, 300 };
inline constexpr int smallest = steps[0];
inline constexpr int largest = steps[std::size (steps) - 1];

// The zoom held within the smallest and the largest offered; between the steps
// lie the sizes a window can be dragged to.
int clamped (int percent) noexcept;

// $XDG_CONFIG_HOME/qel-sorvek/editor.conf
juce::File preferenceFile();

// The zoom a preference file's text holds: "zoom=PERCENT" on a line of its own,
// other lines ignored; none where it is missing or out of range.
std::optional<int> read (const juce::String& text);

// The remembered zoom; 100 where no file, or a damaged or foreign one, says otherwise.
int load();

// Remembers the zoom, replacing the file whole; empty, or what went wrong.
juce::String save (int percent);
}

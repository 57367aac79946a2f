#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Where presets are: the library installed with the plug-in, in
// qel-sorvek/presets under each of $XDG_DATA_DIRS, or for one user in
// $XDG_DATA_HOME/qel-sorvek/library (where none is installed and the program runs
// from its build tree, the source tree's); and the musician's own under
// $XDG_DATA_HOME/qel-sorvek/presets. Sub-folders are categories.
namespace PresetLibrary
{
struct Entry
{
    juce::File file;
    juce::String name;     // the file's name without its extension
    juce::String category; // the sub-folder's path, "/" between folders; empty at the top
    bool isUser = false;

    // "Category/Name", or the name alone at the top.
    juce::String path() const { return category.isEmpty() ? name : category + "/" + name; }
};

juce::File userFolder();
juce::Array<juce::File> libraryFolders();

// The presets in one folder, by category and then name; at most `limit`.
std::vector<Entry> scan (const juce::File& folder, bool isUser, std::size_t limit = 5000);

// The library's presets (of one path, the first folder's), then the user's.
std::vector<Entry> all();

// A preset by name, or by "Category/Name", any case: the user's first, then the library's.
std::optional<Entry> find (const juce::String& name);

// The entry a file is, where it is one of them.
std::optional<Entry> entryOf (const juce::File& file);
}

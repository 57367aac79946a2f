/*
 * Finds preset files by walking the library folders and the user's folder. Nothing is cached: all
 * scans the disk on each call, and find and entryOf search a fresh list from it, so a file added
 * or removed shows at the next call. The order of folders matters, because the first library
 * folder to hold a path hides the same path in later ones.
 */
#include "plugin/presets/PresetLibrary.h"

#include "plugin/presets/PresetFormat.h"
#include "plugin/settings/BuildTree.h"
#include "plugin/settings/XdgFolders.h"

#include <algorithm>

namespace PresetLibrary
{
namespace
{
constexpr const char* folderName = "qel-sorvek/presets";
constexpr const char* userLibraryName = "qel-sorvek/library";
}

juce::File userFolder()
{
    return xdg::dataHome().getChildFile (folderName);
}

juce::Array<juce::File> libraryFolders()
{
    // A per-user install keeps the library apart from the user's own presets.
    juce::Array<juce::File> folders;
    // Added first, so a per-user library wins over the system's presets of the same path.
    if (const auto own = xdg::dataHome().getChildFile (userLibraryName); own.isDirectory())
        folders.add (own);
    // Under the data home this sub-folder is the user's own, which would otherwise be listed as
    // library presets too.
    for (const auto& folder : xdg::dataFolders())
        if (folder != xdg::dataHome() && folder.getChildFile (folderName).isDirectory())
            folders.add (folder.getChildFile (folderName));
    if (folders.isEmpty() && buildTree::isRunningFromIt())
        folders.add (buildTree::sourcePresets());
    return folders;
}

std::vector<Entry> scan (const juce::File& folder, bool isUser, std::size_t limit)
{
    std::vector<Entry> entries;
    if (! folder.isDirectory())
        return entries;

    for (const auto& item : juce::RangedDirectoryIterator (folder, true, juce::String ("*") + PresetFormat::extension,
                                                           juce::File::findFiles, juce::File::FollowSymlinks::noCycles))
    {
        // The limit is applied during the walk, before sorting, so beyond it the presets kept are
        // the ones met first.
        if (entries.size() >= limit)
            break;
        const auto& file = item.getFile();
        const auto name = file.getFileNameWithoutExtension();
        if (name.isEmpty() || name.startsWithChar ('.'))
            continue;
        entries.push_back (
            { file, name, file.getParentDirectory().getRelativePathFrom (folder).replaceCharacter ('\\', '/'), isUser });
        // The relative path of the folder to itself is ".", which stands for the top level.
        if (entries.back().category == ".")
            entries.back().category = {};
    }

    std::sort (entries.begin(), entries.end(),
               [] (const Entry& a, const Entry& b)
               {
                   // Presets at the top come before every category. Natural comparison puts "Pad
                   // 2" before "Pad 10".
                   if (a.category != b.category)
                       return a.category.isEmpty() || (! b.category.isEmpty() && a.category.compareNatural (b.category) < 0);
                   return a.name.compareNatural (b.name) < 0;
               });
    return entries;
}

std::vector<Entry> all()
{
    std::vector<Entry> entries;
    juce::StringArray paths;
    for (const auto& folder : libraryFolders())
        for (auto& entry : scan (folder, false))
            if (! paths.contains (entry.path()))
            {
                // The path is noted before the move, which leaves the entry's strings unspecified.
                paths.add (entry.path());
                entries.push_back (std::move (entry));
            }
    for (auto& entry : scan (userFolder(), true))
        entries.push_back (std::move (entry));
    return entries;
}

std::optional<Entry> find (const juce::String& name)
{
    const auto wanted = name.trim();
    if (wanted.isEmpty())
        return std::nullopt;
    auto entries = all();
    // Stable, so the sorted order holds within the user's and the library's presets.
    std::stable_partition (entries.begin(), entries.end(), [] (const Entry& e) { return e.isUser; });
    // Full paths are tried over the whole list before bare names.
    for (const bool byPath : { true, false })
        for (const auto& entry : entries)
            if ((byPath ? entry.path() : entry.name).equalsIgnoreCase (wanted))
                return entry;
    return std::nullopt;
}

std::optional<Entry> entryOf (const juce::File& file)
{
    for (const auto& entry : all())
        if (entry.file == file)
            return entry;
    return std::nullopt;
}
}

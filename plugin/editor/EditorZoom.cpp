/*
 * Keeps the editor's zoom in a small text file per user. load falls back to the smallest zoom when
 * the file is absent, too large or not understood by read. save clamps the value and writes it in
 * the form read accepts, so a saved zoom passes the range check when it is loaded again.
 */
#include "plugin/editor/EditorZoom.h"

#include "plugin/settings/XdgFolders.h"

namespace
{
constexpr juce::int64 largestFile = 64 * 1024; // far more than the file ever holds
const juce::String zoomKey ("zoom");
}

namespace EditorZoom
{
int clamped (int percent) noexcept
{
    return std::clamp (percent, smallest, largest);
}

juce::File preferenceFile()
{
    return xdg::configHome().getChildFile ("qel-sorvek/editor.conf");
}

std::optional<int> read (const juce::String& text)
{
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto key = line.upToFirstOccurrenceOf ("=", false, false).trim();
        // Without an equals sign the key is the whole line, so a bare "zoom" has to be ruled out
        // separately.
        if (key != zoomKey || ! line.containsChar ('='))
            continue;
        const auto value = line.fromFirstOccurrenceOf ("=", false, false).trim();
        // Three digits at most keep getIntValue from overflowing; a sign or a per cent mark is
        // refused too. A bad first zoom line ends the search.
        if (value.isEmpty() || value.length() > 3 || ! value.containsOnly ("0123456789"))
            return std::nullopt;
        const int percent = value.getIntValue();
        if (percent < smallest || percent > largest)
            return std::nullopt;
        return percent;
    }
    return std::nullopt;
}

int load()
{
    const auto file = preferenceFile();
    if (! file.existsAsFile() || file.getSize() > largestFile)
        return smallest;
    return read (file.loadFileAsString()).value_or (smallest);
}

juce::String save (int percent)
{
    const auto file = preferenceFile();
    if (! file.getParentDirectory().createDirectory())
        return "Cannot create " + file.getParentDirectory().getFullPathName();

    // A new file renamed over the old one: a crash midway leaves the old file whole.
    juce::TemporaryFile temporary (file);
    {
        // The inner scope closes the file before it is renamed over the target.
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return "Cannot write " + file.getFullPathName();
        out << "# QEL SORVEK: the editor's zoom in per cent of its own size\n" << zoomKey << "=" << clamped (percent) << "\n";
        out.flush();
        if (out.getStatus().failed())
            return "Cannot write " + file.getFullPathName() + ": " + out.getStatus().getErrorMessage();
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return "Cannot replace " + file.getFullPathName();
    return {};
}
}

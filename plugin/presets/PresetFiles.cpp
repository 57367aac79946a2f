/*
 * Moves one sound between memory and a file, leaving the text itself to PresetFormat. Reading
 * refuses folders, missing files and oversized ones before loading, then puts the file's name in
 * front of whatever the parser complains of. Writing replaces the target only in its last step, so
 * an earlier return leaves it untouched.
 */
#include "plugin/presets/PresetFiles.h"

#include "plugin/presets/PresetFormat.h"

namespace PresetFiles
{
std::variant<PresetSound, juce::String> read (const juce::File& file)
{
    const auto fileName = file.getFileName();
    if (file.isDirectory() || ! file.existsAsFile())
        return fileName + ": the file cannot be read";
    if (file.getSize() > (juce::int64) PresetFormat::maximumBytes)
        return fileName + ": " + PresetFormat::tooLarge;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return fileName + ": the file cannot be read";

    auto parsed = PresetFormat::parse (bytes.getData(), bytes.getSize());
    if (auto* problem = std::get_if<juce::String> (&parsed))
        return fileName + ": " + *problem;
    // A reference into parsed, so a name filled in here is part of what is returned.
    auto& sound = std::get<PresetSound> (parsed);
    if (sound.name.isEmpty())
        sound.name = file.getFileNameWithoutExtension();
    return parsed;
}

juce::String write (const juce::File& file, const PresetSound& sound)
{
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory() && folder.createDirectory().failed())
        return "Cannot create the folder " + folder.getFullPathName();

    const auto text = PresetFormat::write (sound);
    // Deletes its file when it goes out of scope, so the early returns below leave no leftovers.
    juce::TemporaryFile temporary (file);
    {
        // The inner scope closes the stream before the size is compared and the file renamed.
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return "Cannot write in " + folder.getFullPathName() + ": " + out.getStatus().getErrorMessage();
        // UTF-8 without a byte order mark, so the size on disk can be compared with the text's
        // UTF-8 length.
        out.writeText (text, false, false, "\n");
        out.flush();
        if (out.getStatus().failed())
            return "Cannot write " + file.getFileName() + ": " + out.getStatus().getErrorMessage();
    }
    // Every byte must be there before it replaces anything: a full disk can cut a write short.
    if (temporary.getFile().getSize() != (juce::int64) text.getNumBytesAsUTF8())
        return "Cannot write " + file.getFileName() + ": the disk may be full";
    if (! temporary.overwriteTargetFileWithTemporary())
        return "Cannot replace " + file.getFullPathName();
    return {};
}

juce::String fileNameFor (const juce::String& name)
{
    auto cleaned = name.removeCharacters ("/\\").trim();
    juce::String kept;
    for (auto p = cleaned.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p >= 0x20 && *p != 0x7f)
            kept += juce::String::charToString (*p);
    // The cut at 100 can fall just after a space, which the last trim takes off.
    return kept.trimCharactersAtStart (".").trim().substring (0, 100).trim();
}
}

/*
 * Turns a set of sound settings into key tuning and playing values, and publishes them for the
 * voices. Each route in, from a file, the editor or a saved state, ends in the private apply(),
 * which either takes the settings whole or returns a message and leaves all as it was.
 */
#include "plugin/processor/SettingsControl.h"

#include "tuning/ScalaScale.h"

SoundSettings SettingsControl::current() const
{
    const juce::ScopedLock sl (lock);
    return settings;
}

juce::String SettingsControl::apply (const SoundSettings& next)
{
    return apply (next, {}, {});
}

juce::String SettingsControl::apply (const SoundSettings& nextWithPreset, const juce::String& scaleFile,
                                     const juce::String& mappingFile)
{
    // Which preset the sound came from is the processor's to know.
    const auto next = nextWithPreset.withoutPreset();
    // Made before the lock is taken, so files that give no tuning return early and current() need
    // not wait for them.
    auto keys = next.keys (scaleFile, mappingFile);
    if (auto* message = std::get_if<juce::String> (&keys))
        return *message;

    const juce::ScopedLock sl (lock);
    // Equal settings do not raise the change count, so a view is not told to refresh for nothing.
    if (next == settings)
        return {};
    settings = next;
    liveTuning.setKeys (std::get<qel::KeyTuning> (keys));
    liveTuning.setBendRange (next.bendRange);
    livePlaying.set (next);
    changes.fetch_add (1, std::memory_order_relaxed);
    return {};
}

juce::String SettingsControl::load (const juce::File& file, bool isScale)
{
    const auto fileName = file.getFileName();
    if (! file.existsAsFile())
        return fileName + ": the file cannot be read";
    // Checked before loading, so an oversized file is not read into memory.
    if (file.getSize() > (juce::int64) qel::ScalaScale::maximumBytes)
        return fileName + ": the file is larger than a tuning file can be (64 KB)";

    const auto text = file.loadFileAsString();
    if (text.trim().isEmpty())
        return fileName + ": the file is empty";

    auto next = current();
    if (isScale)
    {
        next.scaleName = file.getFileNameWithoutExtension();
        next.scaleText = text;
        return apply (next, fileName, {});
    }
    next.mappingName = file.getFileNameWithoutExtension();
    next.mappingText = text;
    return apply (next, {}, fileName);
}

void SettingsControl::restore (const SoundSettings& saved)
{
    auto next = saved;
    if (apply (next).isEmpty())
        return;

    next.mappingName = next.mappingText = {};
    if (apply (next).isEmpty())
        return;

    // The mapping is already empty here, so this last try carries neither file.
    next.scaleName = next.scaleText = {};
    apply (next);
}

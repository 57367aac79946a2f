#pragma once

#include "plugin/processor/LivePlaying.h"
#include "plugin/processor/LiveTuning.h"
#include "plugin/settings/SoundSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>

// Where the sound's settings live while the plug-in runs: the editor, the state
// and the renderer change them on their threads, the voices read the result
// through `live()` and `playing()`. A change whose files do not make a tuning
// changes nothing.
class SettingsControl
{
public:
    const LiveTuning& live() const noexcept { return liveTuning; }
    const LivePlaying& playing() const noexcept { return livePlaying; }

    SoundSettings current() const;

    // Counts every change, so that a view can tell it has one to show.
    int changeCount() const noexcept { return changes.load (std::memory_order_relaxed); }

    // Takes `next` if its files make a tuning; else keeps the current settings and
    // returns why not, in one line.
    juce::String apply (const SoundSettings& next);

    // A Scala scale (.scl) or keyboard mapping (.kbm) file in place of the current
    // one, as apply() takes it; the message names the file.
    juce::String loadScale (const juce::File& file) { return load (file, true); }
    juce::String loadMapping (const juce::File& file) { return load (file, false); }

    // The settings a saved state holds, as far as they make a tuning: a file that
    // does not parse is dropped, the mapping first, then the scale.
    void restore (const SoundSettings& saved);

private:
    juce::String load (const juce::File& file, bool isScale);
    juce::String apply (const SoundSettings& next, const juce::String& scaleFile, const juce::String& mappingFile);

    juce::CriticalSection lock;
    SoundSettings settings;
    LiveTuning liveTuning;
    LivePlaying livePlaying;
    std::atomic<int> changes { 0 };
};

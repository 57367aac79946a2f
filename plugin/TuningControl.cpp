/*
 * Holds the current tuning settings and passes accepted ones on to the live tuning. load() and
 * restore() both go through apply(), which turns the settings into keys first and changes nothing
 * if that fails. An empty string means success.
 */
#include "plugin/TuningControl.h"

#include "dsp/ScalaScale.h"

TuningSettings TuningControl::settings() const
{
    const juce::ScopedLock sl (lock);
    return current;
}

juce::String TuningControl::apply (const TuningSettings& next)
{
    // Parsing happens before the lock is taken, so other threads do not wait for it.
    auto keys = next.keys();
    if (auto* message = std::get_if<juce::String> (&keys))
        return *message;

    const juce::ScopedLock sl (lock);
    // Equal settings count as success but leave the change counter alone.
    if (next == current)
        return {};
    current = next;
    liveTuning.setKeys (std::get<qel::KeyTuning> (keys));
    liveTuning.setBendRange (next.bendRange);
    changes.fetch_add (1, std::memory_order_relaxed);
    return {};
}

juce::String TuningControl::load (const juce::File& file, bool isScale)
{
    const auto fileName = file.getFileName();
    if (! file.existsAsFile())
        return fileName + ": the file cannot be read";
    // Checked before loading, so an oversized file is never read into memory.
    if (file.getSize() > (juce::int64) qel::ScalaScale::maximumBytes)
        return fileName + ": the file is larger than a tuning file can be (64 KB)";

    const auto text = file.loadFileAsString();
    if (text.trim().isEmpty())
        return fileName + ": the file is empty";

    // Starts from the current settings, so a new scale keeps the mapping, pitch and bend range.
    auto next = settings();
    if (isScale)
    {
        next.scaleName = file.getFileNameWithoutExtension();
        next.scaleText = text;
    }
    else
    {
        next.mappingName = file.getFileNameWithoutExtension();
        next.mappingText = text;
    }
    return apply (next);
}

// Gives up as little as possible: first the mapping, then the scale too. With a good scale and a
// broken mapping, the second attempt keeps the scale; with a broken scale the third is reached,
// and bend range and reference pitch still survive.
void TuningControl::restore (const TuningSettings& saved)
{
    auto next = saved;
    if (apply (next).isEmpty())
        return;

    next.mappingName = next.mappingText = {};
    if (apply (next).isEmpty())
        return;

    next.scaleName = next.scaleText = {};
    apply (next);
}

/*
 * Compares the processor's serialised state with the last copy every two seconds and saves it when
 * the bytes differ.
 */
#include "plugin/standalone/StateAutosave.h"

#include "plugin/standalone/StandaloneWindow.h"

namespace
{
constexpr int checkMilliseconds = 2000;
}

StateAutosave::StateAutosave (juce::StandalonePluginHolder& holderToKeep)
    : holder (holderToKeep)
{
    // The starting state is the baseline, so an unchanged instrument causes no write.
    if (holder.processor != nullptr)
        holder.processor->getStateInformation (kept);
    startTimer (checkMilliseconds);
}

StateAutosave::~StateAutosave()
{
    stopTimer();
}

void StateAutosave::timerCallback()
{
    if (holder.processor == nullptr || holder.settings == nullptr)
        return;
    juce::MemoryBlock now;
    holder.processor->getStateInformation (now);
    if (now == kept)
        return;
    kept = std::move (now);
    holder.savePluginState();
    // savePluginState() only updates the settings in memory; this writes them to disk.
    if (auto* file = dynamic_cast<juce::PropertiesFile*> (holder.settings.get()))
        file->saveIfNeeded();
}

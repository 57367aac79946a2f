#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
class StandalonePluginHolder;
}

// Keeps the instrument's state in the application's settings file a few seconds
// after each change, so that a crash or a power cut loses at most those seconds.
// The settings file is replaced whole when written.
class StateAutosave final : private juce::Timer
{
public:
    explicit StateAutosave (juce::StandalonePluginHolder& holder);
    ~StateAutosave() override;

private:
    void timerCallback() override;

    juce::StandalonePluginHolder& holder;
    juce::MemoryBlock kept;
};

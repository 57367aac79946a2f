#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

// Watches the Standalone's audio output. While one plays it remembers the
// device; when that device goes away (a JACK server that stops) it tries to
// open it again every second, so that it plays again by itself once it is back.
// Whoever shows the state is told of every change.
class AudioOutputWatcher final : private juce::Timer
{
public:
    enum class State
    {
        playing,      // an output is open and running
        noOutput,     // none has been chosen, or none could be opened
        reconnecting, // the one that played has gone; waiting for it to come back
    };

    explicit AudioOutputWatcher (juce::AudioDeviceManager& devices);
    ~AudioOutputWatcher() override;

    State getState() const noexcept { return state; }

    // One line for the musician: what is wrong and what to do, empty while playing.
    juce::String describe() const;

    std::function<void()> onChange;

    // Checks at once (the timer checks every second).
    void check();

private:
    void timerCallback() override;
    void setState (State newState);

    juce::AudioDeviceManager& devices;
    State state = State::noOutput;
    juce::String lastTypeName, lastDeviceName;
};

/*
 * Polls the device manager once a second and reduces what it finds to three states. check() does
 * the work for the timer and for outside callers alike: it either records the playing device's
 * type and name or uses that record to reopen it. State changes go through setState(), which calls
 * onChange, and describe() words the current state when asked.
 */
#include "plugin/standalone/AudioOutputWatcher.h"

namespace
{
constexpr int checkMilliseconds = 1000;

bool plays (juce::AudioIODevice* device)
{
    return device != nullptr && device->isOpen() && device->isPlaying();
}
}

AudioOutputWatcher::AudioOutputWatcher (juce::AudioDeviceManager& deviceManager)
    : devices (deviceManager)
{
    check();
    startTimer (checkMilliseconds);
}

AudioOutputWatcher::~AudioOutputWatcher()
{
    stopTimer();
}

juce::String AudioOutputWatcher::describe() const
{
    switch (state)
    {
        case State::playing: return {};
        case State::reconnecting:
            return lastTypeName == "JACK" ? "No sound: the JACK server has stopped. Waiting for it to come back..."
                                          : "No sound: \"" + lastDeviceName + "\" has gone. Waiting for it to come back...";
        case State::noOutput:
        default: break;
    }

    for (auto* type : devices.getAvailableDeviceTypes())
        if (! type->getDeviceNames (false).isEmpty())
            return "No sound: no audio output is open. Choose one in the settings.";
    return "No sound: no audio device found. Start a JACK server or connect a sound card, then choose it in the settings.";
}

void AudioOutputWatcher::timerCallback()
{
    check();
}

void AudioOutputWatcher::check()
{
    auto* device = devices.getCurrentAudioDevice();
    if (plays (device))
    {
        lastTypeName = device->getTypeName();
        lastDeviceName = device->getName();
        setState (State::playing);
        return;
    }

    // No output has been seen playing yet, so there is nothing to reopen.
    if (lastTypeName.isEmpty())
    {
        setState (State::noOutput);
        return;
    }

    // The device that played has stopped: close what is left of it and open it again
    // as it was set up, once its type finds it again.
    setState (State::reconnecting);
    devices.closeAudioDevice();
    // Passing false keeps this switch from counting as the user's own choice of device.
    if (devices.getCurrentAudioDeviceType() != lastTypeName)
        devices.setCurrentAudioDeviceType (lastTypeName, false);
    if (auto* type = devices.getCurrentDeviceTypeObject())
    {
        // The names asked for below come from the latest scan, so a device that has returned shows
        // up only after a new one.
        type->scanForDevices();
        if (type->getDeviceNames().contains (lastDeviceName))
        {
            devices.restartLastAudioDevice();
            // If it still does not play, the state stays reconnecting and the next check tries
            // again.
            if (plays (devices.getCurrentAudioDevice()))
                setState (State::playing);
        }
    }
}

void AudioOutputWatcher::setState (State newState)
{
    // Repeated failures give the same state, so onChange is not called again at every retry.
    if (newState == state)
        return;
    state = newState;
    if (onChange != nullptr)
        onChange();
}

#pragma once

#include "plugin/standalone/AudioOutputWatcher.h"
#include "plugin/standalone/JackMidiInput.h"

// The framework's Standalone holder needs its plug-in client's headers first.
#include <juce_audio_plugin_client/detail/juce_CheckSettingMacros.h>

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The Standalone application's window: the plug-in's editor, with one line above
// it while no audio output plays, which says why and offers the audio and MIDI
// settings; it reconnects by itself when the device that played comes back. While
// JACK plays, a JACK MIDI input of its own plays the instrument too.
class StandaloneWindow final : public juce::DocumentWindow
{
public:
    StandaloneWindow (const juce::String& title, std::unique_ptr<juce::StandalonePluginHolder> holder);
    ~StandaloneWindow() override;

    juce::StandalonePluginHolder& getHolder() noexcept { return *holder; }

    void closeButtonPressed() override;
    void resized() override;

private:
    class Content;
    class EditorProportions;

    void audioStateChanged();
    void showOptions();

    std::unique_ptr<juce::StandalonePluginHolder> holder;
    AudioOutputWatcher watcher;
    JackMidiInput jackMidi;
    juce::TextButton optionsButton { "Options" };
    Content* content = nullptr; // owned by the window
    std::unique_ptr<EditorProportions> proportions;
};

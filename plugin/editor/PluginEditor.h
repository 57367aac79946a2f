#pragma once

#include "plugin/editor/SettingsPanel.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/MeterComponent.h"
#include "ui/QelLookAndFeel.h"
#include "ui/RetainedFrame.h"
#include "ui/Theme.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The plug-in window: header with title, meter and preset selector; a grid of
// one material selector and seven knobs; an on-screen keyboard. In the header's
// free space, the settings panel's cog and the tuning's name; above the keyboard,
// its line for what went wrong.
class SorvekEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    struct Cell
    {
        juce::String paramID;
        juce::String caption;
        bool isCombo;
        double wheelStep; // what one wheel notch moves a knob by: one step of what its text shows
    };

    explicit SorvekEditor (SorvekProcessor& owner);
    ~SorvekEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    SettingsPanel& settingsPanel() noexcept { return settings; }

private:
    void timerCallback() override;
    void applySelectedPreset();

    // The host's own menu for a parameter (automation, MIDI learn), where the host has one.
    void showHostMenu (const juce::String& parameterID, juce::Point<int> position);

    std::vector<Cell> cells;
    std::vector<std::unique_ptr<juce::Component>> controls;
    SorvekProcessor& processorRef;
    qel::ui::QelLookAndFeel lookAndFeel;
    juce::ComboBox presetBox;
    qel::ui::MeterComponent meter;
    juce::MidiKeyboardComponent keyboard;
    SettingsPanel settings;

    // What the editor and its children last drew, which the fifteen repaints a
    // second show again; owned by the component, as the framework wants it.
    qel::ui::RetainedFrame* frame = nullptr;
    qel::ui::Theme frameTheme {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvekEditor)
};

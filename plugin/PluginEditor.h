#pragma once

#include "plugin/PluginProcessor.h"
#include "plugin/TuningMenu.h"
#include "ui/MeterComponent.h"
#include "ui/QelLookAndFeel.h"
#include "ui/RetainedFrame.h"
#include "ui/SettingsButton.h"
#include "ui/Theme.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The plug-in window: header with title, meter and preset selector; a grid of
// one material selector and seven knobs; an on-screen keyboard. In the header's
// free space, a settings button for the tuning and pitch bend, and the tuning's
// name when it is not the default; above the keyboard, a line for what went wrong.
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

    // Loads a Scala scale or keyboard mapping as the settings menu does, and shows
    // a file that does not parse as a message.
    void loadTuningFile (const juce::File& file, TuningMenu::FileKind kind);

private:
    void showTuningMenu();
    void chooseTuningFile (TuningMenu::FileKind kind);
    void showTuningProblem (const juce::String& problem);
    void showTuningName();
    void styleTuningLabels();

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
    qel::ui::SettingsButton settingsButton { "Tuning and pitch bend" };
    juce::Label tuningName;
    juce::Label tuningProblem;
    TuningMenu tuningMenu;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File lastTuningFolder;
    int shownTuningChange = -1;
    int problemTicksLeft = 0;

    // What the editor and its children last drew, which the fifteen repaints a
    // second show again; owned by the component, as the framework wants it.
    qel::ui::RetainedFrame* frame = nullptr;
    qel::ui::Theme frameTheme {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvekEditor)
};

#pragma once

#include "plugin/editor/OnScreenKeyboard.h"
#include "plugin/editor/PresetPanel.h"
#include "plugin/editor/SettingsPanel.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/MeterComponent.h"
#include "ui/QelLookAndFeel.h"
#include "ui/RetainedFrame.h"
#include "ui/Theme.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The plug-in window: header with title, meter and preset selector; a grid of
// one material selector and seven knobs; an on-screen keyboard. In the header's
// free space, the settings panel's cog and the tuning's name; under the preset
// selector, arrows to the previous and next preset; above the keyboard, a line
// for what went wrong. It zooms as a whole: the host's scale, times
// the zoom the musician chose or dragged the window to.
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
    PresetPanel& presetPanel() noexcept { return presets; }

    // How large the editor draws itself, in per cent of its own size, on top of
    // the host's scale. Set, it sizes the window to match; a window the host
    // resizes sets it too, to the size's own.
    int zoomPercent() const noexcept;
    void setZoom (int percent);

private:
    void timerCallback() override;

    // The host's own menu for a parameter (automation, MIDI learn), where the host has one.
    void showHostMenu (const juce::String& parameterID, juce::Point<int> position);

    // Remembers the zoom for new editors; empty, or what went wrong.
    juce::String rememberZoom();

    std::vector<Cell> cells;
    std::vector<std::unique_ptr<juce::Component>> controls;
    SorvekProcessor& processorRef;
    qel::ui::QelLookAndFeel lookAndFeel;
    juce::ComboBox presetBox;
    qel::ui::MeterComponent meter;
    OnScreenKeyboard keyboard;
    SettingsPanel settings;
    PresetPanel presets;

    // What the editor and its children last drew, which the fifteen repaints a
    // second show again; owned by the component, as the framework wants it.
    qel::ui::RetainedFrame* frame = nullptr;
    qel::ui::Theme frameTheme {};

    // What the editor's own coordinates are multiplied by in the window; its
    // children and its painting keep the coordinates of the unzoomed editor.
    float zoom = 1.0f;
    int rememberedZoom = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvekEditor)
};

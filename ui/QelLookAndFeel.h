#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qel::ui
{
// The framework's widgets in the theme's colours, with the plug-in's own knob.
class QelLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    QelLookAndFeel();
    ~QelLookAndFeel() override = default;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

    // The framework's text area, in which a choice too wide for it is narrowed
    // instead of cut: "Membrane" fits the material selector's box.
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    // How far a selector's text may be narrowed to fit.
    static constexpr float narrowestComboText = 0.5f;
};
}

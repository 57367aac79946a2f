#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The framework's on-screen keyboard, with narrower scroll buttons, and the label
// of a C whose key a scroll button half covers drawn whole in the part that shows.
class OnScreenKeyboard final : public juce::MidiKeyboardComponent
{
public:
    OnScreenKeyboard (juce::MidiKeyboardState& keyState, Orientation keyOrientation);

protected:
    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
};

#include "plugin/editor/OnScreenKeyboard.h"

namespace
{
// Wide enough to hit, and leaves room for "C1" on the key beneath at a key width of 20.
constexpr int buttonWidth = 8;
}

OnScreenKeyboard::OnScreenKeyboard (juce::MidiKeyboardState& keyState, Orientation keyOrientation)
    : juce::MidiKeyboardComponent (keyState, keyOrientation)
{
    setScrollButtonWidth (buttonWidth);
}

void OnScreenKeyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                      bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // The button that scrolls down shows while lower keys are out of sight, over the first one.
    const bool underButton =
        getOrientation() == horizontalKeyboard && getLowestVisibleKey() > getRangeStart() && area.getX() < (float) buttonWidth;
    const auto text = getWhiteNoteText (midiNoteNumber);
    if (! underButton || text.isEmpty())
    {
        juce::MidiKeyboardComponent::drawWhiteNote (midiNoteNumber, g, area, isDown, isOver, lineColour, textColour);
        return;
    }

    juce::MidiKeyboardComponent::drawWhiteNote (midiNoteNumber, g, area, isDown, isOver, lineColour,
                                                juce::Colours::transparentBlack);
    // The framework's label font, in the part of the key beside the button.
    g.setColour (textColour);
    g.setFont (juce::Font (withDefaultMetrics (juce::FontOptions { std::min (12.0f, getKeyWidth() * 0.9f) }))
                   .withHorizontalScale (0.8f));
    g.drawText (text, area.withLeft ((float) buttonWidth).withTrimmedBottom (2.0f), juce::Justification::centredBottom, false);
}

/*
 * Draws a flat combo box with a small chevron and splits presses in two: one that asks for a
 * context menu goes to the callback, any other to the framework. A flag set on the press carries
 * that decision to the release. Resizing and a look-and-feel change both let the base class lay
 * out its label first and then override the result.
 */
#include "ui/ChoiceBox.h"

#include "ui/Theme.h"

namespace
{
constexpr int arrowWidth = 18; // the compact arrow's zone at the right end
constexpr float cornerSize = 3.0f;
}

namespace qel::ui
{
void ChoiceBox::mouseDown (const juce::MouseEvent& e)
{
    // Kept until the release, so that the framework gets no release for a press it was not shown.
    askingForMenu = e.mods.isPopupMenu();
    if (! askingForMenu)
        juce::ComboBox::mouseDown (e);
    else if (onContextMenu != nullptr)
        onContextMenu (e.getPosition());
}

void ChoiceBox::mouseUp (const juce::MouseEvent& e)
{
    if (askingForMenu)
        askingForMenu = false;
    else
        juce::ComboBox::mouseUp (e);
}

void ChoiceBox::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (findColour (backgroundColourId));
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (findColour (outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), cornerSize, 1.0f);

    const auto zone = getLocalBounds().removeFromRight (arrowWidth).toFloat();
    juce::Path arrow;
    arrow.startNewSubPath (zone.getX() + 2.0f, zone.getCentreY() - 2.0f);
    arrow.lineTo (zone.getX() + 7.0f, zone.getCentreY() + 3.0f);
    arrow.lineTo (zone.getX() + 12.0f, zone.getCentreY() - 2.0f);
    g.setColour (findColour (arrowColourId).withAlpha (isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

void ChoiceBox::resized()
{
    juce::ComboBox::resized();
    placeChoice();
}

void ChoiceBox::lookAndFeelChanged()
{
    juce::ComboBox::lookAndFeelChanged();
    placeChoice();
}

void ChoiceBox::placeChoice()
{
    // The framework's own text box, which it places and styles for a wide box.
    for (auto* child : getChildren())
        if (auto* text = dynamic_cast<juce::Label*> (child))
        {
            // A box of 80 by 24 gives the text 61 by 22. The clamps keep a box narrower than 19
            // pixels from asking for a negative width.
            text->setBounds (1, 1, std::max (getWidth() - arrowWidth - 1, 0), std::max (getHeight() - 2, 0));
            text->setBorderSize ({ 1, 3, 1, 0 });
            text->setFont (sansFont (theme().choiceSize, false));
        }
}
}

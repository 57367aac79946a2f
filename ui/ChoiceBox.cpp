#include "ui/ChoiceBox.h"

namespace qel::ui
{
void ChoiceBox::mouseDown (const juce::MouseEvent& e)
{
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
}

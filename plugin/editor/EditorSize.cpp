/*
 * Runs a wanted size through the editor's constrainer.
 */
#include "plugin/editor/EditorSize.h"

namespace
{
const juce::Rectangle<int> anywhere (0, 0, 1 << 20, 1 << 20); // a size is checked, not a place
}

juce::Rectangle<int> constrainedEditorSize (juce::AudioProcessorEditor& editor, int width, int height)
{
    juce::Rectangle<int> wanted (width, height);
    // At a fixed ratio of 1.8, 900 by 400 becomes 900 by 500.
    if (auto* constrainer = editor.getConstrainer())
        constrainer->checkBounds (wanted, editor.getBounds(), anywhere, false, false, false, true);
    return wanted;
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The size an editor's constrainer gives it nearest to the one asked for, the
// width leading as when a window's right edge is dragged, so that a size this
// returns comes back unchanged. Unconstrained editors take the size asked for.
juce::Rectangle<int> constrainedEditorSize (juce::AudioProcessorEditor& editor, int width, int height);

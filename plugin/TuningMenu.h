#pragma once

#include "plugin/TuningControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's settings menu: the pitch-bend range, the tunings (equal
// temperament, the shipped scales, a Scala scale or keyboard mapping from a file)
// and the reference pitch. It applies what is chosen to a TuningControl; choosing
// a file is the editor's part.
class TuningMenu
{
public:
    TuningMenu (TuningControl& control, juce::Array<juce::File> shippedScales);

    juce::PopupMenu build() const;

    enum class FileKind
    {
        none,
        scale,
        mapping
    };

    // Whether an item asks for a file to load; then the editor asks which.
    static FileKind fileKindOf (int itemId) noexcept;

    // Applies the item; empty, or what went wrong, in one line.
    juce::String choose (int itemId);

    static constexpr int bendRanges[] = { 0, 1, 2, 3, 4, 5, 7, 12, 24, 36, 48 };
    static constexpr double referencePitches[] = { 415, 430, 432, 435, 438, 440, 441, 442, 443, 444, 446, 466 };

    // The items' identifiers, for whoever drives the menu without a pointer.
    static constexpr int bendRangeItem (int semitones) noexcept { return firstBendRangeItem + semitones; }
    static constexpr int equalTemperamentItem = 200;
    static constexpr int loadScaleItem = 201;
    static constexpr int loadMappingItem = 202;
    static constexpr int standardMappingItem = 203;
    static constexpr int shippedItem (int index) noexcept { return firstShippedItem + index; }
    static constexpr int referencePitchItem (int index) noexcept { return firstReferencePitchItem + index; }

private:
    static constexpr int firstBendRangeItem = 100;
    static constexpr int firstShippedItem = 300;
    static constexpr int firstReferencePitchItem = 1000;

    TuningControl& control;
    juce::Array<juce::File> shipped;
};

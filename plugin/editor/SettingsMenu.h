#pragma once

#include "plugin/processor/SettingsControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The editor's settings menu: the pitch-bend range, the tunings (equal
// temperament, the shipped scales, a Scala scale or keyboard mapping from a
// file), the reference pitch, and how the instrument plays (voices, damping,
// velocity curve, MPE, the Bell kept in tune), the editor's zoom, and what can be
// done with presets. It applies what is chosen to a SettingsControl; choosing a
// file, typing a pitch, zooming and the presets are the editor's part.
class SettingsMenu
{
public:
    SettingsMenu (SettingsControl& control, juce::Array<juce::File> shippedScales);

    // The menu, with the editor's zoom of now ticked; "Save", "Rename…" and
    // "Delete…" only for a preset of the musician's own.
    juce::PopupMenu build (int zoomPercent, bool ownPreset = false) const;

    // What an item asks the editor for before anything changes.
    enum class Request
    {
        none,
        scaleFile,
        mappingFile,
        referencePitch,
        zoom,
        savePreset,
        savePresetAs,
        renamePreset,
        deletePreset,
        loadPreset,
        showPresetFolder
    };
    static Request requestOf (int itemId) noexcept;

    // Applies the item; empty, or what went wrong, in one line.
    juce::String choose (int itemId);

    // A typed reference pitch, in Hz, with or without the unit; empty, or what is wrong with it.
    juce::String typeReferencePitch (const juce::String& text);
    static std::optional<double> readReferencePitch (const juce::String& text);

    static constexpr int bendRanges[] = { 0, 1, 2, 3, 4, 5, 7, 12, 24, 36, 48 };
    static constexpr double referencePitches[] = { 415, 430, 432, 435, 438, 440, 441, 442, 443, 444, 446, 466 };
    static constexpr float dampings[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };

    // The items' identifiers, for whoever drives the menu without a pointer.
    static constexpr int bendRangeItem (int semitones) noexcept { return firstBendRangeItem + semitones; }
    static constexpr int equalTemperamentItem = 200;
    static constexpr int loadScaleItem = 201;
    static constexpr int loadMappingItem = 202;
    static constexpr int standardMappingItem = 203;
    static constexpr int typedReferencePitchItem = 204;
    static constexpr int shippedItem (int index) noexcept { return firstShippedItem + index; }
    static constexpr int voicesItem (int index) noexcept { return firstVoicesItem + index; }
    static constexpr int dampingItem (int index) noexcept { return firstDampingItem + index; }
    static constexpr int velocityCurveItem (VelocityCurve curve) noexcept { return firstCurveItem + (int) curve; }
    static constexpr int mpeItem = 700;
    static constexpr int bellInTuneItem = 701;
    static constexpr int referencePitchItem (int index) noexcept { return firstReferencePitchItem + index; }
    static constexpr int zoomItem (int index) noexcept { return firstZoomItem + index; }
    static constexpr int savePresetItem = 800;
    static constexpr int savePresetAsItem = 801;
    static constexpr int renamePresetItem = 802;
    static constexpr int deletePresetItem = 803;
    static constexpr int loadPresetItem = 804;
    static constexpr int showPresetFolderItem = 805;

    // The zoom in per cent that an item asks for; none for other items.
    static std::optional<int> zoomOf (int itemId) noexcept;

private:
    static constexpr int firstBendRangeItem = 100;
    static constexpr int firstShippedItem = 300;
    static constexpr int firstVoicesItem = 400;
    static constexpr int firstDampingItem = 500;
    static constexpr int firstCurveItem = 600;
    static constexpr int firstReferencePitchItem = 1000;
    static constexpr int firstZoomItem = 1100;

    static void addPlayingItems (juce::PopupMenu& menu, const SoundSettings& current);

    SettingsControl& control;
    juce::Array<juce::File> shipped;
    juce::StringArray shippedNames; // each scale's own description
};

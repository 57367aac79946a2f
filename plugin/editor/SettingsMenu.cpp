/*
 * Builds the settings menu from the control's current settings and turns a chosen item id back
 * into an action. The ids are the only link between the two halves: a list's item is its first id
 * plus an index, so build(), requestOf() and choose() must count alike. requestOf() picks out
 * items that need a dialog or another part of the editor; choose() handles those that change a
 * setting at once. A change starts from a copy of all settings, alters what the item stands for
 * and goes through the control, whose answer is returned.
 */
#include "plugin/editor/SettingsMenu.h"

#include "plugin/editor/EditorZoom.h"
#include "tuning/ScalaScale.h"

#include <iterator>

namespace
{
// Zero reads "Off", 1 "1 semitone" and 12 "12 semitones".
juce::String semitonesText (int semitones)
{
    return semitones == 0 ? juce::String ("Off") : juce::String (semitones) + (semitones == 1 ? " semitone" : " semitones");
}

juce::String hzText (double hz)
{
    // Two decimals are asked for only where the value is not whole: 442.5 reads "442.50 Hz".
    return juce::String (hz, juce::exactlyEqual (hz, std::round (hz)) ? 0 : 2) + " Hz";
}

juce::String percentText (float amount)
{
    // Rounds to a whole per cent, so 0.25 reads "25 %".
    return amount > 0.0f ? juce::String (juce::roundToInt (amount * 100.0f)) + " %" : juce::String ("Off");
}

// Indexed by the value of VelocityCurve, so the order must follow that enum. The part in brackets
// is cut off for the sub-menu's title.
const juce::StringArray curveTexts { "Linear", "Soft (light touch plays loud)", "Hard (loud needs a firm touch)", "Fixed" };

// A shipped scale's own description, which says more than its file name.
juce::String menuNameOf (const juce::File& file)
{
    // The size is checked before the file is read into memory. A file that is too large, does not
    // parse or has no description goes by its file name.
    if (file.getSize() <= (juce::int64) qel::ScalaScale::maximumBytes)
    {
        const auto parsed = qel::ScalaScale::parse (file.loadFileAsString().toStdString());
        if (const auto* scale = std::get_if<qel::ScalaScale> (&parsed); scale != nullptr && ! scale->description.empty())
            return juce::String (scale->description);
    }
    return file.getFileNameWithoutExtension();
}

// A scale that tunes every key as equal temperament does is what the menu's
// "Equal temperament" already offers.
bool isEqualTemperament (const juce::File& file)
{
    // Only the scale is set, so the mapping and reference pitch are the defaults and the
    // frequencies can be compared exactly. A scale that yields no tuning counts as different.
    SoundSettings settings;
    settings.scaleText = file.loadFileAsString();
    const auto keys = settings.keys();
    const auto* tuning = std::get_if<qel::KeyTuning> (&keys);
    return tuning != nullptr && tuning->hz == qel::KeyTuning::standard().hz;
}
}

SettingsMenu::SettingsMenu (SettingsControl& settingsControl, juce::Array<juce::File> shippedScales)
    : control (settingsControl)
{
    for (const auto& file : shippedScales)
    {
        // The size test comes first, as the second test loads the whole file.
        if (file.getSize() > (juce::int64) qel::ScalaScale::maximumBytes || isEqualTemperament (file))
            continue;
        // The two arrays share their index, which is also the item's offset in the menu. The
        // descriptions are read once here rather than each time the menu opens.
        shipped.add (file);
        shippedNames.add (menuNameOf (file));
    }
}

juce::PopupMenu SettingsMenu::build (int zoomPercent, bool ownPreset) const
{
    // One copy serves the whole menu, so titles and ticks agree.
    const auto current = control.current();
    const auto ellipsis = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

    juce::PopupMenu preset;
    // Save, Rename and Delete are greyed out unless the current preset is the musician's own.
    preset.addItem (savePresetItem, "Save", ownPreset);
    preset.addItem (savePresetAsItem, "Save as" + ellipsis);
    preset.addItem (renamePresetItem, "Rename" + ellipsis, ownPreset);
    preset.addItem (deletePresetItem, "Delete" + ellipsis, ownPreset);
    preset.addSeparator();
    preset.addItem (loadPresetItem, "Load preset" + ellipsis);
    preset.addItem (showPresetFolderItem, "Show folder");

    juce::PopupMenu bend;
    for (const int semitones : bendRanges)
        bend.addItem (bendRangeItem (semitones), semitonesText (semitones), true, current.bendRange == semitones);
    // A range from outside the list is added as a ticked item of its own, so the current value is
    // always visible.
    if (std::find (std::begin (bendRanges), std::end (bendRanges), current.bendRange) == std::end (bendRanges))
        bend.addItem (bendRangeItem (current.bendRange), semitonesText (current.bendRange), true, true);

    juce::PopupMenu menu;
    menu.addSubMenu ("Preset", preset);
    menu.addSeparator();
    menu.addSubMenu ("Pitch bend range: " + semitonesText (current.bendRange), bend);

    menu.addSectionHeader ("Tuning");
    menu.addItem (equalTemperamentItem, "Equal temperament", true, ! current.hasScale());
    for (int i = 0; i < shipped.size(); ++i)
    {
        const auto& file = shipped.getReference (i);
        // The name is compared first, which spares loading the other files. The text must match
        // too, so a different scale under the same file name is not ticked.
        const bool isCurrent =
            current.scaleName == file.getFileNameWithoutExtension() && current.scaleText == file.loadFileAsString();
        menu.addItem (shippedItem (i), shippedNames[i], true, isCurrent);
    }
    menu.addItem (loadScaleItem, "Load .scl" + ellipsis);
    menu.addItem (loadMappingItem, "Load .kbm" + ellipsis);
    // Offered only while a mapping is loaded, as there is nothing to go back from otherwise.
    if (current.hasMapping())
        menu.addItem (standardMappingItem, "Standard keyboard mapping (" + current.mappingName + " now)");

    juce::PopupMenu reference;
    bool listed = false;
    for (int i = 0; i < (int) std::size (referencePitches); ++i)
    {
        // Exact comparison works for a pitch chosen here, because choose() copies the very number
        // from this table.
        const bool isCurrent = juce::exactlyEqual (current.referencePitch, referencePitches[i]);
        listed = listed || isCurrent;
        reference.addItem (referencePitchItem (i), hzText (referencePitches[i]), true, isCurrent);
    }
    // A pitch that is not in the list ticks this item and appears in it: 441.3 would read "Other:
    // 441.30 Hz" before the ellipsis.
    reference.addItem (typedReferencePitchItem, (listed ? "Other" : "Other: " + hzText (current.referencePitch)) + ellipsis, true,
                       ! listed);
    menu.addSubMenu ("Reference pitch (A4): " + hzText (current.referencePitch), reference);

    menu.addSectionHeader ("Playing");
    addPlayingItems (menu, current);

    juce::PopupMenu zoom;
    // A window dragged to a zoom between the steps ticks none of them; the sub-menu's title still
    // gives its value.
    for (int i = 0; i < (int) std::size (EditorZoom::steps); ++i)
        zoom.addItem (zoomItem (i), juce::String (EditorZoom::steps[i]) + " %", true, EditorZoom::steps[i] == zoomPercent);
    menu.addSeparator();
    menu.addSubMenu ("Zoom: " + juce::String (zoomPercent) + " %", zoom);
    return menu;
}

void SettingsMenu::addPlayingItems (juce::PopupMenu& playing, const SoundSettings& current)
{
    juce::PopupMenu voices;
    for (int i = 0; i < (int) std::size (SettingsStateFormat::voiceCounts); ++i)
    {
        const int count = SettingsStateFormat::voiceCounts[i];
        voices.addItem (voicesItem (i), juce::String (count), true, current.voices == count);
    }

    juce::PopupMenu damping;
    for (int i = 0; i < (int) std::size (dampings); ++i)
        damping.addItem (dampingItem (i), percentText (dampings[i]), true, juce::exactlyEqual (current.damping, dampings[i]));

    juce::PopupMenu curves;
    for (const auto curve : { VelocityCurve::linear, VelocityCurve::soft, VelocityCurve::hard, VelocityCurve::fixed })
    {
        // A copy, so the velocity added below does not end up in the shared table. A fixed
        // velocity of 100 reads "Fixed (100)".
        auto text = curveTexts[(int) curve];
        if (curve == VelocityCurve::fixed)
            text << " (" << current.fixedVelocity << ")";
        curves.addItem (velocityCurveItem (curve), text, true, current.velocityCurve == curve);
    }

    playing.addSubMenu ("Voices: " + juce::String (current.voices), voices);
    playing.addSubMenu ("Damping of released keys: " + percentText (current.damping), damping);
    // Cuts at the bracket: "Soft (light touch plays loud)" becomes "Soft", while "Linear" has none
    // and stays whole.
    playing.addSubMenu ("Velocity curve: " + curveTexts[(int) current.velocityCurve].upToFirstOccurrenceOf (" (", false, false),
                        curves);
    playing.addItem (mpeItem, "MPE (one note per channel, with pressure and slide)", true, current.mpe);
    playing.addItem (bellInTuneItem, "Keep the Bell's note in tune", true, current.bellInTune);
}

SettingsMenu::Request SettingsMenu::requestOf (int itemId) noexcept
{
    switch (itemId)
    {
        case loadScaleItem: return Request::scaleFile;
        case loadMappingItem: return Request::mappingFile;
        case typedReferencePitchItem: return Request::referencePitch;
        case savePresetItem: return Request::savePreset;
        case savePresetAsItem: return Request::savePresetAs;
        case renamePresetItem: return Request::renamePreset;
        case deletePresetItem: return Request::deletePreset;
        case loadPresetItem: return Request::loadPreset;
        case showPresetFolderItem: return Request::showPresetFolder;
        // Tests whether there is a zoom, not its value. An item that changes a setting directly
        // gives none here and is left to choose().
        default: return zoomOf (itemId) ? Request::zoom : Request::none;
    }
}

std::optional<int> SettingsMenu::zoomOf (int itemId) noexcept
{
    // Ids outside the zoom items give no value; within them, the offset is the index into the
    // steps.
    if (itemId < firstZoomItem || itemId >= firstZoomItem + (int) std::size (EditorZoom::steps))
        return std::nullopt;
    return EditorZoom::steps[itemId - firstZoomItem];
}

juce::String SettingsMenu::choose (int itemId)
{
    auto next = control.current();
    const auto inRange = [itemId] (int first, std::size_t count) { return itemId >= first && itemId < first + (int) count; };

    // The offset of these ids is the range in semitones itself, not an index, so a range build()
    // added from outside its list can be chosen too.
    if (itemId >= bendRangeItem (0) && itemId <= bendRangeItem (SettingsStateFormat::maximumBendRange))
        next.bendRange = itemId - firstBendRangeItem;
    else if (itemId == equalTemperamentItem)
        next.scaleName = next.scaleText = {};
    else if (itemId == standardMappingItem)
        next.mappingName = next.mappingText = {};
    else if (inRange (firstShippedItem, (std::size_t) shipped.size()))
        return control.loadScale (shipped.getReference (itemId - firstShippedItem));
    else if (inRange (firstReferencePitchItem, std::size (referencePitches)))
        next.referencePitch = referencePitches[itemId - firstReferencePitchItem];
    else if (inRange (firstVoicesItem, std::size (SettingsStateFormat::voiceCounts)))
        next.voices = SettingsStateFormat::voiceCounts[itemId - firstVoicesItem];
    else if (inRange (firstDampingItem, std::size (dampings)))
        next.damping = dampings[itemId - firstDampingItem];
    else if (inRange (firstCurveItem, 4))
        next.velocityCurve = (VelocityCurve) (itemId - firstCurveItem);
    else if (itemId == mpeItem)
        next.mpe = ! next.mpe;
    else if (itemId == bellInTuneItem)
        next.bellInTune = ! next.bellInTune;
    else
        return {};
    return control.apply (next);
}

// Accepts "442", " 442.5 Hz " or "442hz". Signs, exponents and decimal commas are refused.
std::optional<double> SettingsMenu::readReferencePitch (const juce::String& text)
{
    auto number = text.trim();
    if (number.endsWithIgnoreCase ("hz"))
        number = number.dropLastCharacters (2).trimEnd();
    // The text is checked first because getDoubleValue() reads a leading number and ignores what
    // follows: "442abc" would pass as 442. Differing first and last points mean there is more than
    // one, as in "4.4.2".
    if (number.isEmpty() || ! number.containsOnly ("0123456789.") || number.indexOfChar ('.') != number.lastIndexOfChar ('.')
        || number == ".")
        return std::nullopt;
    const double hz = number.getDoubleValue();
    // Both limits are themselves allowed.
    if (hz < SettingsStateFormat::lowestReferencePitch || hz > SettingsStateFormat::highestReferencePitch)
        return std::nullopt;
    return hz;
}

juce::String SettingsMenu::typeReferencePitch (const juce::String& text)
{
    const auto hz = readReferencePitch (text);
    // The limits in this message are written out by hand, apart from the constants
    // readReferencePitch() checks, so the two have to be changed together.
    if (! hz)
        return "\"" + text.trim() + "\" is not a reference pitch: type a number of Hz from 400 to 480";
    auto next = control.current();
    next.referencePitch = *hz;
    return control.apply (next);
}

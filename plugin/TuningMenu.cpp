/*
 * Builds the settings menu from a snapshot of the tuning and turns a chosen item back into a
 * change. Item identifiers carry the choice: each group has a base number, to which build() adds a
 * semitone count or an index and from which choose() subtracts it again. The two load items are
 * recognised by fileKindOf() and change nothing in choose().
 */
#include "plugin/TuningMenu.h"

#include "dsp/ScalaScale.h"

#include <iterator>

namespace
{
juce::String semitonesText (int semitones)
{
    return semitones == 0 ? juce::String ("Off") : juce::String (semitones) + (semitones == 1 ? " semitone" : " semitones");
}

juce::String hzText (double hz)
{
    // Whole numbers show no decimals, others two: "440 Hz", "441.50 Hz".
    return juce::String (hz, juce::exactlyEqual (hz, std::round (hz)) ? 0 : 2) + " Hz";
}

// A shipped scale's own description, which says more than its file name.
juce::String menuNameOf (const juce::File& file)
{
    // A file that is too large, does not parse or has an empty description is listed by its file
    // name instead.
    if (file.getSize() <= (juce::int64) qel::ScalaScale::maximumBytes)
    {
        const auto parsed = qel::ScalaScale::parse (file.loadFileAsString().toStdString());
        if (const auto* scale = std::get_if<qel::ScalaScale> (&parsed); scale != nullptr && ! scale->description.empty())
            return juce::String (scale->description);
    }
    return file.getFileNameWithoutExtension();
}
}

TuningMenu::TuningMenu (TuningControl& tuningControl, juce::Array<juce::File> shippedScales)
    : control (tuningControl),
      shipped (std::move (shippedScales))
{
}

juce::PopupMenu TuningMenu::build() const
{
    // One copy serves the whole menu, so ticks and titles agree even if the tuning changes
    // meanwhile.
    const auto current = control.settings();
    const auto ellipsis = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

    juce::PopupMenu bend;
    for (const int semitones : bendRanges)
        bend.addItem (bendRangeItem (semitones), semitonesText (semitones), true, current.bendRange == semitones);
    // A restored state can hold a range the list lacks. For 6 semitones, an extra ticked item 106
    // is added at the end, so the current value is still shown.
    if (std::find (std::begin (bendRanges), std::end (bendRanges), current.bendRange) == std::end (bendRanges))
        bend.addItem (bendRangeItem (current.bendRange), semitonesText (current.bendRange), true, true);

    juce::PopupMenu menu;
    menu.addSubMenu ("Pitch bend range: " + semitonesText (current.bendRange), bend);

    menu.addSectionHeader ("Tuning");
    menu.addItem (equalTemperamentItem, "Equal temperament", true, ! current.hasScale());
    for (int i = 0; i < shipped.size(); ++i)
    {
        const auto& file = shipped.getReference (i);
        // Name and text both have to match, so a different scale loaded under a shipped file's
        // name does not tick the shipped one. The text is read for this only when the name
        // matches.
        const bool isCurrent =
            current.scaleName == file.getFileNameWithoutExtension() && current.scaleText == file.loadFileAsString();
        menu.addItem (shippedItem (i), menuNameOf (file), true, isCurrent);
    }
    menu.addItem (loadScaleItem, "Load .scl" + ellipsis);
    menu.addItem (loadMappingItem, "Load .kbm" + ellipsis);
    if (current.hasMapping())
        menu.addItem (standardMappingItem, "Standard keyboard mapping (" + current.mappingName + " now)");

    juce::PopupMenu reference;
    bool listed = false;
    for (int i = 0; i < (int) std::size (referencePitches); ++i)
    {
        const bool isCurrent = juce::exactlyEqual (current.referencePitch, referencePitches[i]);
        listed = listed || isCurrent;
        reference.addItem (referencePitchItem (i), hzText (referencePitches[i]), true, isCurrent);
    }
    // An unlisted pitch is shown ticked but disabled. Its identifier is -1, outside each range
    // choose() handles, because there is no array index to give it.
    if (! listed)
        reference.addItem (-1, hzText (current.referencePitch), false, true);
    menu.addSubMenu ("Reference pitch (A4): " + hzText (current.referencePitch), reference);
    return menu;
}

TuningMenu::FileKind TuningMenu::fileKindOf (int itemId) noexcept
{
    if (itemId == loadScaleItem)
        return FileKind::scale;
    if (itemId == loadMappingItem)
        return FileKind::mapping;
    return FileKind::none;
}

// Decodes the identifier by range: 112 is 100 + 12, a bend range of 12 semitones; 1005 is 1000 +
// 5, the sixth reference pitch, 440 Hz. Anything unmatched, such as the 0 of a dismissed menu,
// returns empty and applies nothing.
juce::String TuningMenu::choose (int itemId)
{
    auto next = control.settings();
    if (itemId >= bendRangeItem (0) && itemId <= bendRangeItem (TuningStateFormat::maximumBendRange))
        next.bendRange = itemId - firstBendRangeItem;
    else if (itemId == equalTemperamentItem)
        next.scaleName = next.scaleText = {};
    else if (itemId == standardMappingItem)
        next.mappingName = next.mappingText = {};
    else if (itemId >= shippedItem (0) && itemId < shippedItem (shipped.size()))
        return control.loadScale (shipped.getReference (itemId - firstShippedItem));
    else if (itemId >= referencePitchItem (0) && itemId < referencePitchItem ((int) std::size (referencePitches)))
        next.referencePitch = referencePitches[itemId - firstReferencePitchItem];
    else
        return {};
    return control.apply (next);
}

/*
 * Converts tuning settings to and from their other forms: a short description, playable keys and a
 * saved tree. Scale and mapping are kept as the full text of their files, so a saved state does
 * not need the files again. Reading a tree only brings the numbers into range; whether the texts
 * parse shows when keys() is called.
 */
#include "plugin/TuningSettings.h"

#include "plugin/TuningStateFormat.h"

#include <cmath>

namespace
{
// Built once, as making an Identifier from text looks it up in a shared string pool.
const juce::Identifier bendRangeProperty (TuningStateFormat::bendRange);
const juce::Identifier referencePitchProperty (TuningStateFormat::referencePitch);
const juce::Identifier scaleNameProperty (TuningStateFormat::scaleName);
const juce::Identifier scaleProperty (TuningStateFormat::scale);
const juce::Identifier mappingNameProperty (TuningStateFormat::mappingName);
const juce::Identifier mappingProperty (TuningStateFormat::mapping);

juce::String formatHz (double hz)
{
    return juce::String (hz, juce::exactlyEqual (hz, std::round (hz)) ? 0 : 2) + " Hz";
}
}

bool TuningSettings::operator== (const TuningSettings& other) const noexcept
{
    // Exact comparison, names included: the same scale text under another name counts as a change,
    // so the new name is taken over.
    return bendRange == other.bendRange && juce::exactlyEqual (referencePitch, other.referencePitch)
           && scaleName == other.scaleName && scaleText == other.scaleText && mappingName == other.mappingName
           && mappingText == other.mappingText;
}

// Lists only what departs from the default, so the result is empty for a plain tuning. A scale
// named "meantone" with A4 at 442 gives "meantone, A4 442 Hz". The bend range is not mentioned.
juce::String TuningSettings::describe() const
{
    juce::StringArray parts;
    if (hasScale())
        parts.add (scaleName.isNotEmpty() ? scaleName : juce::String ("Scala scale"));
    if (hasMapping())
        parts.add (mappingName.isNotEmpty() ? mappingName : juce::String ("keyboard mapping"));
    if (! juce::exactlyEqual (referencePitch, qel::KeyTuning::standardPitch))
        parts.add ("A4 " + formatHz (referencePitch));
    return parts.joinIntoString (", ");
}

// Returns the keys, or a one-line message for the first thing that fails: scale, then mapping,
// then the two combined with the reference pitch.
std::variant<qel::KeyTuning, juce::String> TuningSettings::keys() const
{
    std::optional<qel::ScalaScale> scale;
    if (hasScale())
    {
        // The parser returns either the scale or an error text; the name is put in front so the
        // user can tell which file is meant.
        auto parsed = qel::ScalaScale::parse (scaleText.toStdString());
        if (auto* message = std::get_if<std::string> (&parsed))
            return scaleName + ".scl: " + juce::String (*message);
        scale = std::get<qel::ScalaScale> (std::move (parsed));
    }

    std::optional<qel::KeyboardMapping> mapping;
    if (hasMapping())
    {
        auto parsed = qel::KeyboardMapping::parse (mappingText.toStdString());
        if (auto* message = std::get_if<std::string> (&parsed))
            return mappingName + ".kbm: " + juce::String (*message);
        mapping = std::get<qel::KeyboardMapping> (std::move (parsed));
    }

    // A null pointer stands for an absent scale or mapping. The pointers refer to the local
    // optionals above, which live until this function returns.
    auto tuning = qel::KeyTuning::make (scale ? &*scale : nullptr, mapping ? &*mapping : nullptr, referencePitch);
    if (auto* message = std::get_if<std::string> (&tuning))
        return (hasMapping() ? mappingName + ".kbm: " : juce::String()) + juce::String (*message);
    return std::get<qel::KeyTuning> (tuning);
}

juce::ValueTree TuningSettings::toValueTree() const
{
    juce::ValueTree tree (TuningStateFormat::treeType);
    tree.setProperty (bendRangeProperty, bendRange, nullptr);
    tree.setProperty (referencePitchProperty, referencePitch, nullptr);
    tree.setProperty (scaleNameProperty, scaleName, nullptr);
    tree.setProperty (scaleProperty, scaleText, nullptr);
    tree.setProperty (mappingNameProperty, mappingName, nullptr);
    tree.setProperty (mappingProperty, mappingText, nullptr);
    return tree;
}

TuningSettings TuningSettings::fromValueTree (const juce::ValueTree& tree)
{
    TuningSettings settings;
    // An invalid tree or one of another type gives the default settings.
    if (! tree.hasType (TuningStateFormat::treeType))
        return settings;

    const double range = tree.getProperty (bendRangeProperty, defaultBendRange);
    // A value that is not finite keeps the default. Others are rounded and limited before the
    // cast, since converting a double outside the range of int is undefined: 2.6 becomes 3, and -4
    // becomes 0.
    if (std::isfinite (range))
        settings.bendRange = (int) juce::jlimit (0.0, (double) TuningStateFormat::maximumBendRange, std::round (range));

    const double pitch = tree.getProperty (referencePitchProperty, qel::KeyTuning::standardPitch);
    // Limited but not rounded, so a pitch such as 441.5 is kept when it lies within the limits.
    if (std::isfinite (pitch))
        settings.referencePitch =
            juce::jlimit (TuningStateFormat::lowestReferencePitch, TuningStateFormat::highestReferencePitch, pitch);

    // A missing property reads as an empty string.
    settings.scaleName = tree.getProperty (scaleNameProperty).toString();
    settings.scaleText = tree.getProperty (scaleProperty).toString();
    settings.mappingName = tree.getProperty (mappingNameProperty).toString();
    settings.mappingText = tree.getProperty (mappingProperty).toString();
    return settings;
}

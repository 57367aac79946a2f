/*
 * Compares, describes, saves and restores a sound's settings, and turns its tuning into key
 * frequencies. A saved tree enters through fromValueTree(), which limits the numbers but leaves
 * the Scala texts unparsed; keys() parses them at each call, and that is where a broken text shows
 * up. toValueTree() writes the same property names back. A new sound setting has to be added to
 * both tree functions and to sameSound(), or it is lost on saving or its changes go unnoticed.
 */
#include "plugin/settings/SoundSettings.h"

#include "plugin/settings/SettingsStateFormat.h"

#include <cmath>
#include <iterator>

namespace
{
namespace Format = SettingsStateFormat;

// Whole numbers are shown without decimals, others with two: 440.0 gives "440 Hz", 442.5 gives
// "442.50 Hz".
juce::String formatHz (double hz)
{
    return juce::String (hz, juce::exactlyEqual (hz, std::round (hz)) ? 0 : 2) + " Hz";
}

// A saved number, or `fallback` where it is missing or not finite.
double numberOf (const juce::ValueTree& tree, const char* property, double fallback)
{
    const double value = tree.getProperty (property, fallback);
    return std::isfinite (value) ? value : fallback;
}

// The allowed voice count nearest to a saved one.
int voiceCountNear (double saved)
{
    // Starts from the default of 8 and moves only to a strictly nearer count, so a tie keeps the
    // smaller one: 12 is 4 away from both 8 and 16 and gives 8, while 13 gives 16 and 500 gives
    // 64.
    int best = SoundSettings::defaultVoices;
    for (const int count : Format::voiceCounts)
        if (std::abs (saved - count) < std::abs (saved - best))
            best = count;
    return best;
}
}

bool SoundSettings::operator== (const SoundSettings& other) const noexcept
{
    return sameSound (other) && presetName == other.presetName && presetFile == other.presetFile
           && presetModified == other.presetModified;
}

SoundSettings SoundSettings::withoutPreset() const
{
    auto sound = *this;
    sound.presetName = sound.presetFile = {};
    sound.presetModified = false;
    return sound;
}

// The file names count as well as the texts: the same scale under another name is a different
// sound here. Numbers are compared exactly, with no tolerance.
bool SoundSettings::sameSound (const SoundSettings& other) const noexcept
{
    return bendRange == other.bendRange && juce::exactlyEqual (referencePitch, other.referencePitch)
           && scaleName == other.scaleName && scaleText == other.scaleText && mappingName == other.mappingName
           && mappingText == other.mappingText && voices == other.voices && juce::exactlyEqual (damping, other.damping)
           && velocityCurve == other.velocityCurve && fixedVelocity == other.fixedVelocity && mpe == other.mpe
           && bellInTune == other.bellInTune;
}

// The tuning is not looked at: a sound with a scale and a bend range of 12 can still give true.
bool SoundSettings::playsAsSpecified() const noexcept
{
    const SoundSettings defaults;
    return voices == defaults.voices && juce::exactlyEqual (damping, defaults.damping) && velocityCurve == defaults.velocityCurve
           && fixedVelocity == defaults.fixedVelocity && mpe == defaults.mpe && bellInTune == defaults.bellInTune;
}

// A name's position is its enumeration value: toValueTree() indexes this list with the curve and
// fromValueTree() casts the found index back, so "hard" at index 2 must stay in step with
// VelocityCurve::hard.
const juce::StringArray& SoundSettings::velocityCurveNames()
{
    static const juce::StringArray names { "linear", "soft", "hard", "fixed" };
    return names;
}

// With a scale named "meantone" and A4 at 442.5 the result is "meantone, A4 442.50 Hz". The bend
// range is not shown.
juce::String SoundSettings::describe() const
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

std::variant<qel::KeyTuning, juce::String> SoundSettings::keys (const juce::String& scaleFileName,
                                                                const juce::String& mappingFileName) const
{
    // These names serve the error messages only; what is parsed is the saved texts.
    const auto scaleFile = scaleFileName.isNotEmpty() ? scaleFileName : scaleName + ".scl";
    const auto mappingFile = mappingFileName.isNotEmpty() ? mappingFileName : mappingName + ".kbm";

    std::optional<qel::ScalaScale> scale;
    if (hasScale())
    {
        // The result holds either the scale or the parser's message. The scale is parsed before
        // the mapping, so if both texts are wrong only the scale's message is returned.
        auto parsed = qel::ScalaScale::parse (scaleText.toStdString());
        if (auto* message = std::get_if<std::string> (&parsed))
            return scaleFile + ": " + juce::String (*message);
        scale = std::get<qel::ScalaScale> (std::move (parsed));
    }

    std::optional<qel::KeyboardMapping> mapping;
    if (hasMapping())
    {
        auto parsed = qel::KeyboardMapping::parse (mappingText.toStdString());
        if (auto* message = std::get_if<std::string> (&parsed))
            return mappingFile + ": " + juce::String (*message);
        mapping = std::get<qel::KeyboardMapping> (std::move (parsed));
    }

    // A null pointer stands for an absent scale or mapping. A message from this step is put down
    // to the mapping file if there is one, and otherwise stands alone.
    auto tuning = qel::KeyTuning::make (scale ? &*scale : nullptr, mapping ? &*mapping : nullptr, referencePitch);
    if (auto* message = std::get_if<std::string> (&tuning))
        return (hasMapping() ? mappingFile + ": " : juce::String()) + juce::String (*message);
    return std::get<qel::KeyTuning> (tuning);
}

juce::ValueTree SoundSettings::toValueTree() const
{
    juce::ValueTree tree (Format::treeType);
    tree.setProperty (Format::bendRange, bendRange, nullptr);
    tree.setProperty (Format::referencePitch, referencePitch, nullptr);
    tree.setProperty (Format::scaleName, scaleName, nullptr);
    tree.setProperty (Format::scale, scaleText, nullptr);
    tree.setProperty (Format::mappingName, mappingName, nullptr);
    tree.setProperty (Format::mapping, mappingText, nullptr);
    tree.setProperty (Format::voices, voices, nullptr);
    tree.setProperty (Format::damping, damping, nullptr);
    tree.setProperty (Format::velocityCurve, velocityCurveNames()[(int) velocityCurve], nullptr);
    tree.setProperty (Format::fixedVelocity, fixedVelocity, nullptr);
    tree.setProperty (Format::mpe, mpe, nullptr);
    tree.setProperty (Format::bellInTune, bellInTune, nullptr);
    // Without a preset name none of the three is written, and reading the tree back gives empty
    // texts and false.
    if (presetName.isNotEmpty())
    {
        tree.setProperty (Format::presetName, presetName, nullptr);
        tree.setProperty (Format::presetFile, presetFile, nullptr);
        tree.setProperty (Format::presetModified, presetModified, nullptr);
    }
    return tree;
}

SoundSettings SoundSettings::fromValueTree (const juce::ValueTree& tree)
{
    SoundSettings settings;
    if (! tree.hasType (Format::treeType) && ! tree.hasType (Format::legacyTuningType))
        return settings;

    // Rounding and limiting are done in double before the cast, since converting a value outside
    // the range of int is undefined: 2.6 becomes 3, and 1e12 becomes 48.
    settings.bendRange = (int) juce::jlimit (0.0, (double) Format::maximumBendRange,
                                             std::round (numberOf (tree, Format::bendRange, defaultBendRange)));
    settings.referencePitch = juce::jlimit (Format::lowestReferencePitch, Format::highestReferencePitch,
                                            numberOf (tree, Format::referencePitch, qel::KeyTuning::standardPitch));
    settings.scaleName = tree.getProperty (Format::scaleName).toString();
    settings.scaleText = tree.getProperty (Format::scale).toString();
    settings.mappingName = tree.getProperty (Format::mappingName).toString();
    settings.mappingText = tree.getProperty (Format::mapping).toString();

    settings.voices = voiceCountNear (numberOf (tree, Format::voices, defaultVoices));
    settings.damping = (float) juce::jlimit (0.0, 1.0, numberOf (tree, Format::damping, 0.0));
    const int curve = velocityCurveNames().indexOf (tree.getProperty (Format::velocityCurve).toString());
    // An unknown or missing name has index -1, which must not be cast to the enumeration.
    settings.velocityCurve = curve < 0 ? VelocityCurve::linear : (VelocityCurve) curve;
    settings.fixedVelocity =
        (int) juce::jlimit (1.0, 127.0, std::round (numberOf (tree, Format::fixedVelocity, defaultFixedVelocity)));
    // Any finite number but 0 counts as on; a missing one, as in a legacy tree, is off.
    settings.mpe = ! juce::exactlyEqual (numberOf (tree, Format::mpe, 0.0), 0.0);
    settings.bellInTune = ! juce::exactlyEqual (numberOf (tree, Format::bellInTune, 0.0), 0.0);
    settings.presetName = tree.getProperty (Format::presetName).toString();
    settings.presetFile = tree.getProperty (Format::presetFile).toString();
    settings.presetModified = ! juce::exactlyEqual (numberOf (tree, Format::presetModified, 0.0), 0.0);
    return settings;
}

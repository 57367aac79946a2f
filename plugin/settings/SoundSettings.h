#pragma once

#include "tuning/KeyTuning.h"

#include <juce_data_structures/juce_data_structures.h>

#include <variant>

// How a key's velocity becomes the strike's: as played, softer keys louder (a
// keyboard that rarely sends 127 reaches it), harder, or one velocity for all.
enum class VelocityCurve
{
    linear,
    soft,
    hard,
    fixed
};

// Everything that belongs to a sound but is not a host parameter, as the project
// saves it. The tuning: the pitch-bend range, the reference pitch (A4), and a
// Scala scale and keyboard mapping with the names of the files they came from (no
// scale is equal temperament; no mapping, the standard one). The playing: how
// many voices, how a released key damps, the velocity curve, MPE, and whether the
// Bell is kept on its note. The preset it came from. The defaults play as the instrument always has.
struct SoundSettings
{
    static constexpr int defaultBendRange = 0;
    static constexpr int defaultVoices = 8;
    static constexpr int defaultFixedVelocity = 100;

    int bendRange = defaultBendRange; // semitones, 0 to 48
    double referencePitch = qel::KeyTuning::standardPitch;
    juce::String scaleName, scaleText;
    juce::String mappingName, mappingText;

    int voices = defaultVoices;
    float damping = 0.0f; // 0: a released note rings on; 1: it dies within about 0.1 s
    VelocityCurve velocityCurve = VelocityCurve::linear;
    int fixedVelocity = defaultFixedVelocity; // 1 to 127, what the fixed curve plays
    bool mpe = false;
    bool bellInTune = false;

    // The preset the sound came from, as a project keeps it: its name, its file
    // (none for a factory program), and whether the sound changed since. Not
    // part of the sound itself.
    juce::String presetName, presetFile;
    bool presetModified = false;

    bool operator== (const SoundSettings& other) const noexcept;
    bool operator!= (const SoundSettings& other) const noexcept { return ! operator== (other); }

    // Whether the two play alike: everything but the preset's name.
    bool sameSound (const SoundSettings& other) const noexcept;
    SoundSettings withoutPreset() const;

    bool hasScale() const noexcept { return scaleText.isNotEmpty(); }
    bool hasMapping() const noexcept { return mappingText.isNotEmpty(); }

    // Whether every playing setting is at its default: then a note takes over a
    // voice as it always has, cutting it; otherwise the voice fades out first.
    bool playsAsSpecified() const noexcept;

    // What the editor's header shows of the tuning; empty for the default one.
    juce::String describe() const;

    // Every key's frequency, or a one-line message saying which file is wrong and
    // how, naming it as given (by default, the saved name with its usual extension).
    std::variant<qel::KeyTuning, juce::String> keys (const juce::String& scaleFileName = {},
                                                     const juce::String& mappingFileName = {}) const;

    // The saved form (SettingsStateFormat).
    juce::ValueTree toValueTree() const;

    // What a saved tree says, each value brought into its range; a tree of another
    // type gives the defaults. The files' texts are taken as they are.
    static SoundSettings fromValueTree (const juce::ValueTree& tree);

    // The curves' names, as saved and as sorvek-render takes them, in the enumeration's order.
    static const juce::StringArray& velocityCurveNames();
};

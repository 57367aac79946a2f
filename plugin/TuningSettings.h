#pragma once

#include "dsp/KeyTuning.h"

#include <juce_data_structures/juce_data_structures.h>

#include <variant>

// The musician's tuning choices, as the project saves them: the pitch-bend
// range, the reference pitch (A4), and a Scala scale and keyboard mapping with
// the names of the files they came from. No scale is equal temperament; no
// mapping, the standard one.
struct TuningSettings
{
    static constexpr int defaultBendRange = 0;

    int bendRange = defaultBendRange; // semitones, 0 to 48
    double referencePitch = qel::KeyTuning::standardPitch;
    juce::String scaleName, scaleText;
    juce::String mappingName, mappingText;

    bool operator== (const TuningSettings& other) const noexcept;
    bool operator!= (const TuningSettings& other) const noexcept { return ! operator== (other); }

    bool hasScale() const noexcept { return scaleText.isNotEmpty(); }
    bool hasMapping() const noexcept { return mappingText.isNotEmpty(); }

    // What the editor's header shows; empty for the default tuning.
    juce::String describe() const;

    // Every key's frequency, or a one-line message saying which file is wrong and how.
    std::variant<qel::KeyTuning, juce::String> keys() const;

    // The saved form (TuningStateFormat).
    juce::ValueTree toValueTree() const;

    // What a saved tree says, each value brought into its range; a tree of
    // another type gives the defaults. The files' texts are taken as they are.
    static TuningSettings fromValueTree (const juce::ValueTree& tree);
};

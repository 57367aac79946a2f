#pragma once

// How a tuning is saved in the plug-in's state: one child of the parameter tree,
// which builds from before tunings pass over, with these properties and ranges.
// sorvek-render writes it too, to hand the plug-in the tuning files it is given.
namespace TuningStateFormat
{
inline constexpr int maximumBendRange = 48;
inline constexpr double lowestReferencePitch = 400.0;
inline constexpr double highestReferencePitch = 480.0;

inline constexpr const char* treeType = "TUNING";
inline constexpr const char* bendRange = "bendRange";           // whole semitones
inline constexpr const char* referencePitch = "referencePitch"; // A4 in Hz
inline constexpr const char* scaleName = "scaleName";           // the .scl file's name, without its extension
inline constexpr const char* scale = "scale";                   // the .scl file's text
inline constexpr const char* mappingName = "mappingName";       // the same for the .kbm file
inline constexpr const char* mapping = "mapping";
}

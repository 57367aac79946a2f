#pragma once

// How the sound's settings are saved in the plug-in's state: one child of the
// parameter tree, which builds from before the settings pass over, with these
// properties and ranges. sorvek-render writes it too, to hand the plug-in what
// its options ask. States saved before the playing settings hold a child of the
// legacy type with the tuning's properties alone.
namespace SettingsStateFormat
{
inline constexpr int maximumBendRange = 48;
inline constexpr double lowestReferencePitch = 400.0;
inline constexpr double highestReferencePitch = 480.0;
inline constexpr int voiceCounts[] = { 8, 16, 32, 64 };
inline constexpr int largestVoiceCount = 64;

inline constexpr const char* treeType = "SETTINGS";
inline constexpr const char* legacyTuningType = "TUNING";

inline constexpr const char* bendRange = "bendRange";           // whole semitones
inline constexpr const char* referencePitch = "referencePitch"; // A4 in Hz
inline constexpr const char* scaleName = "scaleName";           // the .scl file's name, without its extension
inline constexpr const char* scale = "scale";                   // the .scl file's text
inline constexpr const char* mappingName = "mappingName";       // the same for the .kbm file
inline constexpr const char* mapping = "mapping";
inline constexpr const char* voices = "voices";                 // one of voiceCounts
inline constexpr const char* damping = "damping";               // 0 to 1
inline constexpr const char* velocityCurve = "velocityCurve";   // one of the curves' names
inline constexpr const char* fixedVelocity = "fixedVelocity";   // 1 to 127
inline constexpr const char* mpe = "mpe";                       // 0 or 1
inline constexpr const char* bellInTune = "bellInTune";         // 0 or 1
inline constexpr const char* presetName = "presetName";         // the preset's name as shown
inline constexpr const char* presetFile = "presetFile";         // its file's full path; none for a program
inline constexpr const char* presetModified = "presetModified"; // 0 or 1
}

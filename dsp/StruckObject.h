#pragma once

#include "dsp/ModeBank.h"
#include "dsp/ModeBend.h"
#include "dsp/ModeDamping.h"
#include "dsp/ModeShape.h"
#include "dsp/NoteExpression.h"
#include "dsp/VoicePatch.h"

#include <array>
#include <cstdint>

namespace qel
{
// The sound of one note: a struck object that rings as eight exponentially
// decaying sine modes, plus a short burst of noise for the strike. It takes the
// note's fundamental frequency and plain settings; what a note is, and where the
// settings come from, is its user's business.
class StruckObject
{
public:
    static constexpr int numModes = ModeBank::numModes;

    StruckObject() noexcept;

    // The longest a note can sound: every mode starts at a level of at most 1 and
    // stops below 0.000001, 120 dB down, at 60 dB per decay time (mode 0's is the
    // longest), so no note outlasts twice the longest decay time.
    static double longestRingSeconds() noexcept { return 2.0 * static_cast<double> (ModeShape::decaySeconds (1.0f)); }

    // The modes of `shape` on a fundamental of `fundamentalHz`. Modes at or above
    // 0.45 times the sample rate are disabled.
    static std::array<ModeBank::Mode, numModes> modesFor (const ModeShape& shape, double fundamentalHz,
                                                          double sampleRate) noexcept;

    // The noise seed of a key (a MIDI note number): every key has its own fixed
    // noise sequence.
    static std::uint32_t noiseSeedForKey (int key) noexcept { return static_cast<std::uint32_t> (key) ^ 0x1234567u; }

    // The rate that strikes and renders from now on run at.
    void setSampleRate (double newSampleRate) noexcept;

    // How long a note taken over for another fades out.
    static constexpr double fadeOutSeconds = 0.005;

    // Strikes the object afresh, whatever it was doing: every mode restarts at phase
    // 0 and a level that follows the velocity (0 to 1), and the noise burst starts
    // from `noiseSeed` at velocity times strike. The modes sound as `expression`
    // plays them from the start.
    void strike (const VoicePatch& patch, double fundamentalHz, float velocity, std::uint32_t noiseSeed,
                 const NoteExpression& expression = {}) noexcept;

    // The modes glide to the expression's bend (see ModeBend), damping (see
    // ModeDamping) and brightness.
    void play (const NoteExpression& expression) noexcept;

    // The modes glide to a bend of `semitones` from their fundamental (see ModeBend).
    void bendTo (double semitones) noexcept { bend.glideTo (semitones); }

    // The sound fades to silence over fadeOutSeconds, then stops.
    void fadeOut() noexcept;
    bool isFadingOut() const noexcept { return fadeSamplesLeft > 0; }

    // The levels of the sounding modes added up: how loud the note still is.
    float loudness() const noexcept { return modes.enabledLevelSum(); }

    // Adds numSamples of the sound, halved, to `left` and, unless it is null, to `right`.
    void render (float* left, float* right, int numSamples) noexcept;

    // Once the modes and the noise have all fallen below what can be heard, the note is over.
    bool hasFallenSilent() const noexcept;

    // The modes stop at once; the rest of the strike noise sounds on.
    void dampModes() noexcept;

    // Everything stops at once, the strike noise included.
    void silence() noexcept;

private:
    bool isSteady() const noexcept;
    void controlStep() noexcept;
    void renderSteered (float* sums, int numSamples) noexcept;
    void addFading (const float* sums, int numSamples, float* left, float* right) noexcept;

    ModeBank modes;
    ModeBend bend;
    ModeDamping damping;
    ModeShapeCache shapes;
    double sampleRate = 0.0;
    double brightnessGlideCoefficient = 0.0;
    double brightness = 0.0; // what the modes' weights follow now
    double brightnessTarget = 0.0;
    double struckBrightness = 0.0;
    float strikeDecayFactor = 0.0f;
    float strikeLevel = 0.0f;
    float fadeGain = 1.0f;
    float fadeStep = 0.0f;
    int fadeSamplesLeft = 0;
    std::uint32_t noiseState = 1;
};
}

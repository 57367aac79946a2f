#include "plugin/SorvekVoice.h"

#include <typeinfo>

namespace
{
qel::VoicePatch patchOf (const VoiceParams& params) noexcept
{
    qel::VoicePatch patch;
    patch.material = static_cast<int> (params.material->load());
    patch.decay = params.decay->load();
    patch.brightness = params.bright->load();
    patch.strike = params.strike->load();
    patch.inharmonicity = params.inharm->load();
    return patch;
}
}

SorvekVoice::SorvekVoice (const VoiceParams* parameterSource, const LiveTuning& tuningSource)
    : params (parameterSource),
      tuning (tuningSource)
{
}

bool SorvekVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    // SorvekSound is final: comparing the dynamic type is the cast's test, without
    // its walk through the class hierarchy (a note-on asks it of every voice).
    return sound != nullptr && typeid (*sound) == typeid (SorvekSound);
}

void SorvekVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheelPosition)
{
    // The synthesiser starts no key the tuning leaves silent; the tuning may have
    // changed since it looked.
    const double hz = tuning.hzOf (midiNoteNumber);
    if (! (hz > 0.0))
    {
        object.silence();
        clearCurrentNote();
        return;
    }

    object.setSampleRate (getSampleRate());
    object.strike (patchOf (*params), hz, velocity, qel::StruckObject::noiseSeedForKey (midiNoteNumber),
                   tuning.bendSemitones (pitchWheelPosition));
}

void SorvekVoice::pitchWheelMoved (int newPitchWheelValue)
{
    object.bendTo (tuning.bendSemitones (newPitchWheelValue));
}

void SorvekVoice::stopNote (float, bool allowTailOff)
{
    // A struck object rings out by itself: only a hard stop silences it.
    if (allowTailOff)
        return;

    object.dampModes();
    clearCurrentNote();
}

void SorvekVoice::cut() noexcept
{
    object.silence();
    clearCurrentNote();
}

void SorvekVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (object.hasFallenSilent())
    {
        clearCurrentNote();
        return;
    }

    if (numSamples < 1)
        return;

    object.setSampleRate (getSampleRate());
    object.render (output.getWritePointer (0, startSample),
                   output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr, numSamples);
}

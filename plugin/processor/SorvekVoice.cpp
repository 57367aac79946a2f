#include "plugin/processor/SorvekVoice.h"

#include <typeinfo>
#include <utility>

namespace
{
qel::VoicePatch patchOf (const VoiceParams& params, const LivePlaying& playing) noexcept
{
    qel::VoicePatch patch;
    patch.material = qel::materialOf (params.material->load());
    patch.decay = params.decay->load();
    patch.brightness = params.bright->load();
    patch.strike = params.strike->load();
    patch.inharmonicity = params.inharm->load();
    patch.bellInTune = playing.bellInTune();
    return patch;
}
}

SorvekVoice::SorvekVoice (const VoiceParams* parameterSource, const VoiceSources& voiceSources)
    : params (parameterSource),
      sources (voiceSources),
      follower (*sources.channels, *sources.tuning, *sources.playing)
{
}

bool SorvekVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    // SorvekSound is final: comparing the dynamic type is the cast's test, without
    // its walk through the class hierarchy (a note-on asks it of every voice).
    return sound != nullptr && typeid (*sound) == typeid (SorvekSound);
}

void SorvekVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    // The synthesiser starts no key the tuning leaves silent; the tuning may have
    // changed since it looked.
    const double hz = sources.tuning->hzOf (midiNoteNumber);
    if (! (hz > 0.0))
    {
        object.silence();
        clearCurrentNote();
        return;
    }

    released = false;
    follower.start (channel());
    object.setSampleRate (getSampleRate());
    object.strike (patchOf (*params, *sources.playing), hz, velocity, qel::StruckObject::noiseSeedForKey (midiNoteNumber),
                   follower.expression (false));
}

int SorvekVoice::channel() const
{
    for (int candidate = 1; candidate <= MidiChannels::numChannels; ++candidate)
        if (isPlayingChannel (candidate))
            return candidate;
    return 1;
}

void SorvekVoice::stopNote (float, bool allowTailOff)
{
    // A struck object rings out by itself, damped only as the settings ask.
    if (allowTailOff)
    {
        released = true;
        return;
    }

    if (! sources.playing->playsAsSpecified())
    {
        fadeOut();
        return;
    }
    object.dampModes();
    clearCurrentNote();
}

void SorvekVoice::fadeOut() noexcept
{
    std::swap (object, outgoing);
    outgoing.fadeOut();
    object.silence();
    clearCurrentNote();
}

void SorvekVoice::cut() noexcept
{
    object.silence();
    outgoing.silence();
    clearCurrentNote();
}

void SorvekVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    const auto render = [&output, startSample, numSamples] (qel::StruckObject& sound)
    {
        sound.render (output.getWritePointer (0, startSample),
                      output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr, numSamples);
    };

    if (outgoing.isFadingOut() && numSamples > 0)
        render (outgoing);

    if (object.hasFallenSilent())
    {
        clearCurrentNote();
        return;
    }

    if (numSamples < 1)
        return;

    object.setSampleRate (getSampleRate());
    object.play (follower.expression (isReleased()));
    render (object);
}

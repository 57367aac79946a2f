/*
 * Plays one note at a time on a struck object, with a second object for the note before it while
 * that fades out. startNote() claims the host's name for the note and strikes the object; each
 * block then combines channel and host controls into one expression and adds the sound to the
 * output. However a note ends, by silence, stealing or a cut, it passes through finishNote(),
 * which frees the voice and tells the host.
 */
#include "plugin/processor/SorvekVoice.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

namespace
{
// The parameters are read once for each strike, so moving one affects the next note and not those
// sounding. Every pointer in `params` must be set by then.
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

// The follower is built from the `sources` member, which must therefore stay declared before it.
// `parameterSource` is kept as a pointer and must outlive the voice.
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
    const int noteChannel = channel();
    // Claimed before the pitch is tested, so that finishNote() can end the right note even when
    // the key turns out silent.
    named = { sources.hostNotes != nullptr ? sources.hostNotes->claim (noteChannel, midiNoteNumber) : -1, noteChannel,
              midiNoteNumber };
    // Written as a negated test so that a NaN frequency is refused as well as zero and negative
    // ones.
    if (! (hz > 0.0))
    {
        object.silence();
        finishNote();
        return;
    }

    released = false;
    // Host changes belong to one note; without this reset the next one would inherit them. The
    // follower must also be started before expression() is read for the strike.
    controls = {};
    level.setSampleRate (getSampleRate());
    level.reset();
    follower.start (noteChannel);
    object.setSampleRate (getSampleRate());
    object.strike (patchOf (*params, *sources.playing), hz, velocity, qel::StruckObject::noiseSeedForKey (midiNoteNumber),
                   expression());
}

qel::NoteExpression SorvekVoice::expression() noexcept
{
    // Host tuning adds to the channel's bend: 2 semitones and 0.5 make 2.5. Pressure can only
    // raise the damping, so 0.2 leaves a damping of 0.3 alone, while brightness replaces the
    // channel's. A negative value means the host has set none.
    auto played = follower.expression (isReleased());
    played.bendSemitones += controls.tuning;
    if (controls.pressure >= 0.0f)
        played.damping = std::max (played.damping, controls.pressure);
    if (controls.brightness >= 0.0f)
        played.brightness = controls.brightness;
    return played;
}

void SorvekVoice::change (const NoteChange& change) noexcept
{
    const auto value = static_cast<float> (change.value);
    switch (change.dimension)
    {
        case NoteDimension::tuning: controls.tuning = juce::jlimit (-120.0, 120.0, change.value); break;
        case NoteDimension::pressure: controls.pressure = juce::jlimit (0.0f, 1.0f, value); break;
        case NoteDimension::brightness: controls.brightness = juce::jlimit (0.0f, 1.0f, value); break;
        case NoteDimension::volume: level.glideTo (juce::jlimit (0.0f, 4.0f, value)); break;
        case NoteDimension::choke: cut(); break;
    }
}

void SorvekVoice::finishNote() noexcept
{
    // May run for a voice that is already free, as cut() does not ask. The id returns to -1 so
    // that a repeat does not report the old note again.
    clearCurrentNote();
    if (sources.hostNotes != nullptr)
        sources.hostNotes->ended (named);
    named.id = -1;
}

int SorvekVoice::channel() const
{
    // The framework offers only a yes-or-no test for a channel, so each is tried in turn; 1 stands
    // in when none matches.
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
        // The voice stays active and keeps sounding; renderNextBlock() frees it once the object
        // falls silent.
        released = true;
        return;
    }

    if (! sources.playing->playsAsSpecified())
    {
        fadeOut();
        return;
    }
    object.dampModes();
    finishNote();
}

void SorvekVoice::fadeOut() noexcept
{
    // The note fades from the level it had, not from full level.
    std::swap (object, outgoing);
    std::swap (level, outgoingLevel);
    outgoing.fadeOut();
    // After the swap this is the earlier outgoing sound. A voice holds one fade at a time, so a
    // new one ends the last.
    object.silence();
    finishNote();
}

void SorvekVoice::cut() noexcept
{
    object.silence();
    outgoing.silence();
    finishNote();
}

void SorvekVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    // Comes before the early returns below, since the fading sound must go on after its voice has
    // been freed.
    if (outgoing.isFadingOut() && numSamples > 0)
        render (outgoing, outgoingLevel, output, startSample, numSamples);

    // Tested before the block length, so even an empty block frees a silent voice.
    if (object.hasFallenSilent())
    {
        finishNote();
        return;
    }

    if (numSamples < 1)
        return;

    object.setSampleRate (getSampleRate());
    object.play (expression());
    render (object, level, output, startSample, numSamples);
}

void SorvekVoice::render (qel::StruckObject& sound, qel::NoteLevel& soundLevel, juce::AudioBuffer<float>& output, int startSample,
                          int numSamples) noexcept
{
    const bool stereo = output.getNumChannels() > 1;
    if (soundLevel.isUnity())
    {
        sound.render (output.getWritePointer (0, startSample), stereo ? output.getWritePointer (1, startSample) : nullptr,
                      numSamples);
        return;
    }

    // A level the host set: through a small buffer, scaled, then added.
    constexpr int chunk = 64;
    float left[chunk], right[chunk];
    // A block of 150 samples is done as 64, 64 and 22, which keeps the buffers small enough for
    // the stack.
    for (int done = 0; done < numSamples; done += chunk)
    {
        const int length = std::min (chunk, numSamples - done);
        // render() adds to what its buffers hold, so they must start each round at zero.
        std::fill_n (left, length, 0.0f);
        std::fill_n (right, length, 0.0f);
        sound.render (left, stereo ? right : nullptr, length);
        soundLevel.apply (left, stereo ? right : nullptr, length);
        juce::FloatVectorOperations::add (output.getWritePointer (0, startSample + done), left, length);
        if (stereo)
            juce::FloatVectorOperations::add (output.getWritePointer (1, startSample + done), right, length);
    }
}

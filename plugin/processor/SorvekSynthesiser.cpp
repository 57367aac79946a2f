/*
 * Routes MIDI to the voices and decides which voice a new note gets. An event first updates the
 * channel state, then goes to the framework, which calls back into noteOn() and, through
 * findFreeVoice(), into the stealing rules. Voices are used from index 0 up to the count in the
 * settings; those above it get no new notes and only finish fading. Host changes to single notes
 * arrive as SysEx markers that index an array set for the block.
 */
#include "plugin/processor/SorvekSynthesiser.h"

#include "plugin/processor/NoteChangeMarker.h"
#include "plugin/processor/PlayingVoice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace
{
// Every voice the synthesiser holds is one of ours.
PlayingVoice& playingVoice (juce::SynthesiserVoice* voice) noexcept
{
    // The cast is unchecked, so only PlayingVoice objects may be added to this synthesiser.
    return *static_cast<PlayingVoice*> (voice);
}
}

float SorvekSynthesiser::shapedVelocity (float velocity, VelocityCurve curve, int fixedVelocity) noexcept
{
    // A velocity of 0.25 becomes 0.5 with soft, 0.0625 with hard and stays 0.25 with linear; a
    // fixed velocity of 100 gives about 0.79 for every key.
    switch (curve)
    {
        case VelocityCurve::soft: return std::sqrt (velocity);
        case VelocityCurve::hard: return velocity * velocity;
        case VelocityCurve::fixed: return (float) fixedVelocity / 127.0f;
        case VelocityCurve::linear: break;
    }
    return velocity;
}

int SorvekSynthesiser::voicesInUse() const noexcept
{
    // At least one voice must have been added: std::clamp needs an upper bound no lower than its
    // lower one, here 1.
    return std::clamp (playing->voices(), 1, getNumVoices());
}

juce::SynthesiserVoice* SorvekSynthesiser::findFreeVoice (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                                          int midiNoteNumber, bool stealIfNoneAvailable) const
{
    // Only voices below the count are searched, so one above a lowered count stays free even when
    // it is idle.
    const int inUse = voicesInUse();
    for (int i = 0; i < inUse; ++i)
    {
        auto* voice = getVoice (i);
        if (! voice->isVoiceActive() && voice->canPlaySound (soundToPlay))
            return voice;
    }
    return stealIfNoneAvailable ? findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber) : nullptr;
}

juce::SynthesiserVoice* SorvekSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int, int midiNoteNumber) const
{
    // Played as specified, the framework's choice; otherwise a released note
    // goes first, the quietest of them, as its fade-out is the least heard.
    if (! playing->playsAsSpecified())
        if (auto* released = quietestReleasedVoice (soundToPlay))
            return released;
    return frameworkVoiceToSteal (soundToPlay, midiNoteNumber);
}

juce::SynthesiserVoice* SorvekSynthesiser::quietestReleasedVoice (juce::SynthesiserSound* soundToPlay) const
{
    juce::SynthesiserVoice* quietest = nullptr;
    float quietestLevel = 0.0f;
    const int inUse = voicesInUse();
    for (int i = 0; i < inUse; ++i)
    {
        auto* voice = getVoice (i);
        // A note still held by its key or a pedal is passed over. If no note is released the
        // result is null, and the caller turns to the framework's order.
        if (! voice->canPlaySound (soundToPlay) || ! voice->isPlayingButReleased())
            continue;
        const float level = playingVoice (voice).loudness();
        // Between equally quiet notes the one started first is taken, so the choice does not
        // depend on voice order.
        if (quietest == nullptr || level < quietestLevel
            || (juce::exactlyEqual (level, quietestLevel) && voice->wasStartedBefore (*quietest)))
        {
            quietest = voice;
            quietestLevel = level;
        }
    }
    return quietest;
}

juce::SynthesiserVoice* SorvekSynthesiser::frameworkVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiNoteNumber) const
{
    // Reuse the oldest notes first; protect the lowest and the highest held notes.
    std::array<juce::SynthesiserVoice*, maxVoices> usable {};
    // The candidates sit in a fixed array on the stack, as this runs during a note-on and must not
    // allocate.
    size_t numUsable = 0;
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    const int inUse = voicesInUse();
    for (int i = 0; i < inUse && numUsable < usable.size(); ++i)
    {
        auto* voice = getVoice (i);
        if (! voice->canPlaySound (soundToPlay))
            continue;

        usable[numUsable++] = voice;

        // Only notes still held count as lowest or highest. With 48, 60 and 72 held, 48 and 72 are
        // protected and 60 can go.
        if (! voice->isPlayingButReleased())
        {
            const int note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    if (numUsable == 0)
        return nullptr;

    // Oldest first. Sounding voices have distinct start times, so any sort gives
    // the framework's order; an insertion sort suits a few dozen at most.
    for (size_t i = 1; i < numUsable; ++i)
        for (size_t j = i; j > 0 && usable[j]->wasStartedBefore (*usable[j - 1]); --j)
            std::swap (usable[j], usable[j - 1]);

    const auto begin = usable.begin();
    const auto end = usable.begin() + (std::ptrdiff_t) numUsable;

    // With a single note sounding, the lowest note takes precedence.
    if (top == low)
        top = nullptr;

    const auto oldest = [&] (auto&& qualifies) -> juce::SynthesiserVoice*
    {
        const auto found = std::find_if (begin, end, qualifies);
        return found != end ? *found : nullptr;
    };
    const auto unprotected = [&] (const juce::SynthesiserVoice* v) { return v != low && v != top; };

    // A voice already on the same key is taken even if it is protected, since the new note
    // replaces that very pitch.
    if (auto* samePitch = oldest ([&] (auto* v) { return v->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return samePitch;
    // Among unprotected voices the released go first, then those kept only by a pedal, then the
    // oldest whose key is still down.
    if (auto* released = oldest ([&] (auto* v) { return unprotected (v) && v->isPlayingButReleased(); }))
        return released;
    if (auto* unheld = oldest ([&] (auto* v) { return unprotected (v) && ! v->isKeyDown(); }))
        return unheld;
    if (auto* oldestUnprotected = oldest (unprotected))
        return oldestUnprotected;

    // Reached only when every usable voice is protected. The highest goes before the lowest: with
    // just 48 and 72 held, 72 is given up.
    return top != nullptr ? top : low;
}

void SorvekSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // A key without a pitch gets no voice that could report its end, so the host's name for the
    // note is claimed and ended here.
    if (! tuning->sounds (midiNoteNumber))
    {
        namedNotes.ended ({ namedNotes.claim (midiChannel, midiNoteNumber), midiChannel, midiNoteNumber });
        return;
    }
    juce::Synthesiser::noteOn (midiChannel, midiNoteNumber,
                               shapedVelocity (velocity, playing->velocityCurve(), playing->fixedVelocity()));
}

void SorvekSynthesiser::changeNotes (const NoteChange& change) noexcept
{
    for (int i = 0; i < getNumVoices(); ++i)
    {
        auto& voice = playingVoice (getVoice (i));
        // A note that was handed over to fade out has left its voice inactive, so it takes no
        // further changes.
        if (voice.isVoiceActive() && change.matches (voice.hostNote()))
            voice.change (change);
    }
}

void SorvekSynthesiser::allSoundOff() noexcept
{
    // handleMidiEvent() calls this with the lock already held, which works because
    // juce::CriticalSection is re-entrant.
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < getNumVoices(); ++i)
        playingVoice (getVoice (i)).cut();
}

void SorvekSynthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    // The framework treats All Sound Off as All Notes Off, which a struck object
    // rings through; it must silence at once.
    if (message.isAllSoundOff())
        allSoundOff();

    // SysEx ends here: it has no channel for the code below to use. A marker whose index is not
    // below the block's count of changes is ignored.
    if (message.isSysEx())
    {
        if (const auto index = NoteChangeMarker::indexOf (message); index && *index < numNoteChanges)
            changeNotes (noteChanges[*index]);
        return;
    }

    const bool mpe = playing->mpe();
    const int channel = message.getChannel();
    // Updated before the framework sees the message, because a note-on starts a voice that reads
    // its channel's state straight away.
    channelState.handle (message, mpe);
    if (message.isNoteOn())
        channelState.noteStarted (channel, mpe);

    juce::Synthesiser::handleMidiEvent (message);

    if (message.isNoteOff())
        channelState.noteReleased (channel);
}

void SorvekSynthesiser::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Voices above a lowered count fade out and rest.
    const int inUse = voicesInUse();
    // Lowering the count from 16 to 8 fades voices 8 to 15 once; with the count unchanged or
    // raised, the loop does not run.
    for (int i = inUse; i < voicesPlaying; ++i)
        if (getVoice (i)->isVoiceActive())
            playingVoice (getVoice (i)).fadeOut();
    voicesPlaying = inUse;

    for (int i = 0; i < getNumVoices(); ++i)
    {
        auto* voice = getVoice (i);
        // A voice that has given up its note is no longer active but may still hold a fading
        // sound, hence the separate test.
        if (i < inUse || voice->isVoiceActive() || playingVoice (voice).isFadingOut())
            voice->renderNextBlock (buffer, startSample, numSamples);
    }
}

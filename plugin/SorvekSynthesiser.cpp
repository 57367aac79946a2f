#include "plugin/SorvekSynthesiser.h"

#include "plugin/SorvekVoice.h"

#include <algorithm>
#include <array>
#include <utility>

juce::SynthesiserVoice* SorvekSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int, int midiNoteNumber) const
{
    // Reuse the oldest notes first; protect the lowest and the highest held notes.
    std::array<juce::SynthesiserVoice*, maxVoices> usable {};
    size_t numUsable = 0;
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (int i = 0; i < getNumVoices() && numUsable < usable.size(); ++i)
    {
        auto* voice = getVoice (i);
        if (! voice->canPlaySound (soundToPlay))
            continue;

        usable[numUsable++] = voice;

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
    // the framework's order; an insertion sort suits eight at most.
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

    if (auto* samePitch = oldest ([&] (auto* v) { return v->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return samePitch;
    if (auto* released = oldest ([&] (auto* v) { return unprotected (v) && v->isPlayingButReleased(); }))
        return released;
    if (auto* unheld = oldest ([&] (auto* v) { return unprotected (v) && ! v->isKeyDown(); }))
        return unheld;
    if (auto* oldestUnprotected = oldest (unprotected))
        return oldestUnprotected;

    return top != nullptr ? top : low;
}

void SorvekSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    if (tuning->sounds (midiNoteNumber))
        juce::Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
}

void SorvekSynthesiser::allSoundOff() noexcept
{
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<SorvekVoice*> (getVoice (i)))
            voice->cut();
}

void SorvekSynthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    // The framework treats All Sound Off as All Notes Off, which a struck object
    // rings through; it must silence at once.
    if (message.isAllSoundOff())
        allSoundOff();

    juce::Synthesiser::handleMidiEvent (message);
}

#pragma once

#include "plugin/processor/HostNotes.h"

#include <juce_audio_basics/juce_audio_basics.h>

// A voice as SorvekSynthesiser plays it: besides the framework's voice, it can
// say how loud its note still is, fade its note out instead of cutting it, and
// go silent at once.
class PlayingVoice : public juce::SynthesiserVoice
{
public:
    // The levels of its sounding modes added up; what the quietest voice is chosen by.
    virtual float loudness() const noexcept = 0;

    // The note fades out over a few milliseconds and the voice is free at once.
    virtual void fadeOut() noexcept = 0;

    // Whether a faded note still sounds.
    virtual bool isFadingOut() const noexcept = 0;

    // Silent from now on, strike noise included, and free at once: what All Sound Off asks.
    virtual void cut() noexcept = 0;

    // The note as the host named it (an id below 0: it named none).
    virtual const HostNote& hostNote() const noexcept = 0;

    // A change the host makes to this note alone.
    virtual void change (const NoteChange& change) noexcept = 0;
};

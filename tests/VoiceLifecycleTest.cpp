#include "plugin/SorvekVoice.h"

#include <gtest/gtest.h>

namespace
{
struct OtherSound final : juce::SynthesiserSound
{
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

struct SynthRig
{
    std::atomic<float> material { 0.0f }, decay { 0.0f }, bright { 0.5f }, strike { 0.0f }, inharm { 0.3f };
    VoiceParams params { &material, &decay, &bright, &strike, &inharm };
    juce::Synthesiser synth;
    juce::AudioBuffer<float> buffer { 2, 512 };

    SynthRig()
    {
        synth.addSound (new SorvekSound());
        synth.addVoice (new SorvekVoice (&params));
        synth.setCurrentPlaybackSampleRate (48000.0);
    }

    juce::SynthesiserVoice& voice() { return *synth.getVoice (0); }

    float renderBlock()
    {
        buffer.clear();
        juce::MidiBuffer none;
        synth.renderNextBlock (buffer, none, 0, buffer.getNumSamples());
        return buffer.getMagnitude (0, buffer.getNumSamples());
    }
};
}

TEST (VoiceLifecycle, PlaysOnlyItsOwnSound)
{
    SynthRig rig;
    OtherSound other;
    SorvekSound own;
    EXPECT_TRUE (rig.voice().canPlaySound (&own));
    EXPECT_FALSE (rig.voice().canPlaySound (&other));
    EXPECT_FALSE (rig.voice().canPlaySound (nullptr));
    EXPECT_TRUE (own.appliesToNote (0) && own.appliesToChannel (16));
}

TEST (VoiceLifecycle, HardStopSilencesAndFreesAtOnce)
{
    SynthRig rig;
    rig.synth.noteOn (1, 60, 1.0f);
    EXPECT_GT (rig.renderBlock(), 0.05f);

    rig.synth.allNotesOff (0, false);
    EXPECT_FALSE (rig.voice().isVoiceActive());
    EXPECT_EQ (rig.renderBlock(), 0.0f);
}

TEST (VoiceLifecycle, HardStopLetsTheStrikeNoiseFinish)
{
    SynthRig rig;
    rig.strike = 1.0f;
    rig.synth.noteOn (1, 60, 1.0f);
    rig.buffer.clear();
    rig.voice().renderNextBlock (rig.buffer, 0, 8);

    rig.voice().stopNote (0.0f, false);
    EXPECT_FALSE (rig.voice().isVoiceActive());
    EXPECT_GT (rig.renderBlock(), 0.0f);
}

TEST (VoiceLifecycle, NaturalEndFreesTheVoiceEvenOnAnEmptyRender)
{
    SynthRig rig;
    rig.synth.noteOn (1, 60, 1.0f);

    // Decay 0 lasts about 0.6 s: one long render takes it below the end threshold.
    juce::AudioBuffer<float> longBuffer (1, 48000);
    longBuffer.clear();
    rig.voice().renderNextBlock (longBuffer, 0, 48000);
    EXPECT_TRUE (rig.voice().isVoiceActive());

    rig.voice().renderNextBlock (longBuffer, 0, 0);
    EXPECT_FALSE (rig.voice().isVoiceActive());
}

/*
 * Checks the last stage of the signal path (reverb send, drive, volume), both alone through
 * StageRig and inside the whole processor through ProcessorRig. A stage keeps its memory from one
 * run to the next, so a test of a change first settles the stage, then sets a field and runs
 * again. Silence, block splitting and an unused reverb are compared sample for sample, because
 * they must leave no trace at all; computed levels get a tolerance.
 */
#include "dsp/OutputStage.h"
#include "BuildPaths.h"
#include "support/AllocationCounter.h"
#include "support/PageFaults.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int rampLength = 960; // floor (48000 * 0.02)

// The stage is prepared at zero drive and 0 dB. Fields set after construction are therefore
// reached by a ramp in the next run, which works in place and leaves the output in the buffer.
struct StageRig
{
    qel::OutputStage stage;
    float space = 0.0f, drive = 0.0f, volume = 0.0f;

    explicit StageRig (double sampleRate = rate) { stage.prepare (sampleRate, drive, volume); }

    float run (juce::AudioBuffer<float>& buffer, int numChannels)
    {
        return stage.process (buffer, numChannels, 0, buffer.getNumSamples(), space, drive, volume);
    }
};

juce::AudioBuffer<float> constant (int channels, int length, float value)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, length);
    return buffer;
}

// One seed gives one buffer, so runs can be compared. A single generator fills the channels in
// turn, which makes left and right differ.
juce::AudioBuffer<float> noise (int channels, int length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, uniform (random));
    return buffer;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}
}

TEST (OutputStage, SilenceStaysExactlyZeroAtEveryDrive)
{
    for (const float drive : { 0.0f, 0.1f, 0.5f, 1.0f })
    {
        ProcessorRig rig;
        rig.setParameter ("drive", drive);
        rig.processor.prepareToPlay (rate, 512);

        for (int b = 0; b < 8; ++b)
        {
            // The target is mirrored, 0.1 becoming 0.9, and the 960 samples of ramp cover block 4
            // and 448 samples of block 5. At 0.5 the target stays put, so that round has no ramp.
            if (b == 4)
                rig.setParameter ("drive", 1.0f - drive); // a ramp in progress
            const auto block = rig.processBlock();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < rig.blockSize; ++i)
                    ASSERT_EQ (block.getSample (c, i), 0.0f) << "drive " << drive;
        }
        EXPECT_EQ (rig.processor.meterLevels.peak.load(), 0.0f);
    }
}

TEST (OutputStage, DriveCurveSettlesAtItsBiasedSteadyValues)
{
    struct Case
    {
        float gain;
        float input;
        float settled;
    };
    // The settled values follow (tanh (gain * x + 0.3) - tanh 0.3) / tanh (gain). At gain 1, input
    // 1 gives (0.8617 - 0.2913) / 0.7616 = 0.749 and input -1 gives (-0.6044 - 0.2913) / 0.7616 =
    // -1.176, so the bias makes the two halves unequal.
    const Case cases[] = {
        { 1.0f, 1.0f, 0.749f },    { 1.0f, -1.0f, -1.176f },     { 24.0f, 1.0f, 0.709f },
        { 24.0f, -1.0f, -1.291f }, { 1.0f, 0.001f, 0.0012016f }, // small signals pass with a gain of about 1.20
    };

    for (const auto& c : cases)
    {
        // Each case needs a new saturator, as it remembers earlier input; 64 equal samples let
        // that memory settle before the last one is read.
        qel::DriveSaturator state;
        std::vector<float> samples (64, c.input), gains (64, c.gain);
        float* channels[] = { samples.data() };
        state.process (channels, 1, gains.data(), 64);
        EXPECT_NEAR (samples.back(), c.settled, std::abs (c.settled) * 0.002f) << c.gain << " " << c.input;
    }
}

TEST (OutputStage, DriveAndVolumeChangesLandAfterTwentyMilliseconds)
{
    struct Case
    {
        const char* name;
        float StageRig::*control;
        float to;
    };
    for (const auto& c : { Case { "drive", &StageRig::drive, 1.0f }, Case { "volume", &StageRig::volume, -20.0f } })
        for (const int channels : { 1, 2 })
        {
            SCOPED_TRACE (std::string (c.name) + " on " + std::to_string (channels) + " channels");
            StageRig rig;
            // Space stays at 0, since a reverb tail would keep the output moving. This run takes
            // the drive from rest to a constant input, so that in the next one nothing but the
            // changed control moves the output.
            auto settle = constant (channels, 2048, 0.25f);
            rig.run (settle, channels);

            rig.*(c.control) = c.to;
            auto buffer = constant (channels, 2048, 0.25f);
            rig.run (buffer, channels);

            for (int ch = 0; ch < channels; ++ch)
            {
                const float* x = buffer.getReadPointer (ch);
                // The drive's antiderivative averages over one position more.
                const int settled = c.control == &StageRig::drive ? rampLength : rampLength - 1;
                // Still moving one sample earlier rules out a ramp that is too short, and the loop
                // rules out one that is too long. Volume reaches its target on the 960th sample,
                // index 959.
                EXPECT_NE (x[settled - 1], x[settled]);
                for (int i = settled; i < 2048; ++i)
                    ASSERT_EQ (x[i], x[settled]) << i;
            }
        }
}

TEST (OutputStage, PlaybackStartsAtTheCurrentSettingsWithoutARamp)
{
    // A stale unity gain ramping down over the first 20 ms would blast a quiet setting.
    ProcessorRig quiet;
    quiet.setParameter ("volume", -60.0f);
    quiet.setParameter ("drive", 1.0f);
    quiet.processor.prepareToPlay (rate, 512);

    // The reference gets to the same settings by ramping: two blocks of 512 are past the 960
    // samples. Preparing it again must then leave nothing of those blocks behind.
    ProcessorRig settled;
    settled.setParameter ("volume", -60.0f);
    settled.setParameter ("drive", 1.0f);
    settled.processBlock();
    settled.processBlock();
    settled.processor.prepareToPlay (rate, 512);

    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    const auto first = quiet.processBlock (note);
    // The drive's ceiling, (1 + tanh 0.3) / tanh 1 = 1.70, times the 0.001 of -60 dB is 0.0017, so
    // a correct start stays under this bound.
    EXPECT_LT (first.getMagnitude (0, 512), 0.002f);
    EXPECT_TRUE (sameSamples (first, settled.processBlock (note)));
}

TEST (OutputStage, MinimumVolumeIsOneThousandthNotSilence)
{
    const auto settledOutput = [] (float volume)
    {
        StageRig rig;
        rig.volume = volume;
        auto buffer = constant (2, 2048, 0.25f);
        rig.run (buffer, 2);
        return buffer.getSample (0, 2047);
    };
    // Sample 2047 lies past the volume ramp. Volume multiplies after the drive, so the drive's
    // curve cancels out of the ratio and 10^(-60 / 20) = 0.001 remains.
    EXPECT_NEAR (settledOutput (-60.0f) / settledOutput (0.0f), 0.001f, 1.0e-8f);
}

TEST (OutputStage, SpaceAboveOneThousandthSendsToTheReverb)
{
    const auto render = [] (float space)
    {
        StageRig rig;
        rig.space = space;
        auto buffer = juce::AudioBuffer<float> (2, 4096);
        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        buffer.setSample (1, 0, 0.5f);
        rig.run (buffer, 2);
        return buffer;
    };

    EXPECT_TRUE (sameSamples (render (0.001f), render (0.0f)));

    // At 0.002 the impulse's mean, 0.5, leaves the 12 ms pre-delay at sample 576 and
    // the four all-passes as 0.5 * 0.6^4 = 0.0648, reaches the output first through
    // the shortest line, 23 ms * 1.15 = 1269 samples long, damped to 0.41 of it, at
    // its gain for an RT60 of 4.5 * 0.002 + 1.5 s, and spread by the matrix over
    // four lines a side: 0.5 * 4 / sqrt (8). The send is 0.6 * 0.002. The drive
    // at gain 1 then takes, for so small a step from rest, half of it (the mean of
    // tanh over the step) times its slope at the bias over tanh 1.
    const auto sent = render (0.002f);
    const auto silent = render (0.0f);
    // The pre-delay is 0.012 * 48000 = 576 samples and the line's 1269.6 is cut to 1269, which
    // puts the first echo at sample 1845.
    constexpr int onset = 576 + 1269;
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 1; i < onset; ++i)
            ASSERT_EQ (sent.getSample (c, i), silent.getSample (c, i)) << "channel " << c << ", sample " << i;

        // RT60 is the time of a 60 dB fall, a factor of 10^-3, so 1269 samples at 1.509 s keep
        // 10^(-3 * 1269 / 72432) = 0.886. The wet step is then about 2.0e-5, and the output should
        // move by 0.5 * 1.20 of it, 1.2e-5.
        const double lineGain = std::pow (10.0, 1269 * -3.0 / ((4.5 * 0.002 + 1.5) * rate));
        const double wet = 0.6 * 0.002 * (0.5 * 4.0 / std::sqrt (8.0)) * lineGain * (0.41 * 0.0648);
        const double slope = 1.0 / (std::cosh (0.3) * std::cosh (0.3) * std::tanh (1.0));
        EXPECT_NEAR (sent.getSample (c, onset) - silent.getSample (c, onset), 0.5 * slope * wet, 1.0e-3 * wet) << "channel " << c;
    }
}

TEST (OutputStage, MonoNeverRunsTheReverb)
{
    const auto render = [] (float space)
    {
        StageRig rig;
        rig.space = space;
        auto buffer = noise (1, 4096, 7);
        rig.run (buffer, 1);
        return buffer;
    };
    EXPECT_TRUE (sameSamples (render (1.0f), render (0.0f)));

    ProcessorRig mono;
    mono.processor.setPlayConfigDetails (0, 1, rate, 512);
    mono.processor.prepareToPlay (rate, 512);
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    const auto block = mono.processBlock (note, 1);
    EXPECT_GT (block.getMagnitude (0, 0, 512), 0.0f);
}

TEST (OutputStage, LongBlocksAreProcessedWhole)
{
    const auto render = [] (std::initializer_list<int> blockSizes)
    {
        ProcessorRig rig;
        rig.setParameter ("space", 1.0f);
        std::vector<float> out;
        bool first = true;
        for (const int size : blockSizes)
        {
            // The samples of a new AudioBuffer are undefined, so equal renders also need
            // processBlock to overwrite what was there.
            juce::AudioBuffer<float> buffer (2, size);
            juce::MidiBuffer midi;
            if (first)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48, 1.0f), 0);
            first = false;
            rig.processor.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + size);
        }
        return out;
    };

    // Both lists add up to 10000 samples, and exact equality means the sound may not depend on
    // where a block ends.
    EXPECT_EQ (render ({ 10000 }), render ({ 4096, 4096, 1808 }));
}

// The delay lines are walked a little further every block; a page that became
// copy-on-write after prepare would fault when the walk first reaches it.
TEST (OutputStage, NoPageFaultsAfterPrepareEvenAfterAFork)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "the sanitizer's shadow memory faults on its own";
    if (*qel::test::programEmulator != '\0')
        GTEST_SKIP() << "qemu-user takes madvise for a no-op";

    for (const double sampleRate : { 48000.0, 192000.0 })
    {
        StageRig rig (sampleRate);
        rig.space = 1.0f;
        rig.drive = 0.5f;
        auto input = noise (2, 64, 3);
        auto buffer = input;

        // A fork turns the process's private pages copy-on-write. The run after it takes the
        // copies of pages written in every block, so that they are not counted below.
        forkAChild();
        rig.run (buffer, 2); // the stage's own fields and this stack, written once

        const long before = threadPageFaults();
        // Half a second is 375 blocks at 48 kHz and 1500 at 192 kHz. The input is copied back
        // without reallocating, since fresh memory could fault by itself.
        for (int block = 0; block < (int) (sampleRate * 0.5) / 64; ++block) // past the longest memory
        {
            buffer.makeCopyOf (input, true);
            rig.run (buffer, 2);
        }
        EXPECT_EQ (threadPageFaults() - before, 0) << sampleRate;
    }
}

TEST (OutputStage, MeterPublishesTheBlockPeakAfterVolume)
{
    ProcessorRig rig;
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    const auto loud = rig.processBlock (note);
    EXPECT_GT (loud.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (rig.processor.meterLevels.peak.load(), loud.getMagnitude (0, 512));

    // Both buffers come from seed 1, each with the opposite side turned down to a tenth, so a
    // meter reading one channel alone would miss one of the two peaks.
    auto leftLoud = noise (2, 512, 1);
    leftLoud.applyGain (1, 0, 512, 0.1f);
    auto rightLoud = noise (2, 512, 1);
    rightLoud.applyGain (0, 0, 512, 0.1f);
    const float leftPeak = StageRig().run (leftLoud, 2);
    const float rightPeak = StageRig().run (rightLoud, 2);
    EXPECT_EQ (leftPeak, leftLoud.getMagnitude (0, 512));
    EXPECT_EQ (rightPeak, rightLoud.getMagnitude (0, 512));
    EXPECT_GT (std::abs (leftLoud.getSample (0, 0)), std::abs (leftLoud.getSample (1, 0)));
}

TEST (OutputStage, ProcessingAllocatesNothingUpToPreparedBlockSize)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "the sanitizer owns the allocator";

    // 4096 is the largest size below. Full decay keeps notes ringing, so the eight new ones in
    // each block have to steal voices while allocations are counted.
    ProcessorRig rig (rate, 4096);
    rig.setParameter ("decay", 1.0f);
    long allocations = 0;

    for (const int size : { 4096, 1, 512, 333, 4096, 64 })
        for (int b = 0; b < 6; ++b)
        {
            // These changes bring the reverb's switching and the ramps into the count. The setters
            // and the buffers may allocate themselves, so they stay ahead of the counter.
            rig.setParameter ("space", b % 2 == 0 ? 0.0f : 0.8f);
            rig.setParameter ("drive", 0.15f * (float) b);
            rig.setParameter ("volume", -6.0f * (float) b);

            juce::AudioBuffer<float> buffer (2, size);
            juce::MidiBuffer midi;
            for (int n = 0; n < 8; ++n)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 5 * n + b, 0.9f), std::min (n, size - 1));

            const ScopedAllocationCounter counter;
            rig.processor.processBlock (buffer, midi);
            allocations += counter.count();
        }

    EXPECT_EQ (allocations, 0);
}

TEST (OutputStage, UnpreparedProcessorOutputsSilence)
{
    // prepareToPlay is never called here. The 1.0 written below shows that processBlock clears the
    // buffer and does not merely leave it alone.
    SorvekProcessor processor;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    buffer.setSample (0, 0, 1.0f);
    processor.processBlock (buffer, note);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}

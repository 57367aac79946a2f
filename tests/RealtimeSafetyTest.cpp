/*
 * Drives the audio callback hard and checks that it neither allocates nor takes more than two
 * distinct locks, that its samples are finite and never subnormal, and that lowering the voice
 * count under ringing notes makes no click. Scoped counters surround the calls being measured. The
 * tests' own containers therefore grow outside those scopes or after the count has been read,
 * otherwise the tests would count themselves. Where the counters are unavailable, the checks that
 * need them are skipped.
 */
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <set>

namespace
{
// Plays a dense random passage: every note starts or steals a voice, programs
// change and Space opens and closes, all from the thread that processes audio.
struct Passage
{
    // The parameters are looked up by id once, here, so that prepareBlock only follows pointers
    // while allocations are being counted.
    explicit Passage (SorvekProcessor& p)
        : processor (p),
          space (p.apvts.getParameter ("space")),
          drive (p.apvts.getParameter ("drive")),
          volume (p.apvts.getParameter ("volume"))
    {
    }

    // Host automation arrives as normalised values on the audio thread.
    void prepareBlock (int index, juce::MidiBuffer& midi, int blockSize)
    {
        // Space is closed in blocks 0, 3, 6 and so on, and nearly open in the two between, so it
        // keeps switching while voices sound.
        space->setValueNotifyingHost (index % 3 == 0 ? 0.0f : 0.9f);
        drive->setValueNotifyingHost ((float) (random() % 1000) / 999.0f);
        volume->setValueNotifyingHost ((float) (random() % 1000) / 999.0f);
        // The draw gives -1 to 8, which includes both neighbours of the valid range 0 to 7.
        if (index % 5 == 0)
            processor.setCurrentProgram ((int) (random() % 10) - 1); // out-of-range indices too

        // The bound is drawn again at each check, so a block gets at least one note and at most
        // ten, with long runs rare. Notes span 24 to 113 and velocities 0.2 to 0.99, at offsets
        // inside the block.
        for (int n = 0; n < 1 + (int) (random() % 10); ++n)
            midi.addEvent (juce::MidiMessage::noteOn (1, 24 + (int) (random() % 90), 0.2f + (float) (random() % 80) / 100.0f),
                           (int) (random() % (unsigned) blockSize));
        // Placed on the last sample, so it follows the notes added above.
        if (index % 4 == 0)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), blockSize - 1);
    }

    SorvekProcessor& processor;
    juce::AudioProcessorParameter* space;
    juce::AudioProcessorParameter* drive;
    juce::AudioProcessorParameter* volume;
    // The fixed seed makes a failing passage repeatable.
    std::mt19937 random { 2024 };
};
}

TEST (RealtimeSafety, NoAllocationAndOnlyTheFrameworksLocksInAnyState)
{
    if (! ScopedAllocationCounter::isAvailable() || ! ScopedLockCounter::isAvailable())
        GTEST_SKIP() << "the sanitizer owns the allocator and the locks";

    ProcessorRig rig (48000.0, 4096);
    rig.setParameter ("decay", 1.0f);
    Passage passage (rig.processor);
    long allocations = 0;
    std::set<const void*> locksTaken;

    // The rig is prepared for 4096 samples, so no size here exceeds what it was promised. Going
    // back to 4096 after tiny blocks covers growth as well as shrinking.
    for (const int size : { 4096, 1, 17, 512, 4096, 333, 2048, 64 })
        for (int b = 0; b < 12; ++b)
        {
            juce::AudioBuffer<float> buffer (2, size);
            juce::MidiBuffer midi;
            // Reserved before counting starts, with ample room for the eleven short messages a
            // block can hold, so that addEvent need not grow the buffer.
            midi.ensureSize (4096);
            ScopedLockCounter::Mutexes mutexes;
            {
                const ScopedAllocationCounter allocationCounter;
                // Inside the allocation scope but outside the lock scope: automation and program
                // changes must not allocate, while locks are counted for processBlock alone.
                passage.prepareBlock (b, midi, size);
                {
                    const ScopedLockCounter lockCounter;
                    rig.processor.processBlock (buffer, midi);
                    // This copy happens while allocations are still counted, so a Mutexes type
                    // that used the heap would fail the test by itself.
                    mutexes = lockCounter.mutexes();
                }
                allocations += allocationCounter.count();
            }
            // Inserting into a set allocates, which is why it waits until both counters are gone.
            locksTaken.insert (mutexes.begin(), mutexes.end());
        }

    EXPECT_EQ (allocations, 0);

    // Only the keyboard state's lock and the synthesiser's lock.
    EXPECT_LE (locksTaken.size(), 2u);
    // Also shows that the lock counter really records something; an empty set would pass the upper
    // bound above.
    EXPECT_EQ (locksTaken.count (&rig.processor.getSynthesiser().getLock()), 1u);
}

TEST (RealtimeSafety, OutputIsAlwaysFiniteAndNeverSubnormal)
{
    struct Case
    {
        double rate;
        std::vector<int> blockSizes;
        double seconds;
    };
    const Case cases[] = {
        { 44100.0, { 1, 7, 64 }, 2.0 },
        { 48000.0, { 512, 4096, 333 }, 60.0 }, // long tails die away to silence
        { 96000.0, { 2, 100, 4096 }, 4.0 },
    };

    for (const auto& c : cases)
        for (const int blockSize : c.blockSizes)
        {
            SCOPED_TRACE (std::to_string (c.rate) + " Hz, block " + std::to_string (blockSize));
            ProcessorRig rig (c.rate, blockSize);
            for (const auto& [id, value] : { std::pair { "decay", 1.0f },
                                             { "strike", 1.0f },
                                             { "space", 1.0f },
                                             { "drive", 1.0f },
                                             { "volume", 6.0f },
                                             { "inharm", 1.0f } })
                rig.setParameter (id, value);

            const auto total = (juce::int64) (c.seconds * c.rate);
            bool reachedSilence = false;
            for (juce::int64 position = 0, block = 0; position < total; position += blockSize, ++block)
            {
                juce::MidiBuffer midi;
                // Strikes fall in the first 0.3 s, on every seventh block. At 48 kHz with 512
                // samples that is blocks 0, 7, 14, 21 and 28; with 4096 samples only block 0
                // strikes.
                if (block * blockSize < (juce::int64) (0.3 * c.rate) && block % 7 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 20 + (int) (block % 100), 1.0f), 0);
                const auto out = rig.processBlock (midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const float x = out.getSample (ch, i);
                        ASSERT_TRUE (std::isfinite (x)) << "at " << position + i;
                        // FLT_MIN is the smallest normal float, so anything nonzero below it is
                        // subnormal. Exact zero is allowed.
                        ASSERT_TRUE (x == 0.0f || std::abs (x) >= FLT_MIN) << "subnormal at " << position + i;
                    }
                // Overwritten in every block, so after the loop it describes the last block only.
                reachedSilence = out.getMagnitude (0, blockSize) == 0.0f;
            }
            // Only the 60 second case has to end in exact silence; the runs of 2 and 4 seconds are
            // excused.
            EXPECT_TRUE (reachedSilence || c.seconds < 30.0);
        }
}

TEST (RealtimeSafety, ALowerVoiceCountWhileNotesSoundFadesTheRestWithoutAllocatingOrAClick)
{
    ProcessorRig rig (48000.0, 256);
    for (const auto& [id, value] : { std::pair { "decay", 1.0f }, { "strike", 0.0f }, { "space", 0.0f }, { "drive", 0.0f } })
        rig.setParameter (id, value);
    auto settings = rig.processor.settings.current();
    settings.voices = 64;
    rig.processor.settings.apply (settings);

    // Forty low notes, all ringing, every mode below 2.1 kHz.
    std::vector<float> out;
    // Renders blocks of 256 samples, appends the left channel to out, and returns the allocations
    // and the number of distinct locks. With firstNote at 0 or above, block b strikes note
    // firstNote + b; a negative value plays nothing new.
    const auto play = [&] (int blocks, int firstNote)
    {
        long allocations = 0;
        std::set<const void*> locks;
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            midi.ensureSize (64);
            if (firstNote >= 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, firstNote + b, 0.9f), 7);
            juce::AudioBuffer<float> buffer (2, 256);
            const ScopedAllocationCounter allocationCounter;
            const ScopedLockCounter lockCounter;
            rig.processor.processBlock (buffer, midi);
            // Read before the set and the vector below grow, because the counter is still active
            // there.
            allocations += allocationCounter.count();
            const auto mutexes = lockCounter.mutexes();
            locks.insert (mutexes.begin(), mutexes.end());
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        }
        return std::pair { allocations, locks.size() };
    };
    play (40, 24);
    // Forty notes fit in 64 voices, so none has been stolen before the limit drops.
    EXPECT_EQ (rig.activeVoices(), 40);

    // The fourth difference passes what lies far above the modes, as a click does.
    const auto clickEnergy = [&out] (size_t from, size_t to)
    {
        double energy = 0.0;
        for (size_t i = from; i < to; ++i)
        {
            const double fourth = (double) out[i] - 4.0 * out[i - 1] + 6.0 * out[i - 2] - 4.0 * out[i - 3] + out[i - 4];
            energy += fourth * fourth;
        }
        return energy;
    };
    const auto changedAt = out.size();
    const auto before = clickEnergy (changedAt - 1024, changedAt);

    // At least 32 of the 40 sounding voices now have to go.
    settings.voices = 8;
    rig.processor.settings.apply (settings);
    // Twenty blocks are about 107 ms, the time the surplus voices get to fade before they are
    // counted.
    const auto [allocations, locks] = play (20, -1);
    if (ScopedAllocationCounter::isAvailable())
    {
        EXPECT_EQ (allocations, 0);
    }
    if (ScopedLockCounter::isAvailable())
    {
        EXPECT_LE (locks, 2u);
    }
    EXPECT_LE (rig.activeVoices(), 8);
    // The window is the first four blocks after the change, as long as the one measured before it,
    // so the two energies compare directly.
    EXPECT_LE (clickEnergy (changedAt, changedAt + 1024), before * 1.5);
}

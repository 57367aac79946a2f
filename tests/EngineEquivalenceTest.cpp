#include "reference/ReferenceEngine.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <random>

// The optimised engine against the straightforward formulas: a long, dense
// passage over every material, with Space, Drive and Volume moving, must give
// the same samples, bit for bit.
TEST (EngineEquivalence, DensePassageMatchesTheStraightforwardFormulas)
{
    constexpr double rate = 48000.0;
    const int blockSizes[] = { 512, 64, 1, 333, 4096, 100 };

    ProcessorRig fast (rate, 4096);
    reference::Instrument plain;
    const auto set = [&] (const char* id, float value)
    {
        fast.setParameter (id, value);
        plain.setParameter (id, fast.processor.apvts.getRawParameterValue (id)->load());
    };
    set ("drive", 0.1f);
    set ("volume", -8.0f);
    fast.processor.prepareToPlay (rate, 4096);
    plain.prepare (rate);

    std::mt19937 random (77);
    const auto uniform = [&random] { return (float) (random() % 10001) / 10000.0f; };
    long compared = 0;

    for (int block = 0; block < 2400; ++block) // about 30 seconds
    {
        if (block % 40 == 0)
        {
            set ("material", (float) (random() % 4));
            set ("decay", uniform());
            set ("bright", uniform());
            set ("strike", uniform());
            set ("inharm", uniform());
        }
        set ("space", block % 300 < 60 ? 0.0f : uniform());
        set ("drive", uniform());
        set ("volume", -60.0f + 66.0f * uniform());

        const int size = blockSizes[(size_t) block % std::size (blockSizes)];
        juce::MidiBuffer midi;
        for (int n = (int) (random() % 4); n > 0; --n)
            midi.addEvent (juce::MidiMessage::noteOn (1, 12 + (int) (random() % 110), 0.05f + 0.95f * uniform()),
                           (int) (random() % (unsigned) size));

        juce::AudioBuffer<float> a (2, size), b (2, size);
        juce::MidiBuffer midiCopy (midi);
        fast.processor.processBlock (a, midi);
        plain.processBlock (b, midiCopy);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < size; ++i, ++compared)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "block " << block << " channel " << c << " sample " << i;
    }
    EXPECT_GT (compared, 2'000'000);
}

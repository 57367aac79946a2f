#include "dsp/KernelDispatch.h"
#include "reference/ReferenceEngine.h"
#include "support/KernelChoice.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

// The optimised engine against the straightforward formulas: every kernel variant
// this processor can run, at every common sample rate, mono and stereo, must give
// the samples of the plain per-sample engine, bit for bit.
namespace
{
struct Setting
{
    const char* id;
    float value;
};

struct Block
{
    int size;
    std::vector<Setting> settings;
    juce::MidiBuffer midi;
};

// Silence (the reverb starts out able to skip its work), a dense passage with
// notes, note-offs, the sustain pedal, all-notes-off, all-sound-off and steals
// (hard stops) while every parameter moves, then silence, then notes again. A long silence lets the
// tail die to exact zeros, so that the reverb skips its work again until the
// notes wake it.
constexpr double longSilenceSeconds = 20.0; // the shortest tail dies in about 19 s

// With `bentChannels`, notes go to that many channels, whose pitch wheels move
// (a bend range makes them bend); without, everything is on channel 1. With
// `expressive`, the channels also get pressure, slide and now and then an MPE
// configuration or a bend range by RPN 0.
std::vector<Block> passage (double rate, double silenceSeconds, int bentChannels = 0, bool expressive = false)
{
    std::mt19937 random (77);
    const auto uniform = [&random] { return (float) (random() % 10001) / 10000.0f; };

    // Values as the parameters hold them, which is what the plain engine must get.
    const SorvekProcessor parameters;
    const auto held = [&parameters] (Setting setting)
    {
        const auto* parameter = parameters.apvts.getParameter (setting.id);
        setting.value = parameter->convertFrom0to1 (parameter->convertTo0to1 (setting.value));
        return setting;
    };
    const int blockSizes[] = { 512, 64, 1, 333, 4096, 100 };
    std::vector<Block> blocks;
    long position = 0;

    const auto addBlocks = [&] (double seconds, bool playing, float space)
    {
        const auto end = position + (long) (seconds * rate);
        while (position < end)
        {
            Block block;
            block.size = (int) std::min<long> (blockSizes[blocks.size() % std::size (blockSizes)], end - position);
            block.settings.push_back ({ "space", space });
            if (playing)
            {
                if (blocks.size() % 40 == 0)
                    for (const auto* id : { "decay", "bright", "strike", "inharm" })
                        block.settings.push_back ({ id, uniform() });
                if (blocks.size() % 40 == 20)
                    block.settings.push_back ({ "material", (float) (random() % 4) });
                block.settings.push_back ({ "drive", uniform() });
                block.settings.push_back ({ "volume", -60.0f + 66.0f * uniform() });

                // Now and then a panic, on any channel, amid the notes.
                if (blocks.size() % 97 == 50)
                    block.midi.addEvent (juce::MidiMessage::allSoundOff (1 + (int) (random() % 16)),
                                         (int) (random() % (unsigned) block.size));

                for (int n = (int) (random() % 4); n > 0; --n)
                {
                    const auto at = (int) (random() % (unsigned) block.size);
                    const int note = 12 + (int) (random() % 110);
                    const int channel = bentChannels > 0 ? 1 + (int) (random() % (unsigned) bentChannels) : 1;
                    switch (random() % 8)
                    {
                        case 0: block.midi.addEvent (juce::MidiMessage::noteOff (channel, note), at); break;
                        case 1:
                            block.midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, (int) (random() % 128)), at);
                            break;
                        case 2: block.midi.addEvent (juce::MidiMessage::allNotesOff (channel), at); break;
                        default:
                            block.midi.addEvent (juce::MidiMessage::noteOn (channel, note, 0.05f + 0.95f * uniform()), at);
                            break;
                    }
                }

                // Wheels thrown anywhere, the centre and both ends included.
                for (int n = bentChannels > 0 ? (int) (random() % 3) : 0; n > 0; --n)
                {
                    const int positions[] = { 0, 8192, 16383, (int) (random() % 16384) };
                    block.midi.addEvent (
                        juce::MidiMessage::pitchWheel (1 + (int) (random() % (unsigned) bentChannels), positions[random() % 4]),
                        (int) (random() % (unsigned) block.size));
                }
            }
            for (int n = expressive && playing ? (int) (random() % 3) : 0; n > 0; --n)
            {
                const int channel = 1 + (int) (random() % (unsigned) bentChannels);
                const auto at = (int) (random() % (unsigned) block.size);
                switch (random() % 8)
                {
                    case 0:
                    case 1:
                    case 2:
                        block.midi.addEvent (juce::MidiMessage::channelPressureChange (channel, (int) (random() % 128)), at);
                        break;
                    case 3:
                    case 4:
                    case 5:
                        block.midi.addEvent (juce::MidiMessage::controllerEvent (channel, 74, (int) (random() % 128)), at);
                        break;
                    case 6:
                        // RPN 0: a bend range of 1 to 48 semitones.
                        block.midi.addEvent (juce::MidiMessage::controllerEvent (channel, 101, 0), at);
                        block.midi.addEvent (juce::MidiMessage::controllerEvent (channel, 100, 0), at);
                        block.midi.addEvent (juce::MidiMessage::controllerEvent (channel, 6, 1 + (int) (random() % 48)), at);
                        break;
                    default:
                        // An MPE Configuration Message for the lower zone.
                        block.midi.addEvent (juce::MidiMessage::controllerEvent (1, 101, 0), at);
                        block.midi.addEvent (juce::MidiMessage::controllerEvent (1, 100, 6), at);
                        block.midi.addEvent (juce::MidiMessage::controllerEvent (1, 6, 1 + (int) (random() % 15)), at);
                        break;
                }
            }
            for (auto& setting : block.settings)
                setting = held (setting);
            position += block.size;
            blocks.push_back (std::move (block));
        }
    };

    addBlocks (0.25, false, 0.5f);
    addBlocks (2.0, true, 0.6f);
    addBlocks (silenceSeconds, false, 0.002f);
    addBlocks (1.0, true, 0.3f);
    return blocks;
}

// A tuning both engines play in: 19 equal steps to the octave on a twelve-key
// pattern with two silent keys, and a pitch wheel that reaches an octave.
SoundSettings nineteenEqual()
{
    SoundSettings settings;
    settings.bendRange = 12;
    settings.scaleName = "19-edo";
    settings.scaleText = "! 19-edo.scl\n19 equal steps\n 19\n";
    for (int step = 1; step < 19; ++step)
        settings.scaleText << " " << juce::String (1200.0 * step / 19.0, 5) << "\n";
    settings.scaleText << " 2/1\n";
    settings.mappingName = "twelve-keys";
    settings.mappingText = "12\n0\n127\n60\n69\n440.0\n19\n0\nx\n3\n5\n6\n8\nx\n11\n13\n14\n16\n17\n";
    return settings;
}

// Plays the passage through the plain engine; `take` sees each block and where it starts.
void playReference (const std::vector<Block>& blocks, double rate, int channels,
                    const std::function<void (long, const juce::AudioBuffer<float>&)>& take, const SoundSettings& tuning = {})
{
    reference::Instrument plain;
    if (tuning != SoundSettings {})
        plain.setTuning (std::get<qel::KeyTuning> (tuning.keys()).hz, tuning.bendRange);
    plain.setPlaying (tuning);
    plain.setParameter ("drive", 0.1f);
    plain.setParameter ("volume", -8.0f);
    plain.prepare (rate);

    long position = 0;
    for (const auto& block : blocks)
    {
        for (const auto& setting : block.settings)
            plain.setParameter (setting.id, setting.value);
        juce::AudioBuffer<float> buffer (channels, block.size);
        auto midi = block.midi;
        plain.processBlock (buffer, midi);
        take (position, buffer);
        position += block.size;
    }
}

std::vector<float> renderReference (const std::vector<Block>& blocks, double rate, int channels, const SoundSettings& tuning = {})
{
    std::vector<float> out;
    playReference (
        blocks, rate, channels,
        [&out] (long, const juce::AudioBuffer<float>& buffer)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
        },
        tuning);
    return out;
}

// Compares as it goes and reports the first difference.
::testing::AssertionResult matchesReference (const std::vector<Block>& blocks, double rate, int channels,
                                             const std::vector<float>& expected, const SoundSettings& tuning = {})
{
    SorvekProcessor processor;
    if (const auto problem = processor.settings.apply (tuning); problem.isNotEmpty())
        return ::testing::AssertionFailure() << problem;
    processor.setPlayConfigDetails (0, channels, rate, 4096);
    const auto set = [&processor] (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set ("drive", 0.1f);
    set ("volume", -8.0f);
    processor.prepareToPlay (rate, 4096);

    size_t at = 0;
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        const auto& block = blocks[b];
        for (const auto& setting : block.settings)
            set (setting.id, setting.value);
        juce::AudioBuffer<float> buffer (channels, block.size);
        auto midi = block.midi;
        processor.processBlock (buffer, midi);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < block.size; ++i, ++at)
                if (buffer.getSample (c, i) != expected[at])
                    return ::testing::AssertionFailure() << "block " << b << ", channel " << c << ", sample " << i << ": "
                                                         << buffer.getSample (c, i) << " instead of " << expected[at];
    }
    return ::testing::AssertionSuccess();
}

}

TEST (EngineEquivalence, EveryKernelVariantMatchesTheStraightforwardFormulas)
{
    const RestoreKernels restore;

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const int channels : { 1, 2 })
        {
            // Only a stereo output has Space; one rate with a long silence suffices.
            const bool longSilence = rate == 44100.0 && channels == 2;
            const auto blocks = passage (rate, longSilence ? longSilenceSeconds : 0.5);
            const auto expected = renderReference (blocks, rate, channels);
            for (const auto& kernels : qel::kernelsForThisProcessor())
            {
                qel::useKernels (kernels);
                EXPECT_TRUE (matchesReference (blocks, rate, channels, expected))
                    << kernels.name << " at " << rate << " Hz, " << channels << " channel(s)";
            }
        }
}

TEST (EngineEquivalence, WithATuningAndBendingWheelsEveryKernelVariantStillMatches)
{
    const RestoreKernels restore;
    const auto tuning = nineteenEqual();

    for (const double rate : { 44100.0, 96000.0 })
        for (const int channels : { 1, 2 })
        {
            const auto blocks = passage (rate, 0.5, 3);
            const auto expected = renderReference (blocks, rate, channels, tuning);
            for (const auto& kernels : qel::kernelsForThisProcessor())
            {
                qel::useKernels (kernels);
                EXPECT_TRUE (matchesReference (blocks, rate, channels, expected, tuning))
                    << kernels.name << " at " << rate << " Hz, " << channels << " channel(s)";
            }
        }
}

TEST (EngineEquivalence, PlayedWithEveryPlayingSettingEveryKernelVariantStillMatches)
{
    const RestoreKernels restore;

    // Steals with fades (16 voices), damping with a half-down pedal, a velocity
    // curve, MPE with pressure, slide, zones and bend ranges, the Bell kept in
    // tune; then the largest voice count with a fixed velocity.
    auto expressive = nineteenEqual();
    expressive.voices = 16;
    expressive.damping = 0.7f;
    expressive.velocityCurve = VelocityCurve::soft;
    expressive.mpe = true;
    expressive.bellInTune = true;
    auto wide = SoundSettings {};
    wide.voices = 64;
    wide.damping = 1.0f;
    wide.velocityCurve = VelocityCurve::fixed;
    wide.fixedVelocity = 90;

    // Rates and channel counts are the other tests' business: a few suffice here,
    // as emulated processors run this slowly.
    const struct
    {
        const SoundSettings& settings;
        double rate;
        int channels;
    } runs[] = { { expressive, 44100.0, 1 }, { expressive, 44100.0, 2 }, { expressive, 96000.0, 2 }, { wide, 48000.0, 2 } };
    for (const auto& [settings, rate, channels] : runs)
    {
        const auto blocks = passage (rate, 0.5, 16, true);
        const auto expected = renderReference (blocks, rate, channels, settings);
        for (const auto& kernels : qel::kernelsForThisProcessor())
        {
            qel::useKernels (kernels);
            EXPECT_TRUE (matchesReference (blocks, rate, channels, expected, settings))
                << kernels.name << " at " << rate << " Hz, " << channels << " channel(s), " << settings.voices << " voices";
        }
    }
}

TEST (EngineEquivalence, TheLongSilenceEndsInExactZeros)
{
    // What the passage relies on: its silent stretch lets the tail die out completely.
    constexpr double rate = 44100.0;
    const auto silenceEnds = (long) ((0.25 + 2.0 + longSilenceSeconds) * rate);
    float lastSecondPeak = -1.0f;
    playReference (passage (rate, longSilenceSeconds), rate, 2,
                   [&] (long position, const juce::AudioBuffer<float>& buffer)
                   {
                       if (position >= silenceEnds - (long) rate && position + buffer.getNumSamples() <= silenceEnds)
                           lastSecondPeak = std::max (lastSecondPeak, buffer.getMagnitude (0, buffer.getNumSamples()));
                   });
    EXPECT_EQ (lastSecondPeak, 0.0f);
}

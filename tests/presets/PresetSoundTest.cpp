/*
 * Plays presets through whole processors and checks what comes out: that a sound survives its
 * file, stays within level and dies away in time, and that a project remembers which preset it
 * came from. The audio tests share one phrase, fed block by block by phrase(), and give each sound
 * a fresh ProcessorRig so that no ringing carries over from the one before. loadPreset() and
 * PresetFiles::write() report success as an empty string, hence the comparisons with "". The last
 * test plays nothing and follows presetStatus() through edits, saves and reloads.
 */
#include "BuildPaths.h"
#include "plugin/presets/PresetFiles.h"
#include "plugin/presets/PresetFormat.h"
#include "plugin/presets/PresetLibrary.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

std::vector<juce::File> library()
{
    std::vector<juce::File> files;
    for (const auto& entry : PresetLibrary::scan (juce::File (qel::test::presetsFolder), false))
        files.push_back (entry.file);
    return files;
}

// On a failed read the test is marked as failed and carries on with a default sound.
PresetSound read (const juce::File& file)
{
    auto result = PresetFiles::read (file);
    if (const auto* problem = std::get_if<juce::String> (&result))
        ADD_FAILURE() << *problem;
    return std::holds_alternative<PresetSound> (result) ? std::get<PresetSound> (result) : PresetSound {};
}

// A chord and a melody note, soft and hard, released after a second.
void phrase (int blockIndex, juce::MidiBuffer& midi)
{
    // The note number doubles as the sample offset, so the four notes start at samples 48, 52, 55
    // and 72 of the first block and not together on its edge.
    if (blockIndex == 0)
        for (const auto& [note, velocity] : { std::pair { 48, 0.4f }, { 52, 0.6f }, { 55, 0.8f }, { 72, 1.0f } })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), note % block);
    // 48000 / 512 is cut to block 93, so the keys go up at sample 93 * 512 + 7 = 47623, just short
    // of a second.
    if (blockIndex == (int) (rate / block))
        for (const int note : { 48, 52, 55, 72 })
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 7);
}

// The result holds a block of left, then a block of right, and so on. It is meant for comparing
// with another take of the same length, not for playing.
std::vector<float> playPhrase (SorvekProcessor& processor, int blocks)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        phrase (b, midi);
        processor.processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            out.insert (out.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + block);
    }
    return out;
}

// The same sound, loaded from where `save` puts it, in a fresh instance.
std::vector<float> playedFromFile (const PresetSound& sound, int blocks)
{
    // The file is deleted when this object goes out of scope, so it must outlive the load below.
    const juce::TemporaryFile file (PresetFormat::extension);
    EXPECT_EQ (PresetFiles::write (file.getFile(), sound), "");
    ProcessorRig rig (rate, block);
    EXPECT_EQ (rig.processor.loadPreset (read (file.getFile()), file.getFile().getFullPathName()), "");
    return playPhrase (rig.processor, blocks);
}
}

TEST (PresetSound, EveryLibrarySoundAndProgramPlaysTheSameAfterARoundTripThroughItsFile)
{
    // Half a second: the chord, its strike and its modes, sample for sample.
    constexpr int blocks = (int) (0.5 * rate / block);
    // The count comes to 46 blocks, so the keys are still down when the take ends, well before the
    // release in block 93.
    for (const auto& file : library())
    {
        ProcessorRig rig (rate, block);
        ASSERT_EQ (rig.processor.loadPreset (read (file), file.getFullPathName()), "");
        const auto original = playPhrase (rig.processor, blocks);
        // The second take goes the full way: the processor's current sound is written to a file,
        // read, and loaded into another instance. Anything that currentSound(), the file or
        // loadPreset() drops would change the samples.
        EXPECT_TRUE (playedFromFile (rig.processor.currentSound(), blocks) == original) << file.getFileName();
    }
    for (int program = 0; program < 8; ++program)
    {
        ProcessorRig rig (rate, block);
        rig.processor.setCurrentProgram (program);
        const auto original = playPhrase (rig.processor, blocks);
        EXPECT_TRUE (playedFromFile (rig.processor.currentSound(), blocks) == original) << program;
    }
}

TEST (PresetSound, EveryLibrarySoundSoundsWithoutClippingAndEndsWithinTheReportedTail)
{
    const auto floor = juce::Decibels::decibelsToGain (-90.0f);
    // The start of the block that holds the release, seven samples before the keys go up.
    const int releasedAt = (int) (rate / block) * block;
    for (const auto& file : library())
    {
        ProcessorRig rig (rate, block);
        const auto sound = read (file);
        ASSERT_EQ (rig.processor.loadPreset (sound, file.getFullPathName()), "");
        const double tail = rig.processor.getTailLengthSeconds();
        // Goes one block past the end of the tail, so a sound that is still ringing there can be
        // caught. For a tail of 2 s, (47616 + 96000) / 512 = 280.5 gives block 281.
        const int lastBlock = (int) ((releasedAt + tail * rate) / block) + 1;

        float peak = 0.0f;
        int lastLoud = 0; // the sample after the last one at or above the floor
        // Stops early once a full second has stayed below the floor. That also ends the run for a
        // sound that never starts, which then fails on its peak.
        for (int b = 0; b <= lastBlock && b * block - lastLoud < (int) rate; ++b)
        {
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            phrase (b, midi);
            rig.processor.processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block; ++i)
                {
                    const float level = std::abs (buffer.getSample (channel, i));
                    peak = std::max (peak, level);
                    if (level >= floor)
                        lastLoud = std::max (lastLoud, b * block + i + 1);
                }
        }

        EXPECT_GT (peak, juce::Decibels::decibelsToGain (-30.0f)) << sound.name << " is nearly silent";
        EXPECT_LT (peak, 1.0f) << sound.name << " clips";
        // Negative if the sound has died away before the release, which passes as well.
        const double ringsFor = (lastLoud - releasedAt) / rate;
        EXPECT_LT (ringsFor, tail) << sound.name << " rings on past the reported tail";
        RecordProperty (sound.name.toStdString(), (juce::String (juce::Decibels::gainToDecibels (peak), 1) + " dBFS, rings "
                                                   + juce::String (ringsFor, 1) + " s of a " + juce::String (tail, 1) + " s tail")
                                                      .toStdString());
    }
}

TEST (PresetSound, ThePresetsNameAndWhetherItChangedTravelWithTheProject)
{
    const auto file = juce::File (qel::test::presetsFolder).getChildFile ("Gamelan/Gong Ageng.sorvekpreset");
    // Saves the state and loads it into a new instance, as closing and opening a project would.
    // The caller owns the returned instance.
    const auto reopened = [] (SorvekProcessor& saved)
    {
        juce::MemoryBlock state;
        saved.getStateInformation (state);
        auto again = std::make_unique<SorvekProcessor>();
        again->setStateInformation (state.getData(), (int) state.getSize());
        return again;
    };

    SorvekProcessor processor;
    EXPECT_EQ (processor.presetStatus().name, ""); // a fresh instance shows its program, as always
    ASSERT_EQ (processor.loadPreset (read (file), file.getFullPathName()), "");
    EXPECT_EQ (processor.currentSound().settings.scaleName, "pelog");
    {
        // The reopened instance is gone at the end of this statement, so the status is kept as a
        // copy.
        const auto status = reopened (processor)->presetStatus();
        EXPECT_EQ (status.name, "Gong Ageng");
        EXPECT_EQ (status.file, file.getFullPathName());
        EXPECT_FALSE (status.modified);
    }

    // Changed: marked, also once reopened, until another preset is chosen.
    auto* decay = processor.apvts.getParameter ("decay");
    const float loaded = decay->getValue();
    decay->setValueNotifyingHost (0.2f);
    EXPECT_TRUE (processor.presetStatus().modified);
    auto again = reopened (processor);
    EXPECT_TRUE (again->presetStatus().modified);
    // The reopened instance stays marked even with decay back at its loaded value, while the
    // original below loses its mark. The mark comes from the project there, not from a fresh
    // comparison.
    again->apvts.getParameter ("decay")->setValueNotifyingHost (loaded);
    EXPECT_TRUE (again->presetStatus().modified);
    decay->setValueNotifyingHost (loaded);
    EXPECT_FALSE (processor.presetStatus().modified);
    // Decay is back where it was, so the tuning alone must be enough to set the mark.
    SoundSettings otherTuning = processor.settings.current();
    otherTuning.scaleName = otherTuning.scaleText = {};
    ASSERT_EQ (processor.settings.apply (otherTuning), "");
    EXPECT_TRUE (processor.presetStatus().modified);

    // A program by its name; changed once a parameter it sets is, not by Space, which it leaves.
    processor.setCurrentProgram (3);
    auto status = processor.presetStatus();
    EXPECT_EQ (status.name, "Hand Drum");
    EXPECT_EQ (status.program, 3);
    EXPECT_FALSE (status.modified);
    processor.apvts.getParameter ("space")->setValueNotifyingHost (0.9f);
    EXPECT_FALSE (processor.presetStatus().modified);
    EXPECT_EQ (reopened (processor)->presetStatus().program, 3);
    // Space moved first without a mark, so the mark here is due to strike.
    processor.apvts.getParameter ("strike")->setValueNotifyingHost (0.1f);
    EXPECT_TRUE (processor.presetStatus().modified);

    // A project from before presets names none, and shows its program as it did.
    SorvekProcessor old;
    // Starts at program 5 and loads a state that names no preset. Program 5 must still be chosen
    // afterwards, not reset by the load.
    old.setCurrentProgram (5);
    juce::MemoryBlock oldState;
    SorvekProcessor fresh;
    fresh.getStateInformation (oldState);
    old.setStateInformation (oldState.getData(), (int) oldState.getSize());
    EXPECT_EQ (old.presetStatus().name, "");
    EXPECT_EQ (old.getCurrentProgram(), 5);
}

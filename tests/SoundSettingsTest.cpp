/*
 * Sends sound settings through the processor's state blob and through their own value tree, and
 * compares the result with the struct expected. The first two tests save from one processor and
 * load into another, the second altering the tree on the way. The last needs no processor: it
 * damages one property of a settings tree at a time and converts it back. All three share one set
 * of distinctive settings, as the value to carry over, to replace or to damage.
 */
#include "plugin/settings/SettingsStateFormat.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>

// The playing settings in the saved state: they travel with it, states from
// before them load with their defaults, and damaged values come back in range.
namespace
{
// These must be values that apply accepts unchanged, because the round trip compares against this
// very struct. They also differ from the results expected for damaged input, such as 32 voices
// against 8, 16 or 64, and mpe on against off.
SoundSettings playedSettings()
{
    SoundSettings settings;
    settings.voices = 32;
    settings.damping = 0.6f;
    settings.velocityCurve = VelocityCurve::fixed;
    settings.fixedVelocity = 90;
    settings.mpe = true;
    settings.bellInTune = true;
    settings.bendRange = 2;
    return settings;
}

std::vector<float> playNotes (ProcessorRig& rig)
{
    // Each note-off repeats the formulas with block - 3 to find its note again. Block 6 starts
    // note 56 on channel 3, and block 9 computes 6 once more and ends that same note.
    return rig.renderChannel (60, 0,
                              [] (int block, juce::MidiBuffer& midi)
                              {
                                  if (block % 6 == 0)
                                      midi.addEvent (juce::MidiMessage::noteOn (2 + block % 5, 50 + block % 13, 0.7f), 3);
                                  if (block % 6 == 3)
                                      midi.addEvent (juce::MidiMessage::noteOff (2 + (block - 3) % 5, 50 + (block - 3) % 13), 9);
                                  if (block == 20)
                                      midi.addEvent (juce::MidiMessage::channelPressureChange (2, 90), 0);
                              });
}

juce::MemoryBlock written (const juce::ValueTree& tree)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream stream (blob, false);
    tree.writeToStream (stream);
    return blob;
}
}

TEST (SoundSettings, ThePlayingSettingsTravelWithTheStateAndPlayTheSameThere)
{
    ProcessorRig source;
    ASSERT_EQ (source.processor.settings.apply (playedSettings()), "");
    // Saved before anything is played, so both processors later start the notes from the same
    // point.
    const auto blob = savedState (source.processor);

    ProcessorRig target;
    loadState (target.processor, blob);
    EXPECT_TRUE (target.processor.settings.current() == playedSettings());
    // Shows that the restored count reached the synthesiser and is not just held in the settings.
    EXPECT_EQ (target.processor.getSynthesiser().voicesInUse(), 32);
    // An exact comparison of the audio, which would also catch a setting that is restored but not
    // put into effect.
    EXPECT_EQ (playNotes (source), playNotes (target));
}

TEST (SoundSettings, AStateFromBeforeThePlayingSettingsLoadsTheirDefaults)
{
    // Such a state holds its tuning in a child of the legacy type.
    ProcessorRig source;
    source.setParameter ("decay", 0.7f);
    auto tree = juce::ValueTree::readFromData (savedState (source.processor).getData(), savedState (source.processor).getSize());
    juce::ValueTree legacy (SettingsStateFormat::legacyTuningType);
    legacy.setProperty (SettingsStateFormat::bendRange, 5, nullptr);
    legacy.setProperty (SettingsStateFormat::referencePitch, 432.0, nullptr);
    tree.appendChild (legacy, nullptr);

    ProcessorRig target;
    // The target starts with other settings, so the load has to write the defaults actively;
    // leaving absent settings untouched would fail.
    target.processor.settings.apply (playedSettings());
    loadState (target.processor, written (tree));
    // A default-constructed struct with only the two values that the legacy child carries.
    SoundSettings expected;
    expected.bendRange = 5;
    expected.referencePitch = 432.0;
    EXPECT_TRUE (target.processor.settings.current() == expected);
    EXPECT_EQ (target.processor.apvts.getRawParameterValue ("decay")->load(),
               source.processor.apvts.getRawParameterValue ("decay")->load());

    // Saved again, it is a state of the current form.
    const auto again =
        juce::ValueTree::readFromData (savedState (target.processor).getData(), savedState (target.processor).getSize());
    EXPECT_TRUE (again.getChildWithName (SettingsStateFormat::treeType).isValid());
    EXPECT_FALSE (again.getChildWithName (SettingsStateFormat::legacyTuningType).isValid());
}

TEST (SoundSettings, DamagedPlayingValuesComeBackInRange)
{
    struct Case
    {
        const char* property;
        juce::var saved;
        std::function<bool (const SoundSettings&)> holds;
    };
    // Numbers outside the range go to the nearer end, such as velocity 500 to 127 and -4 to 1. An
    // in-between voice count moves to an allowed one, 13 to 16. NaN has no nearer end and gives 8
    // voices or damping 0. An unknown curve name gives linear, and the text "yes" does not switch
    // mpe on.
    const Case cases[] = {
        { SettingsStateFormat::voices, 13, [] (const SoundSettings& s) { return s.voices == 16; } },
        { SettingsStateFormat::voices, 1.0e9, [] (const SoundSettings& s) { return s.voices == 64; } },
        { SettingsStateFormat::voices, std::nan (""), [] (const SoundSettings& s) { return s.voices == 8; } },
        { SettingsStateFormat::damping, 5.0, [] (const SoundSettings& s) { return s.damping == 1.0f; } },
        { SettingsStateFormat::damping, -1.0, [] (const SoundSettings& s) { return s.damping == 0.0f; } },
        { SettingsStateFormat::damping, std::nan (""), [] (const SoundSettings& s) { return s.damping == 0.0f; } },
        { SettingsStateFormat::velocityCurve, "loudest",
          [] (const SoundSettings& s) { return s.velocityCurve == VelocityCurve::linear; } },
        { SettingsStateFormat::fixedVelocity, 500, [] (const SoundSettings& s) { return s.fixedVelocity == 127; } },
        { SettingsStateFormat::fixedVelocity, -4, [] (const SoundSettings& s) { return s.fixedVelocity == 1; } },
        { SettingsStateFormat::mpe, "yes", [] (const SoundSettings& s) { return ! s.mpe; } },
    };
    for (const auto& c : cases)
    {
        // Each case starts from an intact tree and damages one property, so a failure points at
        // that property alone.
        auto tree = playedSettings().toValueTree();
        tree.setProperty (c.property, c.saved, nullptr);
        EXPECT_TRUE (c.holds (SoundSettings::fromValueTree (tree))) << c.property << " = " << c.saved.toString();
    }
}

#pragma once

#include "dsp/OutputStage.h"
#include "plugin/presets/PresetSound.h"
#include "plugin/processor/PresetSelection.h"
#include "plugin/processor/SettingsControl.h"
#include "plugin/processor/SorvekSynthesiser.h"
#include "plugin/processor/SorvekVoice.h"
#include "ui/MeterLevels.h"

#include <juce_audio_processors/juce_audio_processors.h>

class SorvekProcessor final : public juce::AudioProcessor
{
public:
    SorvekProcessor();
    ~SorvekProcessor() override = default;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    // A block from a host that also changes its notes one by one (CLAP): each
    // change takes effect where its NoteChangeMarker stands among the MIDI events.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, const NoteChange* changes,
                       int numChanges);

    // The longest ring any setting can produce, down to -90 dBFS: the longest note,
    // then the Space tail falling from the loudest output. Fixed, as hosts read it once.
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The sound playing now: every parameter's plain value, and the settings.
    PresetSound currentSound() const;

    // Plays `sound` as a project restoring it would, shown by its name; `file` is
    // where it came from. Empty, or why nothing changed, in one line.
    juce::String loadPreset (const PresetSound& sound, const juce::String& file);

    // The sound playing now was saved as this preset.
    void presetSaved (const juce::String& name, const juce::File& file);

    // The preset playing was renamed, or its file moved.
    void presetRenamed (const juce::String& name, const juce::File& file);

    PresetSelection::Status presetStatus();

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Read-only view for tests and diagnostics.
    const SorvekSynthesiser& getSynthesiser() const noexcept { return synth; }

    // The notes a host that names them one by one started and that ended. Audio thread.
    HostNotes& hostNotes() noexcept { return synth.hostNotes(); }

    // The members in the order they are built (and, reversed, torn down); the
    // editor uses the public ones.
    juce::AudioProcessorValueTreeState apvts;

    // The tuning and the playing settings: saved with the state, not host parameters.
    SettingsControl settings;

private:
    VoiceParams voiceParams;
    SorvekSynthesiser synth;

public:
    juce::MidiKeyboardState keyboardState;

private:
    qel::OutputStage outputStage;
    std::atomic<float>* spaceParam = nullptr;
    std::atomic<float>* driveParam = nullptr;
    std::atomic<float>* volumeParam = nullptr;

public:
    MeterLevels meterLevels;

private:
    // Written by host threads and the message thread, read by others.
    std::atomic<int> currentProgram { 0 };

    PresetSelection presetSelection;

    void restoreState (juce::ValueTree state);
    std::vector<std::pair<std::size_t, float>> valuesOfProgram (int program) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvekProcessor)
};

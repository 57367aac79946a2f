/*
 * Connects the synthesiser, the output stage, the parameters, the settings and the presets to the
 * host. In a block, the on-screen keyboard's notes join the host's MIDI, the synthesiser renders
 * into the cleared buffer, and the output stage then processes that buffer in place and yields the
 * peak for the meter. `prepareToPlay` must run before the first block, or the output stays silent.
 * Host state and loaded presets both go through `restoreState`, which settles the settings first,
 * then the parameters, then the preset shown.
 */
#include "plugin/processor/PluginProcessor.h"

#include "dsp/KernelDispatch.h"

#include "plugin/editor/PluginEditor.h"
#include "plugin/parameters/Parameters.h"
#include "plugin/parameters/Presets.h"
#include "plugin/presets/PresetState.h"
#include "plugin/settings/SettingsStateFormat.h"
#include "plugin/state/StateReader.h"

#include <cmath>

namespace
{
constexpr float tailFloorDecibels = -90.0f;

// MIDI All Sound Off (controller 120) on any channel, read from the raw bytes.
bool isAllSoundOff (const juce::MidiMessageMetadata& event) noexcept
{
    return event.numBytes == 3 && (event.data[0] & 0xf0) == 0xb0 && event.data[1] == 120;
}
}

SorvekProcessor::SorvekProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", Params::createLayout()),
      presetSelection ([this] (int program) { return valuesOfProgram (program); },
                       [this] (int program) { return getProgramName (program); })
{
    // These pointers stay valid as long as `apvts` lives, so the audio thread can load values
    // without looking parameters up by name.
    voiceParams.material = apvts.getRawParameterValue (Params::ID::material);
    voiceParams.decay = apvts.getRawParameterValue (Params::ID::decay);
    voiceParams.bright = apvts.getRawParameterValue (Params::ID::bright);
    voiceParams.strike = apvts.getRawParameterValue (Params::ID::strike);
    voiceParams.inharm = apvts.getRawParameterValue (Params::ID::inharm);
    driveParam = apvts.getRawParameterValue (Params::ID::drive);
    volumeParam = apvts.getRawParameterValue (Params::ID::volume);
    spaceParam = apvts.getRawParameterValue (Params::ID::space);

    // Voices for the largest count, made here: changing the count allocates nothing.
    synth.addSound (new SorvekSound());
    // The voices get pointers into `settings` and `synth`. `settings` is declared before `synth`,
    // so it is destroyed after the voices that point to it.
    const VoiceSources sources { &settings.live(), &settings.playing(), &synth.channels(), &synth.hostNotes() };
    for (int i = 0; i < SorvekSynthesiser::maxVoices; ++i)
        synth.addVoice (new SorvekVoice (&voiceParams, sources));
    synth.setNoteStealingEnabled (true);
    synth.setTuning (settings.live());
    synth.setPlaying (settings.playing());

    // Built here, off the audio thread, where a host's program change may first reach it.
    Presets::getFactoryPresets();
}

const juce::String SorvekProcessor::getName() const
{
    return "QEL SORVEK";
}

void SorvekProcessor::prepareToPlay (double sampleRate, int)
{
    synth.setCurrentPlaybackSampleRate (sampleRate);

    // The synthesiser only passes a changed rate on; every voice must know it regardless.
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<SorvekVoice*> (synth.getVoice (i)))
            voice->setCurrentPlaybackSampleRate (sampleRate);

    outputStage.prepare (sampleRate, driveParam->load(), volumeParam->load());
    qel::prepareKernels();
}

double SorvekProcessor::getTailLengthSeconds() const
{
    // Takes the top of the volume range and not its current value, so the length does not change
    // as the knob moves.
    const auto maximumVolume = apvts.getParameter (Params::ID::volume)->getNormalisableRange().end;
    return qel::StruckObject::longestRingSeconds() + qel::OutputStage::longestTailSeconds (maximumVolume, tailFloorDecibels);
}

void SorvekProcessor::reset()
{
    // Hosts call this when they stop processing, perhaps from another thread.
    const juce::ScopedLock lock (getCallbackLock());
    synth.allSoundOff();
    outputStage.clear();
}

void SorvekProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    processBlock (buffer, midiMessages, nullptr, 0);
}

void SorvekProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, const NoteChange* changes,
                                    int numChanges)
{
    const juce::ScopedNoDenormals noDenormals;
    const int numChannels = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();

    // Must come before the early return, which relies on it for silence, and before rendering,
    // since JUCE synthesiser voices add to what the buffer holds.
    buffer.clear();

    // Outside the host contract, but a host that forgets to prepare gets silence, not a crash.
    if (! outputStage.isPrepared())
        return;

    // The last argument puts notes played on the on-screen keyboard into `midiMessages`, so this
    // has to precede the rendering that plays them.
    keyboardState.processNextMidiBuffer (midiMessages, 0, numSamples, true);
    // The list belongs to the caller and is lent for this render only; it is taken back right
    // after, so that no later block reads a pointer that may no longer be valid.
    synth.setNoteChanges (changes, numChanges);
    synth.renderNextBlock (buffer, midiMessages, 0, numSamples);
    synth.setNoteChanges (nullptr, 0);
    // Has to wait until the whole block is rendered: before that, a note expected later in the
    // block would be reported as ended although it is about to start.
    synth.hostNotes().endUnclaimed();

    // The voices went silent at each All Sound Off; so do the Space tail and the
    // drive's memory: the stage runs up to it, forgets, and goes on from there.
    const float space = spaceParam->load(), drive = driveParam->load(), volume = volumeParam->load();
    float peak = 0.0f;
    int done = 0;
    for (const auto event : midiMessages)
    {
        if (! isAllSoundOff (event))
            continue;
        // The limits keep the stretches in order and inside the buffer, even for an event placed
        // past its end. In a block of 512 samples with All Sound Off at 200, the stage processes 0
        // to 199, is cleared, and goes on with 200 to 511. A second one at 200 adds a stretch of
        // length 0.
        const int position = juce::jlimit (done, numSamples, event.samplePosition);
        peak = std::max (peak, outputStage.process (buffer, numChannels, done, position - done, space, drive, volume));
        outputStage.clear();
        done = position;
    }
    // The rest of the block, or all of it when no All Sound Off came. The meter gets the highest
    // peak of all stretches.
    peak = std::max (peak, outputStage.process (buffer, numChannels, done, numSamples - done, space, drive, volume));
    meterLevels.peak.store (peak, std::memory_order_relaxed);
}

int SorvekProcessor::getNumPrograms()
{
    return (int) Presets::getFactoryPresets().size();
}

int SorvekProcessor::getCurrentProgram()
{
    return currentProgram.load();
}

void SorvekProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;

    currentProgram.store (index);
    presetSelection.programChosen (index);

    const auto& presets = Presets::getFactoryPresets();
    if ((size_t) index >= presets.size())
        return;

    // Presets hold plain values while the host is told normalised ones, hence the conversion.
    // Parameters that the program does not name keep their values, and an id without a parameter
    // is skipped.
    for (const auto& [id, value] : presets[(size_t) index].values)
        if (auto* parameter = apvts.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

const juce::String SorvekProcessor::getProgramName (int index)
{
    const auto& presets = Presets::getFactoryPresets();
    if (index < 0 || (size_t) index >= presets.size())
        return {};
    return presets[(size_t) index].name;
}

void SorvekProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    if (! state.isValid())
        return;

    // Default settings save nothing: such a state is what builds that know no settings save.
    auto soundSettings = settings.current();
    // The preset's name, file and modified flag go into a copy of the settings, so saving leaves
    // the live settings as they are.
    if (const auto preset = presetStatus(); preset.name.isNotEmpty())
    {
        soundSettings.presetName = preset.name;
        soundSettings.presetFile = preset.file;
        soundSettings.presetModified = preset.modified;
    }
    if (soundSettings != SoundSettings {})
        state.appendChild (soundSettings.toValueTree(), nullptr);

    // With `false`, the stream replaces what `destData` held instead of appending to it.
    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void SorvekProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned length. Data that gives no valid tree changes nothing.
    auto state = StateReader::read (data, (size_t) std::max (0, sizeInBytes));
    if (state.isValid())
        restoreState (std::move (state));
}

// Edits `state` until it holds a finite value for every parameter and no settings, then hands it
// to `apvts`. A `ValueTree` is a shared handle, so the caller's tree is changed as well.
void SorvekProcessor::restoreState (juce::ValueTree state)
{
    // A state without settings was saved with the defaults, or before there were
    // settings; one saved before the playing settings holds only its tuning.
    auto saved = state.getChildWithName (SettingsStateFormat::treeType);
    if (! saved.isValid())
        saved = state.getChildWithName (SettingsStateFormat::legacyTuningType);
    const auto savedSettings = SoundSettings::fromValueTree (saved);
    settings.restore (savedSettings);
    // Settings left in the tree would become part of the state of `apvts`, and the next save would
    // copy them and append the current ones beside them. The inner loop runs until no child of
    // that type is left, so duplicates go too.
    for (const auto* type : { SettingsStateFormat::treeType, SettingsStateFormat::legacyTuningType })
        for (auto child = state.getChildWithName (type); child.isValid(); child = state.getChildWithName (type))
            state.removeChild (child, nullptr);

    // A non-finite value would pass unclamped into the parameter: keep the current one.
    for (auto child : state)
    {
        auto* current = apvts.getRawParameterValue (child.getProperty ("id").toString());
        if (current != nullptr && child.hasProperty ("value")
            && ! std::isfinite (static_cast<float> (child.getProperty ("value"))))
            child.setProperty ("value", current->load(), nullptr);
    }

    // The framework would reset a parameter the blob does not name to its default;
    // a partial state changes only what it names.
    for (auto* parameter : getParameters())
    {
        // A parameter layout holds ranged parameters only, so the cast succeeds; a parameter of
        // another kind, added to the processor directly, would make it throw.
        const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();
        if (! state.getChildWithProperty ("id", id).isValid())
        {
            // The type and the two properties are the form in which `apvts` stores a parameter;
            // under other names the value would not be found.
            juce::ValueTree child ("PARAM");
            child.setProperty ("id", id, nullptr);
            child.setProperty ("value", apvts.getRawParameterValue (id)->load(), nullptr);
            state.appendChild (child, nullptr);
        }
    }

    apvts.replaceState (state);
    // Comes last because `currentSound` reads the settings and parameters that were just put in
    // place.
    presetSelection.restored (savedSettings, currentSound());
}

std::vector<std::pair<std::size_t, float>> SorvekProcessor::valuesOfProgram (int program) const
{
    std::vector<std::pair<std::size_t, float>> values;
    const auto& presets = Presets::getFactoryPresets();
    if (program < 0 || (size_t) program >= presets.size())
        return values;
    for (const auto& [id, value] : presets[(size_t) program].values)
    {
        const auto index = Params::indexOf (id.toStdString());
        // Converting to the normalised value and back applies the parameter's limits and steps, so
        // the result is what the parameter holds after the program is chosen, not the raw number
        // in the preset. Ids that are not known are left out.
        if (auto* parameter = apvts.getParameter (id); index && parameter != nullptr)
            values.emplace_back (*index, parameter->convertFrom0to1 (parameter->convertTo0to1 (value)));
    }
    return values;
}

PresetSound SorvekProcessor::currentSound() const
{
    PresetSound sound;
    // Values are stored in the order of `Params::ranges`, whatever order the host or the state
    // tree uses.
    for (std::size_t i = 0; i < Params::count; ++i)
        sound.values[i] = apvts.getRawParameterValue (Params::ranges[i].id)->load();
    sound.settings = settings.current().withoutPreset();
    return sound;
}

juce::String SorvekProcessor::loadPreset (const PresetSound& sound, const juce::String& file)
{
    // A string here is the reason why the tuning cannot be used. It is checked before anything is
    // restored, so a refused preset leaves the current sound untouched.
    if (const auto keys = sound.settings.keys(); std::holds_alternative<juce::String> (keys))
        return std::get<juce::String> (keys);
    restoreState (PresetState::toState (sound, file));
    return {};
}

void SorvekProcessor::presetSaved (const juce::String& name, const juce::File& file)
{
    // The current sound goes along as what the saved preset contains, while a rename passes only
    // the name and path because it changes no value.
    presetSelection.chosen (name, file.getFullPathName(), currentSound());
}

void SorvekProcessor::presetRenamed (const juce::String& name, const juce::File& file)
{
    presetSelection.renamed (name, file.getFullPathName());
}

PresetSelection::Status SorvekProcessor::presetStatus()
{
    // Gathers the parameters and settings anew at each call, so the status takes in edits made
    // since the last one.
    return presetSelection.status (currentSound());
}

juce::AudioProcessorEditor* SorvekProcessor::createEditor()
{
    return new SorvekEditor (*this);
}

bool SorvekProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto main = layouts.getMainOutputChannelSet();
    // A disabled output is neither mono nor stereo, so it is refused too.
    return main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // JUCE's plugin wrappers call this for each instance and own the processor it returns.
    return new SorvekProcessor();
}

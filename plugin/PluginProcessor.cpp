/*
 * Hosts the synthesiser as an audio plug-in. The constructor collects pointers to the live
 * parameter values and hands those of the strike to the voices, which read them when a note
 * starts. In each block, on-screen keys join the host's MIDI, the voices render, and the output
 * stage works on the result in place and returns the peak for the meter.
 */
#include "plugin/PluginProcessor.h"

#include "plugin/Parameters.h"

SorvekProcessor::SorvekProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", Params::createLayout())
{
    // These point at atomics that apvts owns, so a voice sees a changed value without being told.
    voiceParams.material = apvts.getRawParameterValue (Params::ID::material);
    voiceParams.decay = apvts.getRawParameterValue (Params::ID::decay);
    voiceParams.bright = apvts.getRawParameterValue (Params::ID::bright);
    voiceParams.strike = apvts.getRawParameterValue (Params::ID::strike);
    voiceParams.inharm = apvts.getRawParameterValue (Params::ID::inharm);
    driveParam = apvts.getRawParameterValue (Params::ID::drive);
    volumeParam = apvts.getRawParameterValue (Params::ID::volume);
    spaceParam = apvts.getRawParameterValue (Params::ID::space);

    // A synthesiser starts a voice only for a sound it holds; this one accepts each note and
    // channel. The synthesiser owns the sound and the voices.
    synth.addSound (new SorvekSound());
    for (int i = 0; i < SorvekSynthesiser::maxVoices; ++i)
        synth.addVoice (new SorvekVoice (&voiceParams));
    synth.setNoteStealingEnabled (true);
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

    outputStage.prepare (sampleRate);
}

void SorvekProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const juce::ScopedNoDenormals noDenormals;
    const int numChannels = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();

    // Clear before the early return, so that an unprepared block does not pass on what the host
    // left in the buffer.
    buffer.clear();

    // Outside the host contract, but a host that forgets to prepare gets silence, not a crash.
    if (! outputStage.isPrepared())
        return;

    // Adds the on-screen keyboard's notes to midiMessages, so it has to run before the synthesiser
    // reads them.
    keyboardState.processNextMidiBuffer (midiMessages, 0, numSamples, true);
    synth.renderNextBlock (buffer, midiMessages, 0, numSamples);

    const float peak = outputStage.process (buffer, numChannels, numSamples,
                                            spaceParam->load(), driveParam->load(), volumeParam->load());
    // Relaxed order is enough: the peak stands alone and announces no other data.
    meterLevels.peak.store (peak, std::memory_order_relaxed);
}

juce::AudioProcessorEditor* SorvekProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool SorvekProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // SorvekVoice writes two channels at most, so wider layouts are refused, and so is a disabled
    // output.
    const auto main = layouts.getMainOutputChannelSet();
    return main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SorvekProcessor();
}

/*
 * Stands in for a host: the constructor prepares a processor, setParameter moves one of its
 * parameters and processBlock passes it one block of audio and MIDI. renderChannel repeats that
 * and joins one channel of the results. The processor lives as long as the rig, so notes and
 * parameter values carry over from call to call.
 */
#pragma once

#include "plugin/processor/PluginProcessor.h"

#include <functional>
#include <vector>

// A prepared processor fed block by block, the way a host drives it.
struct ProcessorRig
{
    SorvekProcessor processor;
    double sampleRate;
    int blockSize;

    explicit ProcessorRig (double rate = 48000.0, int block = 512)
        : sampleRate (rate),
          blockSize (block)
    {
        // No input and two outputs, set before prepareToPlay so that the processor is prepared for
        // that layout.
        processor.setPlayConfigDetails (0, 2, rate, block);
        processor.prepareToPlay (rate, block);
    }

    void setParameter (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // Hosts set parameters from 0 to 1, so the plain value is converted first. The id must
        // exist, as the pointer is used unchecked.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    juce::AudioBuffer<float> processBlock (juce::MidiBuffer midi = {}, int channels = 2)
    {
        // JUCE leaves a new buffer's samples undefined, so the processor has to write them.
        juce::AudioBuffer<float> buffer (channels, blockSize);
        processor.processBlock (buffer, midi);
        return buffer;
    }

    // Renders `numBlocks` blocks; `eventsForBlock` fills each block's MIDI.
    std::vector<float> renderChannel (int numBlocks, int channel,
                                      const std::function<void (int, juce::MidiBuffer&)>& eventsForBlock = {})
    {
        std::vector<float> out;
        for (int b = 0; b < numBlocks; ++b)
        {
            juce::MidiBuffer midi;
            if (eventsForBlock)
                eventsForBlock (b, midi);
            const auto block = processBlock (midi);
            out.insert (out.end(), block.getReadPointer (channel), block.getReadPointer (channel) + blockSize);
        }
        return out;
    }

    int activeVoices() const
    {
        int active = 0;
        for (int i = 0; i < processor.getSynthesiser().getNumVoices(); ++i)
            active += processor.getSynthesiser().getVoice (i)->isVoiceActive() ? 1 : 0;
        return active;
    }
};

// The state a host saves of the processor, and restoring one, as a host does.
inline juce::MemoryBlock savedState (SorvekProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void loadState (SorvekProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

/*
 * Prepares a hosted plug-in and renders a score through it offline, block by block. preparePlugin
 * has to succeed first with the same settings, because it fixes the layout, rate and block size
 * that renderScore relies on. Each pass applies the program changes that are due, gathers the
 * block's MIDI, runs the plug-in and hands the audio to the sink, which can end the render. Times
 * in seconds become sample positions through one rounding function, so events, changes and block
 * edges share one clock.
 */
#include "RenderSession.h"

#include "PluginControls.h"

#include <cmath>

namespace qel::render
{
namespace
{
// Plug-ins that report an endless tail still stop here.
constexpr double longestTailSeconds = 3600.0;

juce::int64 toSample (double seconds, double sampleRate)
{
    return (juce::int64) std::llround (seconds * sampleRate);
}
}

juce::String preparePlugin (juce::AudioPluginInstance& plugin, const SessionSettings& settings)
{
    auto layout = plugin.getBusesLayout();
    if (layout.outputBuses.isEmpty())
        return "the plug-in has no audio output";

    const auto wanted = juce::AudioChannelSet::canonicalChannelSet (settings.channels);
    // Channel counts without a named layout fall back to plain discrete channels. Any further
    // buses keep the layout the plug-in reported.
    layout.outputBuses.getReference (0) =
        wanted.isDisabled() ? juce::AudioChannelSet::discreteChannels (settings.channels) : wanted;
    if (! plugin.setBusesLayout (layout))
        return "the plug-in refuses " + juce::String (settings.channels) + " output channel"
               + (settings.channels == 1 ? "" : "s");

    plugin.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    plugin.prepareToPlay (settings.sampleRate, settings.blockSize);
    return {};
}

SessionResult renderScore (juce::AudioPluginInstance& plugin, const Score& score,
                           const std::vector<ProgramChange>& programChanges, const SessionSettings& settings,
                           const BlockSink& sink, const ProgressCallback& progress)
{
    SessionResult result;
    const double rate = settings.sampleRate;
    // processBlock reads its input from and writes its output to the same buffer, so it must fit
    // whichever side has more channels.
    const int bufferChannels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (std::max (bufferChannels, 1), settings.blockSize);
    juce::MidiBuffer midi;

    const auto lastEvent = toSample (score.lengthSeconds, rate);
    const double tail = juce::jlimit (0.0, longestTailSeconds, plugin.getTailLengthSeconds());
    const auto end = settings.seconds ? toSample (*settings.seconds, rate) : lastEvent + toSample (tail, rate);
    const auto& events = score.events;
    int nextEvent = 0;
    size_t nextChange = 0;

    for (juce::int64 position = 0; position < end;)
    {
        const int length = (int) std::min<juce::int64> (settings.blockSize, end - position);
        const auto blockEnd = position + length;

        // A change applies at the start of the block that contains it, so up to a block early. The
        // list must be in time order, since the loop stops at the first entry that is not yet due.
        for (; nextChange < programChanges.size() && toSample (programChanges[nextChange].seconds, rate) < blockEnd; ++nextChange)
            changeProgram (plugin, programChanges[nextChange].program);

        midi.clear();
        for (; nextEvent < events.getNumEvents(); ++nextEvent)
        {
            const auto& message = events.getEventPointer (nextEvent)->message;
            const auto at = toSample (message.getTimeStamp(), rate);
            if (at >= blockEnd)
                break;
            midi.addEvent (message, (int) std::max<juce::int64> (0, at - position));
        }

        // The last block may be short: 1000 frames at a block size of 512 render as 512 and then
        // 488. Shrinking this way keeps the allocation.
        buffer.setSize (buffer.getNumChannels(), length, false, false, true);
        buffer.clear();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        plugin.processBlock (buffer, midi);
        result.processSeconds += (juce::Time::getMillisecondCounterHiRes() - started) * 0.001;

        const float blockPeak = buffer.getMagnitude (0, length);
        result.peak = std::max (result.peak, blockPeak);
        result.frames += length;
        position = blockEnd;

        if (! sink (buffer, length))
            return result;

        if (progress)
            progress ((double) position / (double) end);

        // Quiet blocks before or between notes must not end the render, so silence counts only
        // after the last event has been passed. A fixed duration ignores silence altogether.
        const bool scoreDone = nextEvent >= events.getNumEvents() && position > lastEvent;
        if (! settings.seconds && scoreDone && blockPeak < silencePeak)
            break;
    }

    plugin.releaseResources();
    return result;
}
}

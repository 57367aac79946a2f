// On demand: an hour (by default) of dense random MIDI with random automation and
// program changes through the built bundle, as a long DAW session would play it.
// Fails unless every sample is finite and within the drive stage's bounds, and
// the last minute costs no more than 10 % over the first.
#include "BuildTree.h"
#include "RenderSession.h"
#include "host/PluginHost.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>
#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// The drive stage's output never exceeds (1 + tanh 0.3) / tanh 1, and the volume adds at most +6 dB.
const float peakBound = (1.0f + std::tanh (0.3f)) / std::tanh (1.0f) * juce::Decibels::decibelsToGain (6.0f);
}

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray arguments (argv + 1, argc - 1);
    // The verdict compares the last minute with the first, so at least two are needed. A missing
    // or non-numeric value after "--minutes" reads as 0 and is raised to 2.
    const int minutes =
        juce::jmax (2, arguments.contains ("--minutes") ? arguments[arguments.indexOf ("--minutes") + 1].getIntValue() : 60);
    const auto bundle = juce::File (arguments.contains ("--plugin") ? arguments[arguments.indexOf ("--plugin") + 1]
                                                                    : juce::String (qel::render::builtBundle));

    auto loaded = qel::host::loadVst3Instrument (bundle, rate, block);
    if (loaded.instance == nullptr)
    {
        std::cerr << "sorvek-soak: " << loaded.error << std::endl;
        return 1;
    }
    auto& plugin = *loaded.instance;
    if (const auto error = qel::render::preparePlugin (plugin, { rate, block, 2, std::nullopt }); error.isNotEmpty())
    {
        std::cerr << "sorvek-soak: " << error << std::endl;
        return 1;
    }

    std::vector<juce::AudioProcessorParameter*> automated;
    for (const auto* id : { "material", "decay", "bright", "strike", "inharm", "space", "drive", "volume" })
        automated.push_back (qel::host::findParameter (plugin, id));

    // The fixed seed makes repeated runs of one build send the same events, so a failure can be
    // reproduced.
    std::mt19937 random (2026);
    juce::AudioBuffer<float> buffer (2, block);
    // 60 * 48000 / 512 is exactly 5625 blocks, so a counted minute is a full minute of audio.
    const int blocksPerMinute = (int) (60.0 * rate / block);
    std::vector<double> minuteCost;
    float peak = 0.0f;
    long badSamples = 0;

    for (int minute = 0; minute < minutes; ++minute)
    {
        double cost = 0.0;
        for (int b = 0; b < blocksPerMinute; ++b)
        {
            juce::MidiBuffer midi;
            // Each block gets zero, one or two note-ons on keys 24 to 107, at velocities 0.10 to
            // 0.99 and any sample offset within the block. No note-off is sent.
            for (int n = (int) (random() % 3); n > 0; --n) // about 140 notes a second
                midi.addEvent (juce::MidiMessage::noteOn (1, 24 + (int) (random() % 84), 0.1f + (float) (random() % 90) / 100.0f),
                               (int) (random() % block));
            // One block in four, on average, moves one parameter to a normalised value from 0 to 1
            // in steps of 0.001.
            if (random() % 4 == 0)
                automated[random() % automated.size()]->setValueNotifyingHost ((float) (random() % 1001) / 1000.0f);
            // With 5625 blocks a minute, this changes the program about 2.8 times a minute.
            if (random() % 2000 == 0)
                plugin.setCurrentProgram ((int) (random() % 8));

            buffer.clear();
            // The clock runs only around processBlock, which keeps the making of events and the
            // scan of samples out of the cost.
            const auto start = juce::Time::getMillisecondCounterHiRes();
            plugin.processBlock (buffer, midi);
            cost += juce::Time::getMillisecondCounterHiRes() - start;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                {
                    const float x = buffer.getSample (c, i);
                    // The bound works out at about 3.38. A NaN or an infinity fails the first test
                    // and counts as one bad sample.
                    badSamples += std::isfinite (x) && std::abs (x) <= peakBound ? 0 : 1;
                    // A sample that is not finite leaves the peak as it was, so the printed peak
                    // stays a usable number.
                    peak = std::max (peak, std::isfinite (x) ? std::abs (x) : peak);
                }
        }
        minuteCost.push_back (cost);
        std::cout << "minute " << (minute + 1) << ": " << juce::String (cost, 1) << " ms of processing ("
                  << juce::String (60000.0 / cost, 1) << "x real time)" << std::endl;
    }
    plugin.releaseResources();

    // For example, 900 ms in the first minute and 945 ms in the last give 1.05, which passes the
    // limit of 1.10 below.
    const double ratio = minuteCost.back() / minuteCost.front();
    std::cout << "peak " << peak << " (bound " << peakBound << "), samples out of bounds or not finite: " << badSamples
              << ", last minute / first minute: " << juce::String (ratio, 3) << std::endl;
    return badSamples == 0 && ratio <= 1.10 ? 0 : 1;
}

// processBlock cost at 48 kHz: real-time factor (seconds of audio per CPU
// second) and nanoseconds per sounding mode and sample.
#include "plugin/processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

struct Scene
{
    int blockSize;
    int voices; // notes held sounding
    int material;
    float space, drive;
    bool vibrato = false; // the pitch wheel swung six times a second, a semitone either way
    int voiceSetting = 8; // how many voices the settings ask for
    bool mpe = false;     // notes on the fifteen member channels, each wheel and pressure moving
};

void setPlain (SorvekProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void processScene (benchmark::State& state, const Scene& scene)
{
    SorvekProcessor processor;
    setPlain (processor, "material", (float) scene.material);
    setPlain (processor, "decay", 1.0f);
    setPlain (processor, "inharm", 0.0f);
    setPlain (processor, "space", scene.space);
    setPlain (processor, "drive", scene.drive);
    auto settings = processor.settings.current();
    settings.bendRange = scene.vibrato ? 1 : 0;
    settings.voices = scene.voiceSetting;
    settings.mpe = scene.mpe;
    processor.settings.apply (settings);
    processor.setPlayConfigDetails (0, 2, rate, scene.blockSize);
    processor.prepareToPlay (rate, scene.blockSize);

    juce::AudioBuffer<float> buffer (2, scene.blockSize);
    const auto notesFor = [&scene]
    {
        juce::MidiBuffer midi;
        for (int v = 0; v < scene.voices; ++v)
            midi.addEvent (juce::MidiMessage::noteOn (scene.mpe ? 2 + v % 15 : 1, 36 + v, 1.0f), 0);
        return midi;
    };

    // Low notes of the Glass row keep all eight modes of every voice below the
    // enable limit; silencing and restriking every second keeps exactly the
    // chosen voices sounding, all modes loud.
    const auto restrikeEvery = (juce::int64) (rate / scene.blockSize);
    const auto& synth = processor.getSynthesiser();
    juce::int64 blocks = 0;
    for (auto _ : state)
    {
        juce::MidiBuffer midi;
        if (blocks++ % restrikeEvery == 0)
        {
            for (int v = 0; v < synth.getNumVoices(); ++v)
                synth.getVoice (v)->stopNote (0.0f, false);
            midi = notesFor();
        }
        const double seconds = (double) blocks * scene.blockSize / rate;
        const auto swing = [seconds] (int channel)
        { return std::sin (2.0 * 3.14159265358979 * (6.0 * seconds + channel / 15.0)); };
        if (scene.vibrato)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + (int) (8191.0 * swing (0))), 0);
        // Under MPE each member's wheel swings a sixth of a semitone, and its pressure damps a little.
        for (int channel = 2; scene.mpe && channel <= 16; ++channel)
        {
            midi.addEvent (juce::MidiMessage::pitchWheel (channel, 8192 + (int) (28.0 * swing (channel))), 0);
            midi.addEvent (juce::MidiMessage::channelPressureChange (channel, 10 + (int) (10.0 * swing (channel))), 0);
        }
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double samples = (double) blocks * scene.blockSize;
    state.counters["rt_factor"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
    if (scene.voices > 0)
        state.counters["ns_per_mode_sample"] =
            benchmark::Counter (samples * scene.voices * 8 * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void idleWithSpaceOpen (benchmark::State& s)
{
    processScene (s, { 512, 0, 0, 0.35f, 0.1f });
}
void oneVoice (benchmark::State& s)
{
    processScene (s, { 512, 1, 2, 0.0f, 0.0f });
}
void eightVoicesAllModes (benchmark::State& s)
{
    processScene (s, { 512, 8, 2, 0.0f, 0.0f });
}
void eightVoicesSpaceAndDrive (benchmark::State& s)
{
    processScene (s, { 512, 8, 2, 0.5f, 0.5f });
}
void eightVoicesBending (benchmark::State& s)
{
    processScene (s, { 512, 8, 2, 0.5f, 0.5f, true });
}
void eightVoicesLongBlocks (benchmark::State& s)
{
    processScene (s, { 4096, 8, 2, 0.5f, 0.5f });
}
// The Membrane row keeps every mode of notes up to 99 below the enable limit:
// eight and sixty-four voices of it give the cost per voice at both counts.
void eightMembraneVoicesSpaceAndDrive (benchmark::State& s)
{
    processScene (s, { 512, 8, 3, 0.5f, 0.5f });
}
void sixtyFourVoicesSpaceAndDrive (benchmark::State& s)
{
    processScene (s, { 512, 64, 3, 0.5f, 0.5f, false, 64 });
}
void sixtyFourVoicesMpeMoving (benchmark::State& s)
{
    processScene (s, { 512, 64, 3, 0.5f, 0.5f, false, 64, true });
}
}

// A loud chord, then a minute of its tail dying into silence: the cost of each
// second of tail must not grow as the levels approach the denormal range.
void tailOverOneMinute (benchmark::State& state)
{
    for (auto _ : state)
    {
        SorvekProcessor processor;
        setPlain (processor, "decay", 1.0f);
        setPlain (processor, "space", 1.0f);
        setPlain (processor, "drive", 0.5f);
        processor.setPlayConfigDetails (0, 2, rate, 512);
        processor.prepareToPlay (rate, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer chord;
        for (int v = 0; v < 8; ++v)
            chord.addEvent (juce::MidiMessage::noteOn (1, 36 + 5 * v, 1.0f), 0);

        const int blocksPerSecond = (int) (rate / 512);
        std::vector<double> secondCost;
        for (int second = 0; second < 60; ++second)
        {
            const auto start = std::chrono::steady_clock::now();
            for (int b = 0; b < blocksPerSecond; ++b)
            {
                auto midi = second == 0 && b == 0 ? chord : juce::MidiBuffer();
                processor.processBlock (buffer, midi);
            }
            secondCost.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
        }

        // After the first half minute the voices have ended; what is left is the reverb's tail.
        const auto worstTail = *std::max_element (secondCost.begin() + 31, secondCost.end());
        state.counters["second_31_us"] = secondCost[31];
        state.counters["worst_later_second_us"] = worstTail;
        state.counters["last_second_us"] = secondCost.back();
    }
}

BENCHMARK (idleWithSpaceOpen)->Unit (benchmark::kMicrosecond);
BENCHMARK (oneVoice)->Unit (benchmark::kMicrosecond);
BENCHMARK (eightVoicesAllModes)->Unit (benchmark::kMicrosecond);
BENCHMARK (eightVoicesSpaceAndDrive)->Unit (benchmark::kMicrosecond);
BENCHMARK (eightVoicesBending)->Unit (benchmark::kMicrosecond);
BENCHMARK (eightVoicesLongBlocks)->Unit (benchmark::kMicrosecond);
BENCHMARK (eightMembraneVoicesSpaceAndDrive)->Unit (benchmark::kMicrosecond);
BENCHMARK (sixtyFourVoicesSpaceAndDrive)->Unit (benchmark::kMicrosecond);
BENCHMARK (sixtyFourVoicesMpeMoving)->Unit (benchmark::kMicrosecond);
BENCHMARK (tailOverOneMinute)->Unit (benchmark::kMillisecond)->Iterations (1);

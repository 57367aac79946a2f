// The worst case a musician meets: 64-frame blocks at 48 kHz, paced like a
// sound card's callbacks on a real-time thread, with dense notes and steals,
// program changes, automation, state restores from another thread and the
// editor open on the message thread. Reports each block's processBlock time
// as a fraction of the 1.33 ms period (median, 99.9th percentile, maximum),
// and the slowest blocks with what happened in them. A second run times a
// fixed piece of arithmetic under the same pacing: the machine's own noise.
#include "plugin/processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 64;
constexpr double periodMicros = 1.0e6 * blockSize / rate;
constexpr double warmUpSeconds = 2.0;

enum BlockEvent : unsigned
{
    noteStarted = 1u << 0,
    programChanged = 1u << 1,
    afterRestore = 1u << 2, // a state restore finished since the previous block
};

struct BlockRecord
{
    float micros = 0.0f;
    float cpuMicros = 0.0f; // the part of it the thread ran
    unsigned events = 0;
    long pageFaults = 0;  // minor and major, on the audio thread, inside processBlock
    long preemptions = 0; // involuntary context switches inside processBlock
};

struct ThreadUsage
{
    long faults, preemptions;
};

double threadCpuMicros() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1.0e6 + (double) now.tv_nsec * 1.0e-3;
}

ThreadUsage threadUsage() noexcept
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return { usage.ru_minflt + usage.ru_majflt, usage.ru_nivcsw };
}

// A host's audio thread runs at real-time priority; without the right to it the
// figures include ordinary scheduling, and the report says so.
bool raiseToRealTimePriority() noexcept
{
    sched_param parameters {};
    parameters.sched_priority = 70;
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;
}

// A host's audio thread has run for a while before it reaches the plug-in, so
// the stack it lends is already in memory; a new thread's is not.
[[gnu::noinline]] void touchStack() noexcept
{
    volatile char stack[256 * 1024];
    for (size_t i = 0; i < sizeof (stack); i += 4096)
        stack[i] = 0;
}

// Wakes once a period on a fixed schedule, as a sound card's callbacks come.
class PeriodClock
{
public:
    void wait()
    {
        next += std::chrono::nanoseconds ((long long) (periodMicros * 1000.0));
        std::this_thread::sleep_until (next);
    }

private:
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
};

// The value a fraction q of the way up a list sorted in ascending order.
float atFraction (const std::vector<float>& sorted, double q)
{
    return sorted[(size_t) (q * (double) (sorted.size() - 1))];
}

juce::String describe (const BlockRecord& block)
{
    juce::StringArray causes;
    if ((block.events & programChanged) != 0)
        causes.add ("program change");
    if ((block.events & afterRestore) != 0)
        causes.add ("first block after a restore");
    if ((block.events & noteStarted) != 0)
        causes.add ("note-on");
    if (block.pageFaults > 0)
        causes.add (juce::String (block.pageFaults) + " page fault(s)");
    if (block.preemptions > 0)
        causes.add ("preempted " + juce::String (block.preemptions) + "x");
    // Time the thread did not run: taken by the kernel or, in a virtual machine, by the hypervisor.
    if (const auto away = block.micros - block.cpuMicros; away > 10.0f)
        causes.add ("not running for " + juce::String (away, 1) + " us");
    return causes.isEmpty() ? juce::String ("nothing marked") : causes.joinIntoString (", ");
}

void dawSession (benchmark::State& state)
{
    const double seconds = (double) state.range (0);
    const int voices = (int) state.range (1);
    const int numBlocks = (int) (seconds * rate / blockSize);
    const int blocksPerSecond = (int) (rate / blockSize);

    SorvekProcessor processor;
    processor.setPlayConfigDetails (0, 2, rate, blockSize);
    auto settings = processor.settings.current();
    settings.voices = voices;
    processor.settings.apply (settings);
    // Held notes are released after twice the voice count more: voices are stolen all the time.
    const int holdLimit = std::min (2 * voices, 128);

    // Projects to restore: the state of every program.
    std::vector<juce::MemoryBlock> savedStates;
    for (int program = 0; program < processor.getNumPrograms(); ++program)
    {
        processor.setCurrentProgram (program);
        savedStates.emplace_back();
        processor.getStateInformation (savedStates.back());
    }
    processor.setCurrentProgram (0);
    processor.prepareToPlay (rate, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);

    std::vector<BlockRecord> records ((size_t) numBlocks);
    std::atomic<int> restoresDone { 0 };
    std::atomic<bool> audioFinished { false };
    bool realTime = false;

    for (auto _ : state)
    {
        std::thread restorer (
            [&]
            {
                std::mt19937 random (7);
                while (! audioFinished.load())
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (300 + (int) (random() % 400)));
                    const auto& saved = savedStates[random() % savedStates.size()];
                    processor.setStateInformation (saved.getData(), (int) saved.getSize());
                    ++restoresDone;
                }
            });

        std::thread audio (
            [&]
            {
                realTime = raiseToRealTimePriority();
                touchStack();
                std::mt19937 random (1);
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                midi.ensureSize (4096);
                // A host's buffers have long been in use; fresh ones would fault inside the first block.
                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    std::fill_n (buffer.getWritePointer (channel), blockSize, 0.0f);
                const std::vector<juce::uint8> filler (4000, 0x40);
                midi.addEvent (filler.data(), (int) filler.size(), 0);
                midi.clear();
                auto& parameters = processor.getParameters();
                int nextNote = 0, restoresSeen = 0;
                int heldNotes[128] {};
                int held = 0;

                PeriodClock clock;
                for (int b = 0; b < numBlocks; ++b)
                {
                    clock.wait();

                    auto& record = records[(size_t) b];
                    midi.clear();
                    if (b >= nextNote)
                    {
                        // Notes every 3 to 12 blocks (about 100 a second), released
                        // after up to twice the voice count more.
                        const int note = 24 + (int) (random() % 72);
                        midi.addEvent (
                            juce::MidiMessage::noteOn (1 + (int) (random() % 2), note, (juce::uint8) (20 + random() % 108)),
                            (int) (random() % blockSize));
                        if (held == holdLimit)
                            midi.addEvent (juce::MidiMessage::noteOff (1, heldNotes[--held]), blockSize - 1);
                        heldNotes[held++] = note;
                        nextNote = b + 3 + (int) (random() % 10);
                        record.events |= noteStarted;
                    }
                    if (b % (2 * blocksPerSecond) == blocksPerSecond)
                    {
                        processor.setCurrentProgram ((int) (random() % (unsigned) processor.getNumPrograms()));
                        record.events |= programChanged;
                    }

                    // Automation: one parameter moves every block, as a host's lane would.
                    auto* moved = parameters[(int) (random() % (unsigned) parameters.size())];
                    moved->setValueNotifyingHost (
                        std::clamp (moved->getValue() + ((float) (random() % 201) - 100.0f) * 0.001f, 0.0f, 1.0f));

                    if (const int done = restoresDone.load(); done != restoresSeen)
                    {
                        restoresSeen = done;
                        record.events |= afterRestore;
                    }

                    const auto before = threadUsage();
                    const auto cpuStart = threadCpuMicros();
                    const auto start = std::chrono::steady_clock::now();
                    processor.processBlock (buffer, midi);
                    const auto end = std::chrono::steady_clock::now();
                    const auto cpuEnd = threadCpuMicros();
                    const auto after = threadUsage();

                    record.micros = std::chrono::duration<float, std::micro> (end - start).count();
                    record.cpuMicros = (float) (cpuEnd - cpuStart);
                    record.pageFaults = after.faults - before.faults;
                    record.preemptions = after.preemptions - before.preemptions;
                }
                audioFinished = true;
                juce::MessageManager::getInstance()->stopDispatchLoop();
            });

        // The message thread paints the editor and runs its timer meanwhile.
        juce::MessageManager::getInstance()->runDispatchLoop();
        audio.join();
        restorer.join();
    }

    editor.reset();

    const auto firstMeasured = records.begin() + (long) (warmUpSeconds * blocksPerSecond);
    std::vector<BlockRecord> measured (firstMeasured, records.end());
    std::sort (measured.begin(), measured.end(), [] (const auto& a, const auto& b) { return a.micros < b.micros; });
    std::vector<float> times;
    for (const auto& block : measured)
        times.push_back (block.micros);

    // Faults count from the first block after prepareToPlay, warm-up included.
    long faults = 0, preempted = 0;
    for (const auto& block : records)
        faults += block.pageFaults;
    for (const auto& block : measured)
        preempted += block.preemptions > 0 ? 1 : 0;

    state.counters["median_of_period"] = atFraction (times, 0.5) / periodMicros;
    state.counters["p999_of_period"] = atFraction (times, 0.999) / periodMicros;
    state.counters["max_of_period"] = measured.back().micros / periodMicros;
    state.counters["median_us"] = atFraction (times, 0.5);
    state.counters["p999_us"] = atFraction (times, 0.999);
    state.counters["max_us"] = times.back();
    state.counters["first_block_us"] = records.front().micros;
    state.counters["page_faults"] = (double) faults;
    state.counters["blocks_preempted"] = (double) preempted;
    state.counters["restores"] = restoresDone.load();

    for (size_t b = 0, shown = 0; b < records.size() && shown < 10; ++b)
        if (records[b].pageFaults > 0)
        {
            std::printf ("block %d: %ld page fault(s), %.1f us\n", (int) b, records[b].pageFaults, (double) records[b].micros);
            ++shown;
        }
    std::printf ("%d blocks of %d frames measured after %.0f s of warm-up%s\n", (int) measured.size(), blockSize, warmUpSeconds,
                 realTime ? ", audio thread at real-time priority" : ", audio thread NOT at real-time priority");
    // By what happened in them: note-on blocks, program changes, first blocks after a restore, the rest.
    const std::pair<const char*, unsigned> kinds[] = {
        { "note-on", noteStarted }, { "program change", programChanged }, { "after a restore", afterRestore }, { "no event", 0u }
    };
    for (const auto& [name, kind] : kinds)
    {
        std::vector<float> ofKind;
        for (const auto& block : measured)
            if (kind == 0 ? block.events == 0 : (block.events & kind) != 0)
                ofKind.push_back (block.micros);
        if (ofKind.empty())
            continue;
        std::printf ("  %-16s %5zu blocks: median %5.1f us, 99th %5.1f, 99.9th %5.1f, max %6.1f\n", name, ofKind.size(),
                     (double) atFraction (ofKind, 0.5), (double) atFraction (ofKind, 0.99), (double) atFraction (ofKind, 0.999),
                     (double) ofKind.back());
    }
    std::printf ("slowest blocks:\n");
    for (auto block = measured.rbegin(); block != measured.rbegin() + 8; ++block)
        std::printf ("  %8.1f us (%5.1f %% of the period): %s\n", (double) block->micros, 100.0 * block->micros / periodMicros,
                     describe (*block).toRawUTF8());
}

// The machine's own noise: the same pacing and priority with a fixed piece of
// arithmetic in place of processBlock. Whatever maximum this shows, the
// session's slowest blocks cannot be blamed on the plug-in below it.
void machineNoise (benchmark::State& state)
{
    const int numBlocks = (int) ((double) state.range (0) * rate / blockSize);
    std::vector<float> micros ((size_t) numBlocks);
    bool realTime = false;

    for (auto _ : state)
    {
        std::thread audio (
            [&]
            {
                realTime = raiseToRealTimePriority();
                touchStack();
                volatile double seed = 1.0, sink = 0.0;
                PeriodClock clock;
                for (auto& block : micros)
                {
                    clock.wait();

                    const auto start = std::chrono::steady_clock::now();
                    double x = seed;
                    for (int i = 0; i < 4000; ++i) // a dependent chain of several microseconds
                        x = x * 0.999999 + 1.0e-6;
                    sink = x;
                    block = std::chrono::duration<float, std::micro> (std::chrono::steady_clock::now() - start).count();
                }
                (void) sink;
            });
        audio.join();
    }

    std::sort (micros.begin(), micros.end());
    state.counters["median_us"] = atFraction (micros, 0.5);
    state.counters["p999_us"] = atFraction (micros, 0.999);
    state.counters["max_us"] = micros.back();
    state.counters["over_100us"] = (double) (micros.end() - std::upper_bound (micros.begin(), micros.end(), 100.0f));
    if (! realTime)
        std::printf ("machineNoise: audio thread NOT at real-time priority\n");
}
}

// Seconds, and voices: the default eight, and the largest count.
BENCHMARK (dawSession)->Args ({ 30, 8 })->Args ({ 30, 64 })->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (machineNoise)->Arg (30)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

/*
 * Runs one processor from four threads for a set time, then checks that the sound stayed finite.
 * Three workers loop on a shared atomic flag, while the test's own thread acts as the message
 * thread and decides when the run ends. The audio worker only counts what it sees; the
 * expectations are checked after the workers have been joined.
 */
#include "support/MessagePump.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
// Seconds to run; QEL_STRESS_SECONDS stretches it for sanitizer runs.
double stressSeconds()
{
    // Text that is not a number reads as 0 and is raised to half a second, so the run is never
    // empty.
    return juce::jmax (0.5, juce::SystemStats::getEnvironmentVariable ("QEL_STRESS_SECONDS", "2").getDoubleValue());
}
}

// Everything a host and a musician do at once: the audio thread plays random
// notes while host threads automate every parameter, change programs (valid or
// not) and save and restore state, and the message thread opens, uses and
// closes the editor.
TEST (Stress, AudioHostAndEditorThreadsTogether)
{
    ProcessorRig rig (48000.0, 256);
    auto& processor = rig.processor;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 1000.0 * stressSeconds();
    std::atomic<bool> running { true };
    std::atomic<long> badSamples { 0 }, blocks { 0 };

    std::thread audio (
        [&]
        {
            // Each thread has its own generator, because std::mt19937 may not be shared without a
            // lock. Fixed seeds repeat the values, not the interleaving.
            std::mt19937 random (1);
            juce::AudioBuffer<float> buffer (2, 256);
            while (running)
            {
                juce::MidiBuffer midi;
                if (random() % 3 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 30 + (int) (random() % 70), 0.9f), (int) (random() % 256));
                processor.processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        badSamples += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;
                ++blocks;
            }
        });

    std::thread automation (
        [&]
        {
            std::mt19937 random (2);
            while (running)
            {
                auto* parameter = processor.getParameters()[(int) (random() % 8)];
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost ((float) (random() % 1001) / 1000.0f);
                parameter->endChangeGesture();
            }
        });

    std::thread programsAndState (
        [&]
        {
            std::mt19937 random (3);
            while (running)
            {
                // Programs -2 to 9: the subtraction comes after the cast to int, so it can go
                // below zero.
                processor.setCurrentProgram ((int) (random() % 12) - 2);
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                // About one round in four damages a byte; the others give back what was just
                // saved.
                if (random() % 4 == 0)
                    state[random() % state.getSize()] = (char) random();
                processor.setStateInformation (state.getData(), (int) state.getSize());
                juce::ignoreUnused (processor.getProgramName ((int) (random() % 10)));
            }
        });

    std::mt19937 random (4);
    int editors = 0;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ++editors;
        pumpMessages (20);
        if (auto* presets = dynamic_cast<juce::ComboBox*> (editor->getChildComponent (8)))
            presets->setSelectedId (1 + (int) (random() % 8), juce::sendNotificationSync);
        processor.keyboardState.noteOn (1, 60 + (int) (random() % 12), 0.7f);
        pumpMessages (20);
        processor.keyboardState.allNotesOff (1);
        // Messages are pumped once more after the editor is gone, so callbacks still queued run
        // without it.
        editor.reset();
        pumpMessages (5);
    }

    // The threads use locals of this function by reference, and destroying a joinable std::thread
    // ends the process, so they are joined before anything goes out of scope.
    running = false;
    audio.join();
    automation.join();
    programsAndState.join();
    pumpMessages (50);

    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (editors, 5);
}

#pragma once

#include <juce_events/juce_events.h>

#include <thread>

namespace juce::detail
{
// The framework's own message-loop step (not public API): tests that have no
// application loop use it to deliver asynchronous updates on the message thread.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Delivers the message thread's pending messages for about `milliseconds`.
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

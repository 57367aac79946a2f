#pragma once

#include <memory>

namespace qel::clap
{
// JUCE's messages on Linux. While any instance lives, a thread of the framework's
// own dispatches them; while an editor is open, the host's main thread does,
// through its timer, and the editor's windows live there.
class BackgroundMessages
{
public:
    BackgroundMessages();
    ~BackgroundMessages();

private:
    struct Thread;
    std::unique_ptr<Thread> thread;
};

class HostDrivenMessages
{
public:
    HostDrivenMessages();
    ~HostDrivenMessages();

    // Dispatches what is waiting, the windows' events included. [main-thread]
    void dispatchPending();

private:
    struct Loop;
    std::unique_ptr<Loop> loop;
};
}

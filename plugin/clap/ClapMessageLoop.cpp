// The framework's message thread, and its loop driven by the host, need the X11
// window system's declarations, which only this file brings in.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ClapMessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

// After the window system it uses.
#include <juce_audio_plugin_client/detail/juce_LinuxMessageThread.h>

namespace qel::clap
{
struct BackgroundMessages::Thread
{
    juce::SharedResourcePointer<juce::detail::MessageThread> messageThread;
};

BackgroundMessages::BackgroundMessages()
    : thread (std::make_unique<Thread>())
{
}
BackgroundMessages::~BackgroundMessages() = default;

struct HostDrivenMessages::Loop
{
    juce::SharedResourcePointer<juce::detail::HostDrivenEventLoop> loop;
};

HostDrivenMessages::HostDrivenMessages()
    : loop (std::make_unique<Loop>())
{
}
HostDrivenMessages::~HostDrivenMessages() = default;

void HostDrivenMessages::dispatchPending()
{
    loop->loop->processPendingEvents();
}
}

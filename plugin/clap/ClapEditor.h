#pragma once

#include "ClapMessageLoop.h"

#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qel::clap
{
// The processor's editor embedded in the host's X11 window. The host's timer
// drives the framework's messages and the window's events while it is open.
// Every call on the main thread.
class ClapEditor
{
public:
    static constexpr uint32_t timerPeriodMs = 16;

    // Null where the host has no timer to drive the editor with.
    static std::unique_ptr<ClapEditor> create (juce::AudioProcessor& processor, const clap_host_t& host);
    ~ClapEditor();

    bool size (uint32_t& width, uint32_t& height) const;
    bool setParent (const clap_window_t& window);
    bool show();
    bool hide();
    void onTimer (clap_id timer);

private:
    ClapEditor (const clap_host_t& host, const clap_host_timer_support_t& timers);

    const clap_host_t& host;
    const clap_host_timer_support_t& timers;
    clap_id timer = CLAP_INVALID_ID;
    HostDrivenMessages messages;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
}

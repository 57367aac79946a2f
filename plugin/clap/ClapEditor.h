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
// Sizes are the window's pixels: the editor's own size at the host's scale.
// Every call on the main thread.
class ClapEditor final : private juce::ComponentListener
{
public:
    static constexpr uint32_t timerPeriodMs = 16;

    // Null where the host has no timer to drive the editor with.
    static std::unique_ptr<ClapEditor> create (juce::AudioProcessor& processor, const clap_host_t& host);
    ~ClapEditor() override;

    bool setScale (double scale);
    bool size (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    bool resizeHints (clap_gui_resize_hints_t& hints) const;
    // The nearest size the editor takes to the one asked for.
    bool adjustSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap_window_t& window);
    bool show();
    bool hide();
    void onTimer (clap_id timer);

private:
    ClapEditor (const clap_host_t& host, const clap_host_timer_support_t& timers);

    juce::Rectangle<int> shownSize() const;
    void fitFrame();
    juce::Rectangle<int> editorSizeFor (uint32_t width, uint32_t height) const;

    // The editor resized itself (a zoom): the host's window follows if the host lets it.
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    const clap_host_t& host;
    const clap_host_timer_support_t& timers;
    const clap_host_gui_t* hostGui = nullptr;
    clap_id timer = CLAP_INVALID_ID;
    HostDrivenMessages messages;
    float scale = 1.0f;
    bool hostResizes = false;
    // What the host's window holds: the editor at the host's scale.
    juce::Component frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
}

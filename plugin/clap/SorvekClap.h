#pragma once

#include "ClapBlockEvents.h"
#include "ClapEditor.h"
#include "ClapMessageLoop.h"
#include "ClapParameters.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/plugin.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class SorvekProcessor;

namespace qel::clap
{
// One instance of the instrument as CLAP sees it: a thin client that turns the
// format's calls into the processor's. Main-thread calls made from another
// thread, where the host can tell, are refused.
class SorvekClap
{
public:
    explicit SorvekClap (const clap_host_t& host);
    ~SorvekClap();

    const clap_plugin_t* plugin() const noexcept { return &clapPlugin; }
    static SorvekClap& of (const clap_plugin_t* plugin) noexcept;

    // The factory programs, for the extension that lists them.
    uint32_t programCount() const;
    bool programName (uint32_t index, char* name, uint32_t capacity) const;
    bool selectProgram (uint32_t index);

private:
    bool init();
    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();
    void reset();
    clap_process_status process (const clap_process_t& process) noexcept;
    const void* extension (const char* id) const noexcept;

    bool onMainThread() const noexcept;
    bool onAudioThread() const noexcept;

    // Extensions, each a table of functions on the instance.
    static const clap_plugin_audio_ports_t audioPorts;
    static const clap_plugin_note_ports_t notePorts;
    static const clap_plugin_params_t params;
    static const clap_plugin_state_t state;
    static const clap_plugin_latency_t latency;
    static const clap_plugin_gui_t gui;
    static const clap_plugin_timer_support_t timerSupport;

    void flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept;
    bool createEditor (const char* api, bool floating);
    bool saveState (const clap_ostream_t* stream);
    bool loadState (const clap_istream_t* stream);
    void reportEnded (const clap_output_events_t& out) noexcept;

    clap_plugin_t clapPlugin;
    const clap_host_t& host;
    const clap_host_thread_check_t* threadCheck = nullptr;

    juce::ScopedJuceInitialiser_GUI framework;
    BackgroundMessages messages;
    std::unique_ptr<SorvekProcessor> processor;
    std::unique_ptr<ClapParameters> parameters;
    ClapBlockEvents events;
    std::unique_ptr<ClapEditor> editor;
    juce::AudioBuffer<float> output, scratch;
    uint32_t maximumFrames = 0;
    bool active = false;
};
}

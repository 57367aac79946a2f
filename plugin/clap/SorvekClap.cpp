/*
 * Answers the host's CLAP calls with one SorvekProcessor. The constructor fills a clap_plugin_t
 * whose lambdas find the instance again through plugin_data, and extension hands out static
 * function tables by name. The order is init, activate, process, deactivate, destroy: init builds
 * the processor and the parameters that the other calls rely on, and activate sizes the scratch
 * buffer for process. In each block the events come in first, then the audio is rendered, and
 * ended notes and parameter reports go out last.
 */
#include "SorvekClap.h"

#include "ClapDescriptor.h"
#include "ClapState.h"
#include "extension/FactoryPrograms.h"
#include "plugin/processor/PluginProcessor.h"

#include <cstring>

namespace qel::clap
{
namespace
{
constexpr clap_id audioPortId = 0;
constexpr clap_id notePortId = 0;
// The port description, the scratch buffer and the test for direct rendering share this;
// CLAP_PORT_STEREO in audioPorts has to agree with it.
constexpr uint32_t outputChannels = 2;
}

SorvekClap& SorvekClap::of (const clap_plugin_t* plugin) noexcept
{
    return *static_cast<SorvekClap*> (plugin->plugin_data);
}

SorvekClap::SorvekClap (const clap_host_t& hostToServe)
    : host (hostToServe)
{
    clapPlugin.desc = &descriptor();
    clapPlugin.plugin_data = this;
    clapPlugin.init = [] (const clap_plugin_t* p) { return of (p).init(); };
    // The instance is deleted here, so it has to come from new, and the host's pointer is dead
    // afterwards.
    clapPlugin.destroy = [] (const clap_plugin_t* p) { delete &of (p); };
    clapPlugin.activate = [] (const clap_plugin_t* p, double rate, uint32_t, uint32_t maxFrames)
    { return of (p).activate (rate, maxFrames); };
    clapPlugin.deactivate = [] (const clap_plugin_t* p) { of (p).deactivate(); };
    clapPlugin.start_processing = [] (const clap_plugin_t* p) { return of (p).active; };
    clapPlugin.stop_processing = [] (const clap_plugin_t*) {};
    clapPlugin.reset = [] (const clap_plugin_t* p) { of (p).reset(); };
    clapPlugin.process = [] (const clap_plugin_t* p, const clap_process_t* process)
    { return process != nullptr ? of (p).process (*process) : CLAP_PROCESS_ERROR; };
    clapPlugin.get_extension = [] (const clap_plugin_t* p, const char* id) { return of (p).extension (id); };
    clapPlugin.on_main_thread = [] (const clap_plugin_t*) {};
}

SorvekClap::~SorvekClap()
{
    // The editor and the parameters were made with a reference to the processor, so they go before
    // it.
    editor.reset();
    parameters.reset();
    processor.reset();
}

bool SorvekClap::init()
{
    // Fetched first because onMainThread asks it. The host is kept by reference and must outlive
    // this instance.
    threadCheck = static_cast<const clap_host_thread_check_t*> (host.get_extension (&host, CLAP_EXT_THREAD_CHECK));
    if (! onMainThread())
        return false;
    processor = std::make_unique<SorvekProcessor>();
    parameters = std::make_unique<ClapParameters> (*processor, host);
    events.reserve();
    return true;
}

bool SorvekClap::onMainThread() const noexcept
{
    // A host without the thread check, or without this function in it, is taken at its word: the
    // answer is then true.
    return threadCheck == nullptr || threadCheck->is_main_thread == nullptr || threadCheck->is_main_thread (&host);
}

bool SorvekClap::onAudioThread() const noexcept
{
    return threadCheck == nullptr || threadCheck->is_audio_thread == nullptr || threadCheck->is_audio_thread (&host);
}

bool SorvekClap::activate (double sampleRate, uint32_t maxFrames)
{
    // Written as not greater than zero so that NaN is refused along with zero and negative rates.
    // The upper bound on maxFrames keeps the casts to int in range, and a second activate without
    // a deactivate fails.
    if (processor == nullptr || active || ! onMainThread() || ! (sampleRate > 0.0) || maxFrames == 0
        || maxFrames > (uint32_t) std::numeric_limits<int>::max())
        return false;
    processor->setRateAndBufferSizeDetails (sampleRate, (int) maxFrames);
    processor->prepareToPlay (sampleRate, (int) maxFrames);
    // Allocated here so that process only has to point output at memory that exists; maximumFrames
    // then guards its length.
    scratch.setSize ((int) outputChannels, (int) maxFrames);
    maximumFrames = maxFrames;
    active = true;
    return true;
}

void SorvekClap::deactivate()
{
    // A repeated call does nothing, and a refused one leaves the plug-in active, so resources are
    // released once per activation.
    if (! active || ! onMainThread())
        return;
    processor->releaseResources();
    active = false;
}

void SorvekClap::reset()
{
    if (processor != nullptr)
        processor->reset();
}

void SorvekClap::reportEnded (const clap_output_events_t& out) noexcept
{
    processor->hostNotes().takeEnded (
        [&out] (const HostNote& note)
        {
            clap_event_note_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_END, 0 };
            event.note_id = note.id;
            event.port_index = notePort;
            // HostNote counts channels from 1 and CLAP from 0, so channel 1 goes out as 0.
            event.channel = (int16_t) (note.channel - 1);
            event.key = (int16_t) note.key;
            out.try_push (&out, &event.header);
        });
}

clap_process_status SorvekClap::process (const clap_process_t& block) noexcept
{
    // The scratch buffer was sized for maximumFrames: after activate with 512, a block of 513 is
    // refused before any event is read or sample written.
    if (! active || block.frames_count > maximumFrames || block.in_events == nullptr || block.out_events == nullptr)
        return CLAP_PROCESS_ERROR;
    const auto frames = (int) block.frames_count;

    // Has to come before rendering, as the program, MIDI and changes used below are what it leaves
    // in events. A program is set before any of the block is rendered, wherever in the block its
    // event lies.
    events.read (*block.in_events, block.frames_count, processor->hostNotes(), *parameters);
    if (events.program)
        processor->setCurrentProgram (*events.program);

    // Straight into the host's buffer where it is the processor's layout; through
    // the scratch buffer otherwise (every host channel gets the left one).
    const clap_audio_buffer_t* port = block.audio_outputs_count > 0 ? block.audio_outputs : nullptr;
    // A mono port, for example, fails this test and is rendered in scratch. Without a port the
    // block is rendered all the same, so the processor still gets its events and its time moves
    // on.
    const bool direct = port != nullptr && port->data32 != nullptr && port->channel_count == outputChannels;
    if (direct)
        output.setDataToReferTo (port->data32, (int) outputChannels, frames);
    else
        output.setDataToReferTo (scratch.getArrayOfWritePointers(), (int) outputChannels, frames);

    // No lock: CLAP calls process, reset and the flush of a running plug-in on the audio thread alone.
    processor->processBlock (output, events.midi, events.changes.data(), events.numChanges);

    if (! direct && port != nullptr && port->data32 != nullptr)
        for (uint32_t c = 0; c < port->channel_count; ++c)
            if (port->data32[c] != nullptr)
                std::memcpy (port->data32[c], scratch.getReadPointer (0), sizeof (float) * (size_t) frames);
    // A set bit would tell the host that a channel holds one value throughout; zero makes no such
    // claim.
    if (port != nullptr)
        block.audio_outputs[0].constant_mask = 0;

    reportEnded (*block.out_events);
    parameters->report (*block.out_events);
    return CLAP_PROCESS_CONTINUE;
}

// Takes parameter values in and reports changes out without rendering. While active it shares the
// parameters with process, so a call from a thread other than the audio one is dropped whole.
void SorvekClap::flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    if (active && ! onAudioThread())
        return;
    if (in != nullptr)
    {
        const auto size = in->size (in);
        for (uint32_t i = 0; i < size; ++i)
        {
            const auto* header = in->get (in, i);
            // Type numbers mean something only within their event space, so that is tested too.
            // The size is tested before the cast, so that a short event is not read past its end.
            if (header != nullptr && header->space_id == CLAP_CORE_EVENT_SPACE_ID && header->type == CLAP_EVENT_PARAM_VALUE
                && header->size >= sizeof (clap_event_param_value_t))
                parameters->apply (*reinterpret_cast<const clap_event_param_value_t*> (header));
        }
    }
    if (out != nullptr)
        parameters->report (*out);
}

bool SorvekClap::saveState (const clap_ostream_t* stream)
{
    // The qualified name picks the free function; unqualified, the member of the same name would
    // be found first.
    return stream != nullptr && onMainThread() && qel::clap::saveState (*processor, *stream);
}

bool SorvekClap::loadState (const clap_istream_t* stream)
{
    // A failed load returns before the processor is given any bytes, so its old state stands and
    // no rescan is due.
    if (stream == nullptr || ! onMainThread() || ! qel::clap::loadState (*processor, *stream))
        return false;
    parameters->rescan();
    return true;
}

uint32_t SorvekClap::programCount() const
{
    return (uint32_t) processor->getNumPrograms();
}

bool SorvekClap::programName (uint32_t index, char* name, uint32_t capacity) const
{
    // An index past the last program, or no room even for the terminator, gives false. A name too
    // long is cut, as copyToUTF8 counts the terminator within capacity.
    if (name == nullptr || capacity == 0 || index >= programCount())
        return false;
    processor->getProgramName ((int) index).copyToUTF8 (name, capacity);
    return true;
}

bool SorvekClap::selectProgram (uint32_t index)
{
    if (! onMainThread() || index >= (uint32_t) processor->getNumPrograms())
        return false;
    processor->setCurrentProgram ((int) index);
    parameters->rescan();
    return true;
}

bool SorvekClap::createEditor (const char* api, bool floating)
{
    // Only an embedded X11 window is offered, and one editor at a time: the host has to destroy
    // the first before it creates another.
    if (editor != nullptr || floating || api == nullptr || std::strcmp (api, CLAP_WINDOW_API_X11) != 0 || ! onMainThread())
        return false;
    editor = ClapEditor::create (*processor, host);
    return editor != nullptr;
}

const clap_plugin_audio_ports_t SorvekClap::audioPorts {
    [] (const clap_plugin_t*, bool isInput) -> uint32_t { return isInput ? 0 : 1; },
    [] (const clap_plugin_t*, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    {
        if (isInput || index != 0 || info == nullptr)
            return false;
        std::memset (info, 0, sizeof (*info));
        info->id = audioPortId;
        juce::String ("Output").copyToUTF8 (info->name, CLAP_NAME_SIZE);
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = outputChannels;
        info->port_type = CLAP_PORT_STEREO;
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
    },
};

const clap_plugin_note_ports_t SorvekClap::notePorts {
    [] (const clap_plugin_t*, bool isInput) -> uint32_t { return isInput ? 1 : 0; },
    [] (const clap_plugin_t*, uint32_t index, bool isInput, clap_note_port_info_t* info)
    {
        if (! isInput || index != 0 || info == nullptr)
            return false;
        std::memset (info, 0, sizeof (*info));
        info->id = notePortId;
        // Both forms of note are taken, but CLAP's own is preferred: its events can carry the note
        // id that reportEnded sends back.
        info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
        info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
        juce::String ("Notes").copyToUTF8 (info->name, CLAP_NAME_SIZE);
        return true;
    },
};

const clap_plugin_params_t SorvekClap::params {
    [] (const clap_plugin_t* p) { return of (p).parameters->count(); },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    { return info != nullptr && of (p).parameters->info (index, *info); },
    [] (const clap_plugin_t* p, clap_id id, double* value) { return value != nullptr && of (p).parameters->value (id, *value); },
    [] (const clap_plugin_t* p, clap_id id, double value, char* text, uint32_t capacity)
    { return of (p).parameters->valueToText (id, value, text, capacity); },
    [] (const clap_plugin_t* p, clap_id id, const char* text, double* value)
    { return value != nullptr && of (p).parameters->textToValue (id, text, *value); },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) { of (p).flush (in, out); },
};

const clap_plugin_state_t SorvekClap::state {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return of (p).saveState (stream); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) { return of (p).loadState (stream); },
};

const clap_plugin_latency_t SorvekClap::latency { [] (const clap_plugin_t*) -> uint32_t { return 0; } };

// Filled by position, so each entry has to keep its place in clap_plugin_gui_t. Before create
// succeeds and after destroy, editor is null, and the calls that need one answer false instead of
// reaching through it.
const clap_plugin_gui_t SorvekClap::gui {
    [] (const clap_plugin_t*, const char* api, bool floating)
    { return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! floating; },
    [] (const clap_plugin_t*, const char** api, bool* floating)
    {
        if (api == nullptr || floating == nullptr)
            return false;
        *api = CLAP_WINDOW_API_X11;
        *floating = false;
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool floating) { return of (p).createEditor (api, floating); },
    [] (const clap_plugin_t* p)
    {
        if (of (p).onMainThread())
            of (p).editor.reset();
    },
    [] (const clap_plugin_t* p, double scale) { return of (p).editor != nullptr && of (p).editor->setScale (scale); },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    { return of (p).editor != nullptr && width != nullptr && height != nullptr && of (p).editor->size (*width, *height); },
    [] (const clap_plugin_t* p) { return of (p).editor != nullptr && of (p).editor->canResize(); },
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
    { return of (p).editor != nullptr && hints != nullptr && of (p).editor->resizeHints (*hints); },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    { return of (p).editor != nullptr && width != nullptr && height != nullptr && of (p).editor->adjustSize (*width, *height); },
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height)
    { return of (p).editor != nullptr && of (p).editor->setSize (width, height); },
    [] (const clap_plugin_t* p, const clap_window_t* window)
    { return of (p).editor != nullptr && window != nullptr && of (p).editor->setParent (*window); },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) { return of (p).editor != nullptr && of (p).editor->show(); },
    [] (const clap_plugin_t* p) { return of (p).editor != nullptr && of (p).editor->hide(); },
};

const clap_plugin_timer_support_t SorvekClap::timerSupport {
    [] (const clap_plugin_t* p, clap_id timer)
    {
        // A tick that arrives when there is no editor is ignored.
        if (of (p).editor != nullptr)
            of (p).editor->onTimer (timer);
    },
};

namespace
{
// Stands outside the class, so it goes through of and the public program methods, which check the
// index themselves.
const qel_clap_plugin_factory_programs_t programList {
    [] (const clap_plugin_t* p) { return (uint32_t) SorvekClap::of (p).programCount(); },
    [] (const clap_plugin_t* p, uint32_t index, char* name, uint32_t capacity)
    { return SorvekClap::of (p).programName (index, name, capacity); },
    [] (const clap_plugin_t* p, uint32_t index) { return SorvekClap::of (p).selectProgram (index); },
};
}

const void* SorvekClap::extension (const char* id) const noexcept
{
    if (id == nullptr)
        return nullptr;
    const std::pair<const char*, const void*> known[] = {
        { CLAP_EXT_AUDIO_PORTS, &audioPorts },
        { CLAP_EXT_NOTE_PORTS, &notePorts },
        { CLAP_EXT_PARAMS, &params },
        { CLAP_EXT_STATE, &state },
        { CLAP_EXT_LATENCY, &latency },
        { CLAP_EXT_GUI, &gui },
        { CLAP_EXT_TIMER_SUPPORT, &timerSupport },
        { QEL_CLAP_EXT_FACTORY_PROGRAMS, &programList },
    };
    // Compared as text, since the host's id need not be the same pointer. An unknown id gives
    // null, which tells the host that the extension is not supported.
    for (const auto& [name, table] : known)
        if (std::strcmp (id, name) == 0)
            return table;
    return nullptr;
}
}

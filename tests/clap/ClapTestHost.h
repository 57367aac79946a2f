/*
 * Drives the built plug-in through CLAP's C interface as a host would. Tests call create(), then
 * activate(), queue events with note(), expression() and value(), and hand them over with
 * process(), which empties the queue afterwards. In the other direction the plug-in calls the
 * function tables returned by extension(), and these find their way back to this object through
 * host_data. Everything runs on the caller's thread; only the answers of the thread check change.
 */
#pragma once

#include "BuildPaths.h"
#include "host/ClapEventList.h"
#include "host/ClapModule.h"

#include <juce_data_structures/juce_data_structures.h>

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

// A CLAP host for the tests, on the built module: it answers the thread check
// as it is told, counts the plug-in's requests, runs timers when asked, and
// processes stereo blocks out of place.
class ClapTestHost
{
public:
    // Set to false, the thread check says neither main nor audio thread outside process().
    bool claimsMainThread = true; // what the thread check answers off the audio thread
    // These only count up; nothing here resets them.
    int rescans = 0, flushRequests = 0;
    // Called just before and just after the plug-in's process call (true, then false).
    std::function<void (bool)> aroundProcess;

    ClapTestHost()
    {
        juce::String error;
        module = qel::host::ClapModule::open (juce::File (qel::test::builtClapModule), error);
        EXPECT_NE (module, nullptr) << error;
        host.clap_version = CLAP_VERSION;
        // The callbacks are plain C functions without captures, so this pointer is their only way
        // to the object. The object must therefore stay at one address while plug-ins exist.
        host.host_data = this;
        host.name = "test host";
        host.vendor = host.url = host.version = "";
        host.get_extension = [] (const clap_host_t* h, const char* id) { return self (h).extension (id); };
        // Requests are accepted and dropped: a plug-in that asks for a callback on the main thread
        // gets none.
        host.request_restart = host.request_process = host.request_callback = [] (const clap_host_t*) {};
    }

    ~ClapTestHost()
    {
        // Runs while the members are still alive, so a plug-in may call the host, for instance to
        // unregister a timer, as it is destroyed. CLAP wants a plug-in deactivated before destroy,
        // which the set of active ones takes care of.
        for (auto* plugin : made)
        {
            if (activePlugins.count (plugin) != 0)
                plugin->deactivate (plugin);
            plugin->destroy (plugin);
        }
    }

    const clap_plugin_factory_t& factory() const { return module->factory(); }

    const clap_plugin_t* create()
    {
        const auto* plugin = factory().create_plugin (&factory(), &host, "com.qel-audio.sorvek");
        EXPECT_NE (plugin, nullptr);
        EXPECT_TRUE (plugin->init (plugin));
        made.push_back (plugin);
        return plugin;
    }

    template <typename Extension>
    static const Extension* extension (const clap_plugin_t* plugin, const char* id)
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    bool activate (const clap_plugin_t* plugin, double rate, uint32_t maxFrames)
    {
        // Blocks may be from 1 to maxFrames long. Only a successful activation is recorded, so the
        // destructor never deactivates a plug-in that refused.
        const bool done = plugin->activate (plugin, rate, 1, maxFrames);
        if (done)
        {
            activePlugins.insert (plugin);
            plugin->start_processing (plugin);
        }
        return done;
    }

    void deactivate (const clap_plugin_t* plugin)
    {
        plugin->stop_processing (plugin);
        plugin->deactivate (plugin);
        activePlugins.erase (plugin);
    }

    // Processes `frames` into fresh buffers (left, right appended to `rendered`).
    clap_process_status process (const clap_plugin_t* plugin, uint32_t frames, std::vector<float>* left = nullptr,
                                 std::vector<float>* right = nullptr)
    {
        // Filled with a value far outside any audio signal, so frames the plug-in fails to write
        // stand out instead of passing for silence.
        std::vector<float> l (frames, 1.0e9f), r (frames, 1.0e9f);
        float* channels[] = { l.data(), r.data() };
        clap_audio_buffer_t output {};
        output.data32 = channels;
        output.channel_count = 2;
        clap_process_t block {};
        // In CLAP, -1 means that no steady time is available.
        block.steady_time = -1;
        block.frames_count = frames;
        block.audio_outputs = &output;
        block.audio_outputs_count = 1;
        block.in_events = in.input();
        block.out_events = out.output();
        // The output list is cleared before the call and the input list after it: endedNotes() can
        // then read this block's events until the next one, and no queued event is played twice.
        out.clear();
        // Set before the hook and the call, so the plug-in sees itself on the audio thread for the
        // whole of process().
        onAudioThread = true;
        if (aroundProcess)
            aroundProcess (true);
        const auto status = plugin->process (plugin, &block);
        if (aroundProcess)
            aroundProcess (false);
        onAudioThread = false;
        in.clear();
        // Appended, so that calls in a row build up one continuous signal.
        if (left != nullptr)
            left->insert (left->end(), l.begin(), l.end());
        if (right != nullptr)
            right->insert (right->end(), r.begin(), r.end());
        return status;
    }

    static clap_event_header_t header (uint16_t type, uint32_t size, uint32_t time = 0)
    {
        // The order is CLAP's: size, time, space, type, flags. Time is a sample offset within the
        // block.
        return { size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    }

    void note (uint16_t type, int32_t id, int16_t key, double velocity = 0.8, uint32_t time = 0, int16_t port = 0,
               int16_t channel = 0)
    {
        clap_event_note_t event {};
        event.header = header (type, sizeof (event), time);
        event.note_id = id;
        event.port_index = port;
        event.channel = channel;
        event.key = key;
        event.velocity = velocity;
        in.add (event);
    }

    void expression (clap_note_expression which, int32_t id, double value, uint32_t time = 0)
    {
        clap_event_note_expression_t event {};
        event.header = header (CLAP_EVENT_NOTE_EXPRESSION, sizeof (event), time);
        event.expression_id = which;
        event.note_id = id;
        // -1 is CLAP's wildcard, so the note id alone selects the note.
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = value;
        in.add (event);
    }

    void value (clap_id id, double plain, uint32_t time = 0)
    {
        clap_event_param_value_t event {};
        event.header = header (CLAP_EVENT_PARAM_VALUE, sizeof (event), time);
        event.param_id = id;
        // With every note field a wildcard, the value applies to the parameter as a whole and not
        // to one voice.
        event.note_id = -1;
        event.port_index = event.channel = event.key = -1;
        event.value = plain;
        in.add (event);
    }

    // The notes the plug-in reported ended in the last block.
    std::vector<int32_t> endedNotes() const
    {
        std::vector<int32_t> ids;
        for (uint32_t i = 0; i < out.size(); ++i)
            if (out.get (i)->type == CLAP_EVENT_NOTE_END)
                ids.push_back (reinterpret_cast<const clap_event_note_t*> (out.get (i))->note_id);
        return ids;
    }

    std::vector<std::uint8_t> save (const clap_plugin_t* plugin, bool* saved = nullptr)
    {
        std::vector<std::uint8_t> bytes;
        clap_ostream_t stream { &bytes,
                                [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
                                {
                                    auto& to = *static_cast<std::vector<std::uint8_t>*> (s->ctx);
                                    const auto* from = static_cast<const std::uint8_t*> (data);
                                    // A stream that takes a little at a time.
                                    const auto n = std::min<uint64_t> (size, 7);
                                    to.insert (to.end(), from, from + n);
                                    return (int64_t) n;
                                } };
        const bool ok = extension<clap_plugin_state_t> (plugin, CLAP_EXT_STATE)->save (plugin, &stream);
        if (saved != nullptr)
            *saved = ok;
        return bytes;
    }

    bool load (const clap_plugin_t* plugin, const std::vector<std::uint8_t>& bytes)
    {
        struct Reader
        {
            const std::vector<std::uint8_t>& bytes;
            size_t at = 0;
        } reader { bytes };
        clap_istream_t stream { &reader,
                                [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
                                {
                                    auto& r = *static_cast<Reader*> (s->ctx);
                                    // At most 5 bytes are given per call, and 0 once all are read,
                                    // which CLAP takes as the end: 12 bytes arrive as 5, 5, 2,
                                    // then 0.
                                    const auto n = std::min<uint64_t> ({ size, r.bytes.size() - r.at, 5 });
                                    std::memcpy (buffer, r.bytes.data() + r.at, n);
                                    r.at += n;
                                    return (int64_t) n;
                                } };
        return extension<clap_plugin_state_t> (plugin, CLAP_EXT_STATE)->load (plugin, &stream);
    }

    // Runs the registered timers once.
    void runTimers()
    {
        // No clock is involved: the period asked for at registration is ignored, and each timer
        // fires once per call.
        for (const auto& [id, plugin] : timers)
            extension<clap_plugin_timer_support_t> (plugin, CLAP_EXT_TIMER_SUPPORT)->on_timer (plugin, id);
    }

    size_t timerCount() const { return timers.size(); }

    // What the editor asked the host's window to be, and whether the host lets it.
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    // A request is recorded whatever the answer.
    bool acceptsResize = true;

    // Events wait in the first list for the next process(); the second holds what the plug-in sent
    // during the last one.
    qel::host::ClapEventList in, out;

private:
    static ClapTestHost& self (const clap_host_t* h) { return *static_cast<ClapTestHost*> (h->host_data); }

    // The tables are static because the plug-in may keep the pointers. All hosts share them, so
    // they hold no state and go through self().
    const void* extension (const char* name)
    {
        // First is_main_thread, then is_audio_thread; the two are never both true.
        static const clap_host_thread_check_t threadCheck {
            [] (const clap_host_t* h) { return ! self (h).onAudioThread && self (h).claimsMainThread; },
            [] (const clap_host_t* h) { return self (h).onAudioThread; },
        };
        static const clap_host_params_t params {
            [] (const clap_host_t* h, clap_param_rescan_flags) { ++self (h).rescans; },
            [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
            [] (const clap_host_t* h) { ++self (h).flushRequests; },
        };
        static const clap_host_timer_support_t timerSupport {
            [] (const clap_host_t* h, uint32_t, clap_id* id)
            {
                *id = (clap_id) self (h).timers.size() + 1;
                // Registration names the host but not the plug-in, so the timer is credited to the
                // plug-in made last.
                self (h).timers[*id] = self (h).made.back();
                return true;
            },
            [] (const clap_host_t* h, clap_id id) { return self (h).timers.erase (id) == 1; },
        };
        static const clap_host_gui_t gui {
            [] (const clap_host_t*) {},
            [] (const clap_host_t* h, uint32_t width, uint32_t height)
            {
                self (h).resizeRequests.emplace_back (width, height);
                return self (h).acceptsResize;
            },
            [] (const clap_host_t*) { return false; },
            [] (const clap_host_t*) { return false; },
            [] (const clap_host_t*, bool) {},
        };
        if (std::strcmp (name, CLAP_EXT_THREAD_CHECK) == 0)
            return &threadCheck;
        if (std::strcmp (name, CLAP_EXT_GUI) == 0)
            return &gui;
        if (std::strcmp (name, CLAP_EXT_PARAMS) == 0)
            return &params;
        if (std::strcmp (name, CLAP_EXT_TIMER_SUPPORT) == 0)
            return &timerSupport;
        // Null tells the plug-in that the host lacks the extension.
        return nullptr;
    }

    // Declared before the other members and so released last, after the destructor has destroyed
    // the plug-ins whose code it holds.
    std::shared_ptr<qel::host::ClapModule> module;
    clap_host_t host {};
    std::vector<const clap_plugin_t*> made;
    std::set<const clap_plugin_t*> activePlugins;
    std::map<clap_id, const clap_plugin_t*> timers;
    bool onAudioThread = false;
};

/*
 * Drives the built plugin through the CLAP C interface with a test host that queues events, runs
 * blocks and collects what the plugin sends back. The conformance tests cover the descriptor,
 * parameters, state, activation and threads, often with input that a careful host would not send.
 * The expression tests play two notes, change one of them by its id and measure each note's level
 * at its own frequency. Events are queued on the host first and reach the plugin with the next
 * process or flush call, and rendered samples are appended to the vectors passed in.
 */
#include "ClapTestHost.h"
#include "support/ToneProbe.h"

#include <clap/plugin-features.h>

#include <cmath>
#include <random>

// The built CLAP as a strict host sees it: the checks of a CLAP validator, the
// notes it reports ended, and its per-note expressions.
namespace
{
constexpr double rate = 48000.0;

// The limit of 100 also catches output that is finite but has run away.
bool allFinite (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float s) { return std::isfinite (s) && std::abs (s) < 100.0f; });
}

float peak (const std::vector<float>& samples, size_t from = 0)
{
    float p = 0.0f;
    for (size_t i = from; i < samples.size(); ++i)
        p = std::max (p, std::abs (samples[i]));
    return p;
}

// A refused index is reported but does not stop the test; its entry then stays zeroed, as the
// vector created it.
std::vector<clap_param_info_t> parameterInfos (const clap_plugin_t* plugin)
{
    const auto* params = ClapTestHost::extension<clap_plugin_params_t> (plugin, CLAP_EXT_PARAMS);
    std::vector<clap_param_info_t> infos (params->count (plugin));
    for (uint32_t i = 0; i < infos.size(); ++i)
        EXPECT_TRUE (params->get_info (plugin, i, &infos[i]));
    return infos;
}

TEST (ClapConformance, DescriptorFeaturesAndExtensions)
{
    ClapTestHost host;
    ASSERT_EQ (host.factory().get_plugin_count (&host.factory()), 1u);
    const auto* descriptor = host.factory().get_plugin_descriptor (&host.factory(), 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_STREQ (descriptor->id, "com.qel-audio.sorvek");
    EXPECT_STREQ (descriptor->name, "QEL SORVEK");
    EXPECT_STREQ (descriptor->vendor, "QEL Audio");
    std::vector<std::string> features;
    // The list has no count and ends with a null pointer. The comparison below also fixes the
    // order.
    for (auto* const* f = descriptor->features; *f != nullptr; ++f)
        features.emplace_back (*f);
    EXPECT_EQ (features, (std::vector<std::string> { CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER,
                                                     CLAP_PLUGIN_FEATURE_STEREO, CLAP_PLUGIN_FEATURE_MONO }));
    // Creation without a host must be refused, even with a valid id.
    EXPECT_EQ (host.factory().create_plugin (&host.factory(), nullptr, descriptor->id), nullptr);

    const auto* plugin = host.create();
    for (const auto* id : { CLAP_EXT_AUDIO_PORTS, CLAP_EXT_NOTE_PORTS, CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_GUI,
                            CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_LATENCY })
        EXPECT_NE (plugin->get_extension (plugin, id), nullptr) << id;
    // An unknown extension gives null, by which a host tells what a plugin supports.
    EXPECT_EQ (plugin->get_extension (plugin, "no.such.extension"), nullptr);

    const auto* ports = ClapTestHost::extension<clap_plugin_audio_ports_t> (plugin, CLAP_EXT_AUDIO_PORTS);
    EXPECT_EQ (ports->count (plugin, true), 0u);
    ASSERT_EQ (ports->count (plugin, false), 1u);
    clap_audio_port_info_t port {};
    ASSERT_TRUE (ports->get (plugin, 0, false, &port));
    EXPECT_EQ (port.channel_count, 2u);
    EXPECT_STREQ (port.port_type, CLAP_PORT_STEREO);

    const auto* notePorts = ClapTestHost::extension<clap_plugin_note_ports_t> (plugin, CLAP_EXT_NOTE_PORTS);
    ASSERT_EQ (notePorts->count (plugin, true), 1u);
    EXPECT_EQ (notePorts->count (plugin, false), 0u);
    clap_note_port_info_t notes {};
    ASSERT_TRUE (notePorts->get (plugin, 0, true, &notes));
    // Compared as a whole, so offering a further dialect would fail as well.
    EXPECT_EQ (notes.supported_dialects, (uint32_t) (CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI));
    EXPECT_EQ (ClapTestHost::extension<clap_plugin_latency_t> (plugin, CLAP_EXT_LATENCY)->get (plugin), 0u);
}

TEST (ClapConformance, NotesSoundOutOfPlaceAndEndAsReported)
{
    ClapTestHost host;
    const auto* plugin = host.create();
    ASSERT_TRUE (host.activate (plugin, rate, 512));

    std::vector<float> left, right;
    host.note (CLAP_EVENT_NOTE_ON, 7, 60);
    // Starts at sample 100 of the block, so the two notes do not begin together.
    host.note (CLAP_EVENT_NOTE_ON, 8, 67, 0.8, 100);
    ASSERT_EQ (host.process (plugin, 512, &left, &right), CLAP_PROCESS_CONTINUE);
    host.note (CLAP_EVENT_NOTE_OFF, 7, 60);
    // Note 7 is released and note 8 choked in the same block, yet only note 8 may be reported
    // ended with it; the other still has its tail to play.
    host.note (CLAP_EVENT_NOTE_CHOKE, 8, 67);
    host.process (plugin, 512, &left, &right);
    EXPECT_EQ (host.endedNotes(), std::vector<int32_t> { 8 }) << "a choked note ends at once";
    EXPECT_GT (peak (left), 0.01f);
    EXPECT_TRUE (allFinite (left) && allFinite (right)) << "every sample of the host's buffers written";

    std::vector<int32_t> ended;
    // Stops at the first report, or after 2000 blocks of 512 samples, about 21 seconds at 48 kHz,
    // so a missing report fails the test and does not hang it.
    for (int block = 0; block < 2000 && ended.empty(); ++block)
    {
        host.process (plugin, 512);
        ended = host.endedNotes();
    }
    EXPECT_EQ (ended, std::vector<int32_t> { 7 }) << "a released note ends when it falls silent";

    // Notes that take over every voice end the ones they take.
    for (int32_t id = 100; id < 180; ++id)
        host.note (CLAP_EVENT_NOTE_ON, id, (int16_t) (30 + id % 60));
    // All 80 notes start in one block. Eight voices can hold the last 8, so the other 72 must be
    // reported ended, even those that were taken before they were heard.
    host.process (plugin, 512);
    EXPECT_EQ (host.endedNotes().size(), 80u - 8u);
}

TEST (ClapConformance, InconsistentNotesChangeNothing)
{
    ClapTestHost host;
    const auto* plugin = host.create();
    ASSERT_TRUE (host.activate (plugin, rate, 256));

    std::vector<float> left;
    // None of these three ids was ever started, and key -1 is the wildcard, so there is no note
    // for them to act on.
    host.note (CLAP_EVENT_NOTE_OFF, 12345, 60);
    host.note (CLAP_EVENT_NOTE_CHOKE, 999, -1);
    host.expression (CLAP_NOTE_EXPRESSION_TUNING, 4242, 12.0);
    host.note (CLAP_EVENT_NOTE_ON, 1, 60, 0.8, 0, 3);     // a port that does not exist
    host.note (CLAP_EVENT_NOTE_ON, 2, 200, 0.8, 0, 0);    // a key outside MIDI
    host.note (CLAP_EVENT_NOTE_ON, 3, 60, 0.8, 0, 0, 40); // a channel outside MIDI
    host.note (CLAP_EVENT_NOTE_ON, 4, 60, 0.8, 9999, 0);  // after the block's end
    host.process (plugin, 256, &left);
    for (int i = 0; i < 20; ++i)
        host.process (plugin, 256, &left);
    EXPECT_TRUE (allFinite (left));
    // The samples of all 21 blocks are in one vector. An event time of 9999 is pulled back to 255,
    // the last sample of the first block, so samples 0 to 254 must be exactly silent.
    EXPECT_GT (peak (left), 0.0f) << "only the late note sounds, at the block's last sample";
    EXPECT_EQ (peak (std::vector<float> (left.begin(), left.begin() + 255)), 0.0f);

    // The plugin was activated for at most 256 frames, so a larger block has to be refused, not
    // rendered in part.
    EXPECT_EQ (host.process (plugin, 100000), CLAP_PROCESS_ERROR) << "more frames than activated for";
}

TEST (ClapConformance, EveryParameterValueToTextAndBack)
{
    ClapTestHost host;
    const auto* plugin = host.create();
    const auto* params = ClapTestHost::extension<clap_plugin_params_t> (plugin, CLAP_EXT_PARAMS);
    const auto infos = parameterInfos (plugin);
    ASSERT_EQ (infos.size(), 8u);

    for (const auto& info : infos)
    {
        SCOPED_TRACE (info.name);
        double value = 0.0;
        ASSERT_TRUE (params->get_value (plugin, info.id, &value));
        // A new plugin must start at the defaults it announces, or a host would show one value and
        // hear another.
        EXPECT_DOUBLE_EQ (value, info.default_value);
        for (int step = 0; step <= 10; ++step)
        {
            // Eleven points with both ends included. A stepped parameter has only whole values: on
            // a range of 0 to 3, step 4 gives 1.2, which is rounded to 1.
            auto plain = info.min_value + (info.max_value - info.min_value) * step / 10.0;
            if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
                plain = std::round (plain);
            char text[256] = {};
            ASSERT_TRUE (params->value_to_text (plugin, info.id, plain, text, sizeof (text)));
            double back = 0.0;
            ASSERT_TRUE (params->text_to_value (plugin, info.id, text, &back)) << text;
            // The text shows a rounded value, so the way back may miss by 0.6 % of the range,
            // which is 0.006 on a range of 1.
            EXPECT_NEAR (back, plain, 0.006 * (info.max_value - info.min_value)) << text;
        }
    }

    // Filled with letters beforehand, so the terminator found at the end must have been written by
    // the call. Three characters of text fit, and the cut still counts as success.
    char tiny[4] = { 'x', 'x', 'x', 'x' };
    EXPECT_TRUE (params->value_to_text (plugin, infos[0].id, infos[0].default_value, tiny, sizeof (tiny)));
    EXPECT_EQ (tiny[3], '\0') << "text is cut to the room given";
    // An id that belongs to no parameter must fail.
    EXPECT_FALSE (params->value_to_text (plugin, 0xdeadbeef, 0.0, tiny, sizeof (tiny)));
}

TEST (ClapConformance, MaterialIsSteppedWithItsFourNames)
{
    ClapTestHost host;
    const auto* plugin = host.create();
    const auto* params = ClapTestHost::extension<clap_plugin_params_t> (plugin, CLAP_EXT_PARAMS);
    const auto infos = parameterInfos (plugin);
    // Looked up by name, so the test depends on neither the order nor the ids of the parameters.
    // The assertion below keeps the end iterator from being read.
    const auto material = std::find_if (infos.begin(), infos.end(), [] (auto& i) { return std::string (i.name) == "Material"; });
    ASSERT_NE (material, infos.end());
    EXPECT_NE (material->flags & CLAP_PARAM_IS_STEPPED, 0u);
    // A distance of 3 between the ends makes four whole steps, one for each name below.
    EXPECT_EQ (material->max_value - material->min_value, 3.0);
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i)
    {
        char text[64] = {};
        params->value_to_text (plugin, material->id, material->min_value + i, text, sizeof (text));
        names.emplace_back (text);
    }
    EXPECT_EQ (names, (std::vector<std::string> { "Bell", "Bar", "Glass", "Membrane" }));
}

TEST (ClapConformance, RandomParameterEventsKeepTheOutputFinite)
{
    ClapTestHost host;
    const auto* plugin = host.create();
    const auto infos = parameterInfos (plugin);
    ASSERT_TRUE (host.activate (plugin, rate, 128));
    std::mt19937 random (7);
    // Half of the picks fall outside 0 to 1, so about a quarter of the values lie below the
    // parameter's range and a quarter above it.
    std::uniform_real_distribution<double> unit (-0.5, 1.5);
    std::vector<float> left, right;
    for (int block = 0; block < 300; ++block)
    {
        // A new note every ten blocks, 30 in all, on keys 40 to 80, keeps something sounding while
        // the values jump.
        if (block % 10 == 0)
            host.note (CLAP_EVENT_NOTE_ON, block, (int16_t) (40 + block % 50));
        // Four events at samples 0, 30, 60 and 90: in rising order, as CLAP asks, and inside the
        // block of 128.
        for (int e = 0; e < 4; ++e)
        {
            const auto& info = infos[random() % infos.size()];
            const double pick = unit (random);
            // Block 0 and every 37th after it sends NaN in all four events. One that got into a
            // filter or a smoothed value would stay there and spoil later blocks too.
            host.value (info.id, block % 37 == 0 ? std::nan ("") : info.min_value + pick * (info.max_value - info.min_value),
                        (uint32_t) (e * 30));
        }
        host.process (plugin, 128, &left, &right);
    }
    EXPECT_TRUE (allFinite (left) && allFinite (right));
    EXPECT_GT (peak (left), 0.0f);
}

TEST (ClapConformance, StateReproducesItsBytesAlsoAfterAFlush)
{
    ClapTestHost host;
    const auto* first = host.create();
    const auto infos = parameterInfos (first);
    const auto* params = ClapTestHost::extension<clap_plugin_params_t> (first, CLAP_EXT_PARAMS);

    // A flush, inactive, takes values at once and tells the host nothing it did not say.
    for (const auto& info : infos)
        host.value (info.id, info.min_value + 0.3 * (info.max_value - info.min_value));
    params->flush (first, host.in.input(), host.out.output());
    // The queue is not emptied by the flush, so without this the same values would be sent again
    // with the next call.
    host.in.clear();
    EXPECT_EQ (host.out.size(), 0u);

    const auto saved = host.save (first);
    ASSERT_FALSE (saved.empty());

    const auto* second = host.create();
    // Loading may ask for more than one rescan, so only a rise is checked.
    const int rescansBefore = host.rescans;
    ASSERT_TRUE (host.load (second, saved));
    EXPECT_GT (host.rescans, rescansBefore) << "the host rereads the values after a load";
    // Saving again must give the same bytes, not just the same values, as some hosts compare
    // states to see whether a project has changed.
    EXPECT_EQ (host.save (second), saved);
    for (const auto& info : infos)
    {
        double a = 0.0, b = 0.0;
        params->get_value (first, info.id, &a);
        params->get_value (second, info.id, &b);
        EXPECT_EQ (a, b) << info.name;
    }

    // Bad state changes nothing; a state cut short loads what it holds, as in the VST3, every value in range.
    EXPECT_FALSE (host.load (second, {}));
    // The result of this load is not checked; what counts is that the next save is unchanged.
    host.load (second, std::vector<std::uint8_t> (100, 0xff));
    EXPECT_EQ (host.save (second), saved);
    // The framework's trailer name after fewer bytes than its framing needs.
    std::vector<std::uint8_t> nameOnly (9, 0);
    for (const char c : std::string ("JUCEPrivateData"))
        nameOnly.push_back ((std::uint8_t) c);
    host.load (second, nameOnly);
    EXPECT_EQ (host.save (second), saved);
    // Tries lengths 1, 8, 15 and so on, short of the full state. The plugin is not reset in
    // between, so each load starts from what the last one left, and only the ranges can be
    // checked.
    for (size_t length = 1; length < saved.size(); length += 7)
    {
        host.load (second, std::vector<std::uint8_t> (saved.begin(), saved.begin() + (long) length));
        for (const auto& info : infos)
        {
            double v = 0.0;
            ASSERT_TRUE (params->get_value (second, info.id, &v));
            EXPECT_TRUE (std::isfinite (v) && v >= info.min_value && v <= info.max_value) << length << " bytes";
        }
    }
}

TEST (ClapConformance, ActivatesAtEveryRateAndBlockSize)
{
    ClapTestHost host;
    const auto* plugin = host.create();
    for (const double r : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (const uint32_t frames : { 1u, 64u, 1024u, 4096u })
        {
            // Activation is repeated on one plugin for 24 combinations, so each round must end
            // with a deactivation or the next would be refused.
            ASSERT_TRUE (host.activate (plugin, r, frames)) << r << " " << frames;
            EXPECT_FALSE (plugin->activate (plugin, r, 1, frames)) << "already active";
            std::vector<float> left;
            host.note (CLAP_EVENT_NOTE_ON, 1, 69);
            // With one frame per block this is only 8 samples, and the note must be heard even
            // then.
            for (int block = 0; block < 8; ++block)
                host.process (plugin, frames, &left);
            // Called while the plugin is still active, as CLAP requires, and before the
            // deactivation.
            plugin->reset (plugin);
            EXPECT_TRUE (allFinite (left));
            EXPECT_GT (peak (left), 0.0f);
            host.deactivate (plugin);
        }
    // A sample rate of 0 and a largest block of 0 frames are both refused, though the plugin is
    // inactive and could otherwise start.
    EXPECT_FALSE (plugin->activate (plugin, 0.0, 1, 64));
    EXPECT_FALSE (plugin->activate (plugin, rate, 1, 0));
}

TEST (ClapConformance, MainThreadCallsFromAnotherThreadAreRefused)
{
    ClapTestHost host;
    const auto* plugin = host.create();
    // No second thread is started: the host merely stops claiming that the caller is on the main
    // thread.
    host.claimsMainThread = false;
    // Starts as the opposite of the expected result, so the save has to write it.
    bool saved = true;
    host.save (plugin, &saved);
    EXPECT_FALSE (saved);
    EXPECT_FALSE (plugin->activate (plugin, rate, 1, 64));
    const auto* gui = ClapTestHost::extension<clap_plugin_gui_t> (plugin, CLAP_EXT_GUI);
    EXPECT_FALSE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    host.claimsMainThread = true;
    // The refusals must leave nothing behind: the same call works as soon as the claim is back.
    host.save (plugin, &saved);
    EXPECT_TRUE (saved);
}

// Two notes a fifth apart; a change to one by its id.
struct TwoNotes
{
    // Both notes' output from the first sample on: 101 blocks of 480, a little over one second.
    std::vector<float> left;
    static constexpr int keyA = 60, keyB = 67;

    // Does all the work: it sets up a plugin, plays both notes, applies the change and keeps only
    // the samples, as the host is gone when it returns. Runs with different changes can then be
    // compared, since all else is equal.
    TwoNotes (const std::function<void (ClapTestHost&)>& change)
    {
        ClapTestHost host;
        const auto* plugin = host.create();
        // A plain bar: few partials, long enough to measure.
        const auto infos = parameterInfos (plugin);
        for (const auto& info : infos)
        {
            const std::string name = info.name;
            // Brightness is left at its default; parameters not named here go to 0.
            const double value = name == "Material" ? 1.0 : name == "Decay" ? 0.8 : name == "Volume" ? -20.0 : 0.0;
            if (name != "Brightness")
                host.value (info.id, value);
        }
        // Flushed before activation, so the values are in place when the notes start.
        ClapTestHost::extension<clap_plugin_params_t> (plugin, CLAP_EXT_PARAMS)
            ->flush (plugin, host.in.input(), host.out.output());
        host.in.clear();
        host.activate (plugin, rate, 480);
        host.note (CLAP_EVENT_NOTE_ON, 1, keyA);
        host.note (CLAP_EVENT_NOTE_ON, 2, keyB);
        // One block of 10 ms is played first, so the change meets notes that are already sounding.
        host.process (plugin, 480, &left);
        change (host);
        for (int block = 0; block < 100; ++block)
            host.process (plugin, 480, &left);
    }

    // Measures 0.3 seconds from the given time. Starting at 0.3, it ends at 0.6 and stays inside
    // the recording.
    double level (double hz, double fromSeconds) const
    {
        return ToneProbe (left, rate).magnitude (hz, (int) (fromSeconds * rate), (int) (0.3 * rate));
    }
};

double hzOf (double key)
{
    // Key 69 is 440 Hz and 12 keys double it, so key 60 gives about 261.6 Hz and key 67 about 392
    // Hz.
    return 440.0 * std::pow (2.0, (key - 69.0) / 12.0);
}

TEST (ClapNoteExpressions, TuningMovesOnlyItsNote)
{
    const TwoNotes plain ([] (ClapTestHost&) {});
    // Two semitones up for note id 1, the lower of the two.
    const TwoNotes tuned ([] (ClapTestHost& host) { host.expression (CLAP_NOTE_EXPRESSION_TUNING, 1, 2.0); });

    // Note A now sounds two semitones up; note B where it was.
    EXPECT_GT (tuned.level (hzOf (TwoNotes::keyA + 2), 0.2), 0.5 * plain.level (hzOf (TwoNotes::keyA), 0.2));
    // The old pitch must be nearly gone, so a second copy of the note at the new pitch would not
    // pass.
    EXPECT_LT (tuned.level (hzOf (TwoNotes::keyA), 0.2), 0.05 * plain.level (hzOf (TwoNotes::keyA), 0.2));
    EXPECT_NEAR (tuned.level (hzOf (TwoNotes::keyB), 0.2), plain.level (hzOf (TwoNotes::keyB), 0.2),
                 0.02 * plain.level (hzOf (TwoNotes::keyB), 0.2));
}

TEST (ClapNoteExpressions, PressureDampsAndVolumeScalesOnlyTheirNote)
{
    const TwoNotes plain ([] (ClapTestHost&) {});
    // Pressure goes to the upper note and volume to the lower one, so each run has an untouched
    // note to compare with.
    const TwoNotes pressed ([] (ClapTestHost& host) { host.expression (CLAP_NOTE_EXPRESSION_PRESSURE, 2, 1.0); });
    const TwoNotes quieter ([] (ClapTestHost& host) { host.expression (CLAP_NOTE_EXPRESSION_VOLUME, 1, 0.5); });

    const auto a = hzOf (TwoNotes::keyA), b = hzOf (TwoNotes::keyB);
    EXPECT_LT (pressed.level (b, 0.3), 0.01 * plain.level (b, 0.3));
    // The other note's partials leak a little into each measurement.
    EXPECT_NEAR (pressed.level (a, 0.3), plain.level (a, 0.3), 0.05 * plain.level (a, 0.3));
    // The volume expression is a linear gain, so 0.5 halves the level. The tolerance is a share of
    // the plain level, which accepts 0.45 to 0.55 of it.
    EXPECT_NEAR (quieter.level (a, 0.3), 0.5 * plain.level (a, 0.3), 0.05 * plain.level (a, 0.3));
    EXPECT_NEAR (quieter.level (b, 0.3), plain.level (b, 0.3), 0.05 * plain.level (b, 0.3));
}
}

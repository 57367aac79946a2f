/*
 * Drives one CLAP plug-in through the framework's AudioPluginInstance interface. create()
 * constructs the object, and start() then makes the plug-in, fetches its extensions and wraps the
 * parameters it describes. A parameter change goes through queueValue(), which either flushes it
 * at once or holds it in pending for the next processBlock(). Values coming from the plug-in reach
 * the wrappers through heard(), which does not queue them again. The active flag chooses between
 * those paths: prepareToPlay() sets it when activation succeeds and releaseResources() clears it.
 */
#include "host/ClapHostedInstance.h"

#include "plugin/clap/extension/FactoryPrograms.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/thread-check.h>
#include <clap/stream.h>

#include <cmath>
#include <cstring>

namespace qel::host
{
namespace
{
ClapHostedInstance& of (const clap_host_t* host)
{
    return *static_cast<ClapHostedInstance*> (host->host_data);
}

// A parameter's new value for the whole plug-in, at the block's start.
clap_event_param_value_t valueEvent (clap_id id, double value)
{
    clap_event_param_value_t event {};
    event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    // CLAP reads -1 as a wildcard, so the value is not tied to one note, port, channel or key.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    return event;
}
}

// A plug-in's parameter: normalised for the framework, in its own units for CLAP.
class ClapHostedInstance::Parameter final : public juce::HostedAudioProcessorParameter
{
public:
    Parameter (ClapHostedInstance& instanceOwning, const clap_param_info_t& described)
        : owner (instanceOwning),
          info (described),
          current (normalise (described.default_value))
    {
    }

    clap_id id() const noexcept { return info.id; }
    // Stepped parameters land on a whole number: with a range of 0 to 3, 0.5 gives 1.5, which
    // rounds to 2.
    double plain (float normalised) const noexcept
    {
        const auto value = info.min_value + (info.max_value - info.min_value) * (double) normalised;
        return isDiscrete() ? std::round (value) : value;
    }
    // Values outside the range are clamped, and an empty range gives 0 instead of a division by
    // zero. With a range of -60 to 6, -27 becomes 33 / 66 = 0.5.
    float normalise (double value) const noexcept
    {
        const auto span = info.max_value - info.min_value;
        return span > 0.0 ? (float) juce::jlimit (0.0, 1.0, (value - info.min_value) / span) : 0.0f;
    }
    // Takes over a value the plug-in already has; going through setValue() would send it straight
    // back.
    void heard (double value) noexcept { current = normalise (value); }

    float getValue() const override { return current; }
    // current keeps the clamped fraction as given, while the plug-in gets the plain value, rounded
    // if the parameter is stepped.
    void setValue (float newValue) override
    {
        current = juce::jlimit (0.0f, 1.0f, newValue);
        owner.queueValue (info.id, plain (current));
    }
    float getDefaultValue() const override { return normalise (info.default_value); }
    juce::String getName (int maximumLength) const override { return juce::String (info.name).substring (0, maximumLength); }
    juce::String getLabel() const override { return {}; }
    juce::String getParameterID() const override { return juce::String (info.id); }
    bool isDiscrete() const override { return (info.flags & CLAP_PARAM_IS_STEPPED) != 0; }
    int getNumSteps() const override
    {
        // Both ends count as steps: a range of 0 to 3 has four.
        return isDiscrete() ? (int) (info.max_value - info.min_value) + 1 : AudioProcessor::getDefaultNumParameterSteps();
    }
    bool isAutomatable() const override { return (info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0; }

    juce::String getText (float normalised, int maximumLength) const override
    {
        char text[256] = {};
        // The plug-in words its own value; if it declines, the plain number is shown. params
        // cannot be null here, since parameters are made only when that extension exists.
        if (owner.params->value_to_text (owner.instance, info.id, plain (normalised), text, sizeof (text)))
            return juce::String::fromUTF8 (text).substring (0, maximumLength);
        return juce::String (plain (normalised)).substring (0, maximumLength);
    }
    float getValueForText (const juce::String& text) const override
    {
        double value = 0.0;
        // The plug-in reads the text first. Failing that, the text is taken as a number in plain
        // units, not as a fraction from 0 to 1.
        if (owner.params->text_to_value (owner.instance, info.id, text.toRawUTF8(), &value))
            return normalise (value);
        return normalise (text.getDoubleValue());
    }

private:
    ClapHostedInstance& owner;
    clap_param_info_t info;
    float current;
};

std::unique_ptr<ClapHostedInstance> ClapHostedInstance::create (std::shared_ptr<ClapModule> module,
                                                                const clap_plugin_descriptor_t& descriptor, juce::String& error)
{
    std::unique_ptr<ClapHostedInstance> made (new ClapHostedInstance (std::move (module), descriptor));
    // On failure the half-made object is destroyed here. start() leaves instance null in that
    // case, so the destructor makes no calls into the plug-in.
    if (! made->start (error))
        return nullptr;
    return made;
}

ClapHostedInstance::ClapHostedInstance (std::shared_ptr<ClapModule> loaded, const clap_plugin_descriptor_t& descriptor)
    : juce::AudioPluginInstance (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      module (std::move (loaded)),
      name (juce::String::fromUTF8 (descriptor.name)),
      identifier (juce::String::fromUTF8 (descriptor.id)),
      version (juce::String::fromUTF8 (descriptor.version)),
      vendor (juce::String::fromUTF8 (descriptor.vendor))
{
    host.clap_version = CLAP_VERSION;
    // The plug-in is given a pointer to this table and its callbacks return through host_data, so
    // the object must keep its address for as long as the plug-in lives.
    host.host_data = this;
    host.name = "sorvek-render";
    host.vendor = "QEL Audio";
    host.url = "";
    host.version = "1";
    host.get_extension = [] (const clap_host_t* h, const char* id) { return of (h).hostExtension (id); };
    // Requests this host does not act on still get an empty function, so that a plug-in calling
    // one does not call through null.
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) {};
    host.request_callback = [] (const clap_host_t*) {};
}

bool ClapHostedInstance::start (juce::String& error)
{
    instance = module->factory().create_plugin (&module->factory(), &host, identifier.toRawUTF8());
    if (instance == nullptr)
    {
        error = "the CLAP plug-in \"" + name + "\" could not be made";
        return false;
    }
    if (! instance->init (instance))
    {
        instance->destroy (instance);
        // Cleared so that the destructor does not destroy the plug-in a second time.
        instance = nullptr;
        error = "the CLAP plug-in \"" + name + "\" failed to start";
        return false;
    }

    // Extensions are fetched after init() has succeeded. Each may be null, which means the plug-in
    // lacks it, so uses of state and programs test for that first.
    params = static_cast<const clap_plugin_params_t*> (instance->get_extension (instance, CLAP_EXT_PARAMS));
    state = static_cast<const clap_plugin_state_t*> (instance->get_extension (instance, CLAP_EXT_STATE));
    programs =
        static_cast<const qel_clap_plugin_factory_programs*> (instance->get_extension (instance, QEL_CLAP_EXT_FACTORY_PROGRAMS));

    if (params != nullptr)
    {
        const auto count = params->count (instance);
        for (uint32_t i = 0; i < count; ++i)
        {
            clap_param_info_t info {};
            // A parameter the plug-in cannot describe is skipped, so positions in the framework's
            // list can differ from CLAP's indices. Lookups therefore go by id.
            if (! params->get_info (instance, i, &info))
                continue;
            auto parameter = std::make_unique<Parameter> (*this, info);
            // The pointer is taken before the move below hands ownership to the base class; byId
            // only refers to the parameter.
            byId[info.id] = parameter.get();
            addHostedParameter (std::move (parameter));
        }
        // The wrappers start at their defaults, which need not be what the plug-in holds now.
        readValues();
    }
    return true;
}

ClapHostedInstance::~ClapHostedInstance()
{
    if (instance == nullptr)
        return;
    // CLAP wants a plug-in deactivated before it is destroyed. Both happen in the destructor's
    // body, while the module member still keeps the plug-in's code loaded and the host table still
    // exists.
    releaseResources();
    instance->destroy (instance);
}

const void* ClapHostedInstance::hostExtension (const char* id) const noexcept
{
    // The tables are static, so a plug-in may keep the pointers it gets; which instance is meant
    // comes from the host argument. One thread can play both roles: it answers as the audio thread
    // while process() runs, and the creating thread answers as the main thread otherwise.
    static const clap_host_thread_check_t threadCheck {
        [] (const clap_host_t* h) { return std::this_thread::get_id() == of (h).mainThread && ! of (h).processing; },
        [] (const clap_host_t* h) { return of (h).processing; },
    };
    // A rescan re-reads values whatever its flags say; names and ranges stay as start() found
    // them.
    static const clap_host_params_t hostParams {
        [] (const clap_host_t* h, clap_param_rescan_flags) { of (h).readValues(); },
        [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [] (const clap_host_t*) {},
    };
    if (id == nullptr)
        return nullptr;
    if (std::strcmp (id, CLAP_EXT_THREAD_CHECK) == 0)
        return &threadCheck;
    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return &hostParams;
    return nullptr;
}

void ClapHostedInstance::readValues()
{
    // params needs no null check: without that extension byId is empty and the loop does not run.
    // A value the plug-in fails to report leaves the wrapper as it was.
    for (auto& [id, parameter] : byId)
    {
        double value = 0.0;
        if (params->get_value (instance, id, &value))
            parameter->heard (value);
    }
}

void ClapHostedInstance::queueValue (clap_id id, double value)
{
    // While active, the value waits for the next processBlock(). The map holds one value per id,
    // so setting 0.2 and then 0.7 between two blocks sends only 0.7.
    if (active)
    {
        pending[id] = value;
        return;
    }

    // Inactive, the plug-in takes a value at once, on the main thread.
    in.clear();
    out.clear();
    in.add (valueEvent (id, value));
    params->flush (instance, in.input(), out.output());
    // A flush can bring back values too, for instance where the plug-in moves one parameter in
    // answer to another.
    handleOutput();
}

void ClapHostedInstance::fillInPluginDescription (juce::PluginDescription& description) const
{
    description.name = name;
    description.descriptiveName = name;
    description.pluginFormatName = "CLAP";
    description.manufacturerName = vendor;
    description.version = version;
    description.fileOrIdentifier = identifier;
    description.isInstrument = true;
    description.numInputChannels = 0;
    description.numOutputChannels = 2;
}

bool ClapHostedInstance::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Matches what processBlock() hands the plug-in: no audio inputs and a single output bus.
    return layouts.inputBuses.isEmpty() && layouts.outputBuses.size() == 1
           && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void ClapHostedInstance::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // CLAP allows activate() only on an inactive plug-in, so preparing again, say for a new sample
    // rate, has to release first. If activation fails, active stays false and processBlock() gives
    // silence.
    releaseResources();
    active = instance->activate (instance, sampleRate, 1, (uint32_t) std::max (1, maximumBlockSize));
    if (active)
        instance->start_processing (instance);
}

void ClapHostedInstance::releaseResources()
{
    // The test makes a repeated call harmless, which prepareToPlay() and the destructor count on.
    // Processing has to stop before the plug-in is deactivated.
    if (! active)
        return;
    instance->stop_processing (instance);
    instance->deactivate (instance);
    active = false;
}

void ClapHostedInstance::reset()
{
    // CLAP permits reset() only on an active plug-in.
    if (active)
        instance->reset (instance);
}

void ClapHostedInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (! active)
    {
        buffer.clear();
        return;
    }

    in.clear();
    out.clear();
    const auto header = [] (uint16_t type, uint32_t size, int time) {
        return clap_event_header_t { size, (uint32_t) time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    };

    // Parameter values go in first, at time 0, because CLAP wants the list sorted by time and no
    // MIDI event below can be earlier.
    for (const auto& [id, value] : pending)
        in.add (valueEvent (id, value));
    pending.clear();

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        // Kept inside the block: with 64 samples, position 70 becomes 63. Clamping preserves the
        // MIDI buffer's time order, so the list stays sorted.
        const int time = juce::jlimit (0, buffer.getNumSamples() - 1, metadata.samplePosition);
        // JUCE counts a note-on with velocity 0 as a note-off, so it is sent as one.
        if (message.isNoteOn() || message.isNoteOff())
        {
            clap_event_note_t event {};
            const bool on = message.isNoteOn();
            event.header = header (on ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF, sizeof (event), time);
            // Every note-on takes a fresh id. A note-off carries the wildcard -1 and is matched by
            // its port, channel and key instead.
            event.note_id = on ? noteIds++ : -1;
            event.port_index = 0;
            // JUCE numbers channels from 1, CLAP from 0.
            event.channel = (int16_t) (message.getChannel() - 1);
            event.key = (int16_t) message.getNoteNumber();
            // CLAP velocities run from 0 to 1: 127 becomes 1.0 and 64 about 0.504.
            event.velocity = message.getVelocity() / 127.0;
            in.add (event);
        }
        else if (metadata.numBytes <= 3)
        {
            // CLAP's MIDI event has room for three bytes, so the test above leaves out longer
            // messages such as system exclusive. A shorter one leaves the remaining bytes zero.
            clap_event_midi_t event {};
            event.header = header (CLAP_EVENT_MIDI, sizeof (event), time);
            event.port_index = 0;
            std::memcpy (event.data, metadata.data, (size_t) metadata.numBytes);
            in.add (event);
        }
    }

    const int channels = buffer.getNumChannels();
    clap_audio_buffer_t output {};
    // The plug-in writes straight into the caller's buffer, so nothing is copied afterwards.
    output.data32 = const_cast<float**> (buffer.getArrayOfWritePointers());
    output.channel_count = (uint32_t) channels;

    clap_process_t process {};
    // In CLAP, -1 says that the host offers no steady sample counter.
    process.steady_time = -1;
    process.frames_count = (uint32_t) buffer.getNumSamples();
    process.audio_outputs = &output;
    process.audio_outputs_count = 1;
    process.in_events = in.input();
    process.out_events = out.output();

    // The thread check answers by this flag, so it has to span exactly the process() call.
    processing = true;
    const auto status = instance->process (instance, &process);
    processing = false;
    // After an error the buffer's contents cannot be relied on, so silence replaces them. Events
    // sent back are still read.
    if (status == CLAP_PROCESS_ERROR)
        buffer.clear();
    handleOutput();
}

void ClapHostedInstance::handleOutput() noexcept
{
    for (uint32_t i = 0; i < out.size(); ++i)
    {
        const auto* event = out.get (i);
        // Type numbers have meaning only within their event space, so the space is checked before
        // the type.
        if (event->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;
        if (event->type == CLAP_EVENT_PARAM_VALUE)
        {
            const auto* value = reinterpret_cast<const clap_event_param_value_t*> (event);
            // An id that start() did not register is ignored.
            if (const auto found = byId.find (value->param_id); found != byId.end())
                found->second->heard (value->value);
        }
    }
}

int ClapHostedInstance::getNumPrograms()
{
    return programs != nullptr ? (int) programs->count (instance) : 0;
}

void ClapHostedInstance::setCurrentProgram (int index)
{
    // A negative index must be caught before the cast, which would turn -1 into 4294967295.
    // program moves only when the plug-in accepts the choice, so getCurrentProgram() reports the
    // last accepted one.
    if (programs != nullptr && index >= 0 && programs->select (instance, (uint32_t) index))
        program = index;
}

const juce::String ClapHostedInstance::getProgramName (int index)
{
    char text[256] = {};
    if (programs != nullptr && index >= 0 && programs->get_name (instance, (uint32_t) index, text, sizeof (text)))
        return juce::String::fromUTF8 (text);
    return {};
}

void ClapHostedInstance::getStateInformation (juce::MemoryBlock& destination)
{
    destination.reset();
    if (state == nullptr)
        return;
    clap_ostream_t stream { &destination,
                            [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
                            {
                                static_cast<juce::MemoryBlock*> (s->ctx)->append (data, (size_t) size);
                                // The whole chunk is always taken, so the plug-in never has to
                                // repeat a partial write.
                                return (int64_t) size;
                            } };
    // A failed save may already have written something; dropping it leaves an empty block instead
    // of half a state.
    if (! state->save (instance, &stream))
        destination.reset();
}

void ClapHostedInstance::setStateInformation (const void* data, int size)
{
    if (state == nullptr || data == nullptr || size <= 0)
        return;
    // The stream reads the caller's memory without copying it, which is enough because load() is
    // done with it before this method returns.
    juce::MemoryInputStream input (data, (size_t) size, false);
    // Hands out at most 1 MiB a call, which also keeps a 64-bit request within int. A plug-in
    // asking for 3 MiB needs three reads, and 0 marks the end.
    clap_istream_t stream { &input, [] (const clap_istream_t* s, void* buffer, uint64_t bytes) -> int64_t {
                               return static_cast<juce::MemoryInputStream*> (s->ctx)->read (
                                   buffer, (int) std::min<uint64_t> (bytes, 1u << 20));
                           } };
    state->load (instance, &stream);
    // The wrappers would otherwise go on showing the values from before the load.
    readValues();
}
}

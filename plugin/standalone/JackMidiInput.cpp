/*
 * Receives MIDI events on a JACK client and queues them, with times, in the player's collector.
 * open() sets up the client and close() frees it, while process() and serverShutDown() are called
 * by JACK on threads of its own. The atomic serverGone carries the news of a stopped server from
 * there to isOpen() and close().
 */
#include "plugin/standalone/JackMidiInput.h"

#include <jack/midiport.h>

JackMidiInput::JackMidiInput (juce::MidiMessageCollector& messagesForThePlayer) noexcept
    : collector (messagesForThePlayer)
{
}

JackMidiInput::~JackMidiInput()
{
    close();
}

bool JackMidiInput::open (const juce::String& clientName)
{
    close();

    jack_status_t status {};
    // JackNoStartServer makes this fail when no server is running instead of launching one.
    client = jack_client_open ((clientName + " MIDI").toRawUTF8(), JackNoStartServer, &status);
    if (client == nullptr)
        return false;

    // Cleared before the shutdown callback is registered, so a server that stops during the set-up
    // is not forgotten.
    serverGone = false;
    sampleRate = (double) jack_get_sample_rate (client);
    port = jack_port_register (client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | JackPortIsTerminal, 0);
    jack_set_process_callback (client, process, this);
    jack_on_shutdown (client, serverShutDown, this);

    // process() uses port and sampleRate, so both are set before activation lets it run.
    if (port == nullptr || jack_activate (client) != 0)
    {
        close();
        return false;
    }
    return true;
}

void JackMidiInput::close()
{
    // A second call finds no client and does nothing, so open() and the destructor can call this
    // in any state.
    if (client == nullptr)
        return;

    // After the server has gone the client is only freed: it can no longer be deactivated.
    if (! serverGone.load())
        jack_deactivate (client);
    jack_client_close (client);
    client = nullptr;
    port = nullptr;
}

juce::String JackMidiInput::getPortName() const
{
    return port != nullptr ? juce::String (jack_port_name (port)) : juce::String();
}

int JackMidiInput::process (jack_nframes_t numFrames, void* self)
{
    auto& input = *static_cast<JackMidiInput*> (self);
    auto* buffer = jack_port_get_buffer (input.port, numFrames);
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;

    for (jack_nframes_t i = 0, count = jack_midi_get_event_count (buffer); i < count; ++i)
    {
        jack_midi_event_t event {};
        if (jack_midi_event_get (&event, buffer, i) != 0 || event.size == 0)
            continue;

        // The collector places each message by its time: its offset in this period, from now.
        juce::MidiMessage message (event.buffer, (int) event.size, now + event.time / input.sampleRate);
        input.collector.addMessageToQueue (message);
    }
    return 0;
}

void JackMidiInput::serverShutDown (void* self)
{
    // Only the flag is set here; freeing the client is left to close().
    static_cast<JackMidiInput*> (self)->serverGone = true;
}

#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <jack/jack.h>

#include <atomic>

// A JACK MIDI input of the Standalone's own, which the framework's JACK device
// does not offer: whatever is connected to it (a controller through JACK or
// PipeWire, a sequencer, another program) plays the instrument. It is a client
// of its own on the running JACK server, "<name> MIDI" with one port, "in".
class JackMidiInput
{
public:
    explicit JackMidiInput (juce::MidiMessageCollector& messagesForThePlayer) noexcept;
    ~JackMidiInput();

    // Opens the client on the running server; false when there is none.
    bool open (const juce::String& clientName);
    void close();

    // Open, and its server still running.
    bool isOpen() const noexcept { return client != nullptr && ! serverGone.load(); }

    juce::String getPortName() const;

private:
    static int process (jack_nframes_t numFrames, void* self);
    static void serverShutDown (void* self);

    juce::MidiMessageCollector& collector;
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    double sampleRate = 48000.0;
    std::atomic<bool> serverGone { false };
};

#pragma once

#include "host/ClapEventList.h"
#include "host/ClapModule.h"

#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/host.h>
#include <clap/plugin.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <thread>

struct qel_clap_plugin_factory_programs;

namespace qel::host
{
// A CLAP plug-in behind the framework's plug-in interface, so that whatever plays
// a VST3 plays a CLAP the same way: notes go as CLAP notes, other MIDI as MIDI,
// parameters as value events at the start of the next block, state through the
// state extension. The thread that made it is the main thread; processBlock runs
// as the audio thread.
class ClapHostedInstance final : public juce::AudioPluginInstance
{
public:
    // Null, with `error` set, where the plug-in cannot be made or started.
    static std::unique_ptr<ClapHostedInstance> create (std::shared_ptr<ClapModule> module,
                                                       const clap_plugin_descriptor_t& descriptor, juce::String& error);
    ~ClapHostedInstance() override;

    void fillInPluginDescription (juce::PluginDescription& description) const override;
    const juce::String getName() const override { return name; }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioPluginInstance::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // CLAP 1.1 has no tail: the renderer stops at silence.
    double getTailLengthSeconds() const override { return 3600.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override;
    int getCurrentProgram() override { return program; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int size) override;

private:
    class Parameter;

    ClapHostedInstance (std::shared_ptr<ClapModule> module, const clap_plugin_descriptor_t& descriptor);
    bool start (juce::String& error);
    void readValues();
    void queueValue (clap_id id, double value);
    const void* hostExtension (const char* id) const noexcept;
    void handleOutput() noexcept;

    std::shared_ptr<ClapModule> module;
    juce::String name, identifier, version, vendor;
    clap_host_t host {};
    const clap_plugin_t* instance = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const qel_clap_plugin_factory_programs* programs = nullptr;
    std::thread::id mainThread = std::this_thread::get_id();
    bool processing = false, active = false;
    int program = 0;
    std::map<clap_id, Parameter*> byId;
    std::map<clap_id, double> pending;
    ClapEventList in, out;
    int32_t noteIds = 0;
};
}

#pragma once

#include <clap/events.h>
#include <clap/ext/params.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace qel::clap
{
// The processor's parameters as CLAP sees them: ids, ranges and texts as the
// VST3 gives them, values in their own units. Values the host sets are applied
// before the block, as the VST3 applies them; changes from anywhere else (the
// editor, a program) go back to the host as events, framed by the editor's gestures.
class ClapParameters final : private juce::AudioProcessorListener
{
public:
    static constexpr int maximumParameters = 16;

    ClapParameters (juce::AudioProcessor& processor, const clap_host_t& host);
    ~ClapParameters() override;

    // The VST3's parameter id for the same parameter.
    static clap_id idOf (const juce::String& parameterId);

    uint32_t count() const noexcept { return (uint32_t) numParameters; }
    bool info (uint32_t index, clap_param_info_t& info) const;
    bool value (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* text, uint32_t capacity) const;
    bool textToValue (clap_id id, const char* text, double& value) const;

    // A value event from the host. Any thread that may set parameters: the
    // processor hears of it through the parameter's listeners, as in the VST3.
    void apply (const clap_event_param_value_t& event) noexcept;

    // Tells the host what changed other than by its own events since it last heard.
    void report (const clap_output_events_t& out) noexcept;

    // The host reads every value anew (after a state or program was loaded). [main-thread]
    void rescan() const;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    int indexOf (clap_id id) const noexcept;
    void push (const clap_output_events_t& out, uint16_t type, int index, double value = 0.0) const noexcept;

    juce::AudioProcessor& processor;
    const clap_host_t& host;
    const clap_host_params_t* hostParams = nullptr;
    std::array<juce::RangedAudioParameter*, maximumParameters> parameters {};
    std::array<clap_id, maximumParameters> ids {};
    int numParameters = 0;

    // What the host last heard of each value (normalised), and the editor's gestures.
    std::array<std::atomic<float>, maximumParameters> heard {};
    std::array<std::atomic<unsigned>, maximumParameters> begun {}, ended {};
    std::array<unsigned, maximumParameters> begunReported {}, endedReported {};
};
}

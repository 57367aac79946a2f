/*
 * Keeps a table of the processor's ranged parameters and moves their values between the host's
 * plain units and JUCE's 0 to 1. apply() takes in the host's values and notes them in heard;
 * report() compares the current values with heard and sends only the differences. The gesture
 * callbacks merely count, and report() turns a changed count into a begin or end event. The table
 * is filled in the constructor and keeps its size and order from then on.
 */
#include "ClapParameters.h"

#include <cstring>

namespace qel::clap
{
namespace
{
void copyText (const juce::String& text, char* destination, uint32_t capacity)
{
    // With no capacity there is no room even for the terminating null.
    if (capacity == 0)
        return;
    text.copyToUTF8 (destination, capacity);
}
}

ClapParameters::ClapParameters (juce::AudioProcessor& processorToShow, const clap_host_t& hostToTell)
    : processor (processorToShow),
      host (hostToTell)
{
    hostParams = static_cast<const clap_host_params_t*> (host.get_extension (&host, CLAP_EXT_PARAMS));
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Skipped parameters leave no gap, so a slot matches the processor's own index, which the
        // gesture callbacks use, only while nothing before it is skipped.
        if (ranged == nullptr || numParameters == maximumParameters)
            continue;
        const auto index = (size_t) numParameters++;
        parameters[index] = ranged;
        ids[index] = idOf (ranged->getParameterID());
        // The starting values count as known to the host, so the first report() sends only those
        // that have changed since.
        heard[index] = ranged->getValue();
    }
    // This comes last because the callbacks rely on the table filled above.
    processor.addListener (this);
}

ClapParameters::~ClapParameters()
{
    processor.removeListener (this);
}

clap_id ClapParameters::idOf (const juce::String& parameterId)
{
    // The id depends on the parameter's text id alone, so changing the order of the parameters
    // leaves it as it was.
    return (clap_id) juce::VST3ClientExtensions::convertJuceParameterId (parameterId, true);
}

int ClapParameters::indexOf (clap_id id) const noexcept
{
    for (int i = 0; i < numParameters; ++i)
        if (ids[(size_t) i] == id)
            return i;
    return -1;
}

bool ClapParameters::info (uint32_t index, clap_param_info_t& info) const
{
    if (index >= count())
        return false;
    const auto& parameter = *parameters[index];
    const auto& range = parameter.getNormalisableRange();
    // Fields not set below, such as the module path and the cookie, stay empty.
    std::memset (&info, 0, sizeof (info));
    info.id = ids[index];
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (parameter.isDiscrete())
        info.flags |= CLAP_PARAM_IS_STEPPED;
    copyText (parameter.getName (CLAP_NAME_SIZE - 1), info.name, CLAP_NAME_SIZE);
    info.min_value = range.start;
    info.max_value = range.end;
    info.default_value = parameter.convertFrom0to1 (parameter.getDefaultValue());
    return true;
}

bool ClapParameters::value (clap_id id, double& value) const
{
    const auto index = indexOf (id);
    if (index < 0)
        return false;
    const auto& parameter = *parameters[(size_t) index];
    value = parameter.convertFrom0to1 (parameter.getValue());
    return true;
}

bool ClapParameters::valueToText (clap_id id, double value, char* text, uint32_t capacity) const
{
    const auto index = indexOf (id);
    if (index < 0 || text == nullptr || ! std::isfinite (value))
        return false;
    const auto& parameter = *parameters[(size_t) index];
    // The length is capped at 1024 before the cast, so a huge capacity does not turn into a
    // negative int.
    copyText (parameter.getText (parameter.convertTo0to1 ((float) value), (int) std::min (capacity, 1024u)), text, capacity);
    return true;
}

bool ClapParameters::textToValue (clap_id id, const char* text, double& value) const
{
    const auto index = indexOf (id);
    if (index < 0 || text == nullptr)
        return false;
    const auto& parameter = *parameters[(size_t) index];
    value = parameter.convertFrom0to1 (parameter.getValueForText (juce::String::fromUTF8 (text)));
    return std::isfinite (value);
}

void ClapParameters::apply (const clap_event_param_value_t& event) noexcept
{
    const auto index = indexOf (event.param_id);
    if (index < 0 || ! std::isfinite (event.value))
        return;
    auto& parameter = *parameters[(size_t) index];
    const auto normalised = parameter.convertTo0to1 ((float) event.value);
    // Recorded even when the value already matches: if the editor has just moved the parameter to
    // 0.7 and the host sends the same, report() has nothing to send back.
    heard[(size_t) index] = normalised;
    if (juce::exactlyEqual (parameter.getValue(), normalised))
        return;
    parameter.setValue (normalised);
    // setValue() does not notify the parameter's listeners, so they are told separately.
    parameter.sendValueChangedMessageToListeners (normalised);
}

void ClapParameters::push (const clap_output_events_t& out, uint16_t type, int index, double value) const noexcept
{
    if (type == CLAP_EVENT_PARAM_VALUE)
    {
        clap_event_param_value_t event {};
        event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
        event.param_id = ids[(size_t) index];
        // -1 in these four fields addresses the parameter as a whole, not a single note.
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = value;
        out.try_push (&out, &event.header);
        return;
    }
    clap_event_param_gesture_t event {};
    event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    event.param_id = ids[(size_t) index];
    out.try_push (&out, &event.header);
}

void ClapParameters::report (const clap_output_events_t& out) noexcept
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto slot = (size_t) i;
        // The begin count is read before the value and the end count after it, so the events go
        // out as begin, value, end. Counts are only checked for a difference: three gestures since
        // the last report come out as one begin and one end.
        const auto begins = begun[slot].load();
        if (begins != begunReported[slot])
            push (out, CLAP_EVENT_PARAM_GESTURE_BEGIN, i);

        const auto normalised = parameters[slot]->getValue();
        if (! juce::exactlyEqual (normalised, heard[slot].load()))
        {
            // This stores the value that is sent, not a second reading, so a change made in the
            // meantime is found by the next report.
            heard[slot] = normalised;
            push (out, CLAP_EVENT_PARAM_VALUE, i, parameters[slot]->convertFrom0to1 (normalised));
        }

        const auto ends = ended[slot].load();
        if (ends != endedReported[slot])
            push (out, CLAP_EVENT_PARAM_GESTURE_END, i);
        begunReported[slot] = begins;
        endedReported[slot] = ends;
    }
}

void ClapParameters::rescan() const
{
    if (hostParams != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);
}

void ClapParameters::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    // From the editor, on the message thread: the host flushes and hears it. A
    // change on the audio thread is reported by the block that makes it.
    if (hostParams != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        hostParams->request_flush (&host);
}

void ClapParameters::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    // No flush is requested yet; a value change on the message thread or the end of the gesture
    // does that.
    if (index >= 0 && index < numParameters)
        ++begun[(size_t) index];
}

void ClapParameters::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (index >= 0 && index < numParameters)
        ++ended[(size_t) index];
    // Requested even if the value never moved, so that the host still gets the end of the gesture.
    if (hostParams != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        hostParams->request_flush (&host);
}
}

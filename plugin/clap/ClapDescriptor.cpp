/*
 * Gives the host one static descriptor, built on the first call and kept from then on, since the
 * host goes on using the pointers in it.
 */
#include "ClapDescriptor.h"

#include <clap/plugin-features.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace qel::clap
{
const clap_plugin_descriptor_t& descriptor() noexcept
{
    // The closing nullptr tells the host where the list ends.
    static const char* features[] = { CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER, CLAP_PLUGIN_FEATURE_STEREO,
                                      CLAP_PLUGIN_FEATURE_MONO, nullptr };
    static const clap_plugin_descriptor_t described {
        CLAP_VERSION_INIT,        pluginId,        JucePlugin_Name, JucePlugin_Manufacturer, "", "", "",
        JucePlugin_VersionString, JucePlugin_Desc, features,
    };
    return described;
}
}

/*
 * Answers every request for a CLAP instrument with an error and no instance.
 */
#include "host/PluginHost.h"

namespace qel::host
{
LoadedPlugin loadClapInstrument (const juce::File& file, double, int)
{
    return { nullptr, "this build has no CLAP host (CLAP's headers were missing when it was built): " + file.getFullPathName() };
}
}

// The module's entry point: one plug-in, the instrument.
#include "ClapDescriptor.h"
#include "SorvekClap.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>

namespace
{
uint32_t pluginCount (const clap_plugin_factory_t*)
{
    return 1;
}

const clap_plugin_descriptor_t* pluginDescriptor (const clap_plugin_factory_t*, uint32_t index)
{
    // Index 0 is the only one, in line with pluginCount().
    return index == 0 ? &qel::clap::descriptor() : nullptr;
}

const clap_plugin_t* createPlugin (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    if (host == nullptr || pluginId == nullptr || std::strcmp (pluginId, qel::clap::pluginId) != 0
        || ! clap_version_is_compatible (host->clap_version))
        return nullptr;
    // No pointer is kept here: the host owns the plug-in and ends it through the plug-in's own
    // destroy call.
    return (new qel::clap::SorvekClap (*host))->plugin();
}

const clap_plugin_factory_t factory { pluginCount, pluginDescriptor, createPlugin };

bool entryInit (const char*)
{
    // Returning false would make the host give up the module.
    return true;
}

void entryDeinit() {}

const void* entryFactory (const char* factoryId)
{
    // Hosts may ask for other kinds of factory; null tells them there is none.
    return factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
}
}

// Hosts look this symbol up by its exact name, hence the C linkage and the export.
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry { CLAP_VERSION_INIT, entryInit, entryDeinit, entryFactory };

/*
 * Loads a shared library, starts it through its clap_entry symbol and keeps the plug-in factory it
 * hands out. open() returns a module only once the factory is there, so the other methods use it
 * unchecked. On failure the last shared pointer goes, and the destructor closes the library.
 */
#include "host/ClapModule.h"

#include <clap/plugin-features.h>

#include <cstring>
#include <dlfcn.h>

namespace qel::host
{
std::shared_ptr<ClapModule> ClapModule::open (const juce::File& file, juce::String& error)
{
    std::shared_ptr<ClapModule> module (new ClapModule());
    const auto path = file.getFullPathName();
    // RTLD_NOW makes unresolved functions fail here, not in the middle of playing; RTLD_LOCAL
    // keeps the module's symbols out of other libraries' lookups.
    module->library = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (module->library == nullptr)
    {
        error = "cannot load " + path + ": " + juce::String (dlerror());
        return nullptr;
    }

    module->entry = static_cast<const clap_plugin_entry_t*> (dlsym (module->library, "clap_entry"));
    if (module->entry == nullptr || ! clap_version_is_compatible (module->entry->clap_version))
    {
        error = "not a CLAP module this host can use: " + path;
        return nullptr;
    }
    if (! module->entry->init (path.toRawUTF8()))
    {
        // Cleared because deinit() must not follow an init() that failed.
        module->entry = nullptr;
        error = "the CLAP module refused to start: " + path;
        return nullptr;
    }

    module->pluginFactory = static_cast<const clap_plugin_factory_t*> (module->entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    if (module->pluginFactory == nullptr)
    {
        error = "the CLAP module has no plug-in factory: " + path;
        return nullptr;
    }
    return module;
}

ClapModule::~ClapModule()
{
    // deinit() is code inside the library, so it has to run before dlclose() unmaps it.
    if (entry != nullptr)
        entry->deinit();
    if (library != nullptr)
        dlclose (library);
}

const clap_plugin_descriptor_t* ClapModule::firstInstrument() const noexcept
{
    const auto count = pluginFactory->get_plugin_count (pluginFactory);
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* descriptor = pluginFactory->get_plugin_descriptor (pluginFactory, i);
        if (descriptor == nullptr || descriptor->features == nullptr)
            continue;
        // The feature list ends with a null pointer. The descriptor returned belongs to the module
        // and must not be used after it.
        for (auto* const* feature = descriptor->features; *feature != nullptr; ++feature)
            if (std::strcmp (*feature, CLAP_PLUGIN_FEATURE_INSTRUMENT) == 0)
                return descriptor;
    }
    return nullptr;
}
}

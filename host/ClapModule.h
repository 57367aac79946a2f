#pragma once

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <juce_core/juce_core.h>

#include <memory>

namespace qel::host
{
// A CLAP module loaded as a host loads it: opened, its entry initialised with
// its own path, and closed again, in that order, when the last user lets go.
class ClapModule
{
public:
    ~ClapModule();

    // Null, with `error` set, where the file is no CLAP module.
    static std::shared_ptr<ClapModule> open (const juce::File& file, juce::String& error);

    const clap_plugin_factory_t& factory() const noexcept { return *pluginFactory; }

    // The first plug-in whose features name it an instrument, or null.
    const clap_plugin_descriptor_t* firstInstrument() const noexcept;

private:
    ClapModule() = default;

    void* library = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* pluginFactory = nullptr;
};
}

#pragma once

// An extension of QEL Audio's own to CLAP 1.1, whose stable extensions have no
// presets: the plug-in's factory programs, as the VST3 and LV2 list them, for a
// host that knows this extension (sorvek-render). C, like CLAP itself.

#include <clap/plugin.h>

#ifdef __cplusplus
extern "C"
{
#endif

    static const char QEL_CLAP_EXT_FACTORY_PROGRAMS[] = "com.qel-audio.factory-programs/1";

    typedef struct qel_clap_plugin_factory_programs
    {
        // [main-thread]
        uint32_t (*count) (const clap_plugin_t* plugin);

        // Copies the name of program `index` into `name`, cut to `capacity` bytes with its terminator. [main-thread]
        bool (*get_name) (const clap_plugin_t* plugin, uint32_t index, char* name, uint32_t capacity);

        // Sets the parameters as program `index` has them; the host reads them again. [main-thread]
        bool (*select) (const clap_plugin_t* plugin, uint32_t index);
    } qel_clap_plugin_factory_programs_t;

#ifdef __cplusplus
}
#endif

#pragma once

#include <clap/plugin.h>

namespace qel::clap
{
// Stable from the first release: hosts find the plug-in and saved sessions by it.
constexpr const char* pluginId = "com.qel-audio.sorvek";

const clap_plugin_descriptor_t& descriptor() noexcept;
}

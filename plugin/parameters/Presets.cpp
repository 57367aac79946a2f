/*
 * Supplies the built-in presets as names with lists of parameter identifiers and plain values.
 * Material is a choice's index written as a float, not a 0 to 1 host value. Each preset sets
 * material, decay, bright and strike; inharm and drive appear only where listed.
 */
#include "plugin/parameters/Presets.h"

namespace Presets
{
const std::vector<Preset>& getFactoryPresets()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<Preset> presets {
        { "Church Bell", { { "material", 0.0f }, { "decay", 0.8f }, { "bright", 0.5f }, { "strike", 0.4f } } },
        { "Marimba", { { "material", 1.0f }, { "decay", 0.25f }, { "bright", 0.4f }, { "strike", 0.5f } } },
        { "Wine Glass", { { "material", 2.0f }, { "decay", 0.7f }, { "bright", 0.6f }, { "strike", 0.1f } } },
        { "Hand Drum", { { "material", 3.0f }, { "decay", 0.3f }, { "bright", 0.3f }, { "strike", 0.6f } } },
        { "Glass Pad",
          { { "material", 2.0f }, { "decay", 0.95f }, { "bright", 0.45f }, { "strike", 0.05f }, { "inharm", 0.1f } } },
        { "Gamelan",
          { { "material", 0.0f },
            { "decay", 0.55f },
            { "bright", 0.7f },
            { "strike", 0.5f },
            { "inharm", 0.6f },
            { "drive", 0.2f } } },
        { "Music Box", { { "material", 1.0f }, { "decay", 0.4f }, { "bright", 0.8f }, { "strike", 0.3f } } },
        { "Deep Gong", { { "material", 0.0f }, { "decay", 1.0f }, { "bright", 0.2f }, { "strike", 0.6f }, { "inharm", 0.8f } } },
    };
    return presets;
}
}

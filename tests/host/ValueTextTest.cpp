#include "BuildPaths.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
struct Steps
{
    const char* id;
    int count;
    std::function<float (int)> normalised; // of step i, by the parameter's own range
};

// Every step of every parameter: 0.1 % on the six percent knobs, 0.1 dB on the
// volume's skewed range, the four materials.
const Steps steps[] = {
    { "material", 4, [] (int i) { return (float) i / 3.0f; } },
    { "decay", 1001, [] (int i) { return (float) i / 1000.0f; } },
    { "bright", 1001, [] (int i) { return (float) i / 1000.0f; } },
    { "strike", 1001, [] (int i) { return (float) i / 1000.0f; } },
    { "inharm", 1001, [] (int i) { return (float) i / 1000.0f; } },
    { "space", 1001, [] (int i) { return (float) i / 1000.0f; } },
    { "drive", 1001, [] (int i) { return (float) i / 1000.0f; } },
    { "volume", 661, [] (int i) { return std::pow ((float) i / 660.0f, 2.5f); } },
};
}

TEST (ValueText, TheTextOfEveryStepReadsBackThroughTheHostInterface)
{
    // A host that converts both ways, as some show and store values: the text the
    // plug-in writes for a value (getParamStringByValue) must read back
    // (getParamValueByString) to a value that shows the very same text.
    auto loaded = qel::host::loadVst3Instrument (juce::File (qel::test::builtVst3Bundle), 48000.0, 512);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    for (const auto& parameterSteps : steps)
    {
        auto* parameter = qel::host::findParameter (plugin, parameterSteps.id);
        ASSERT_NE (parameter, nullptr) << parameterSteps.id;
        int mismatches = 0;
        for (int i = 0; i < parameterSteps.count; ++i)
        {
            const auto text = parameter->getText (parameterSteps.normalised (i), 128);
            const auto readBack = parameter->getText (parameter->getValueForText (text), 128);
            if (readBack != text && ++mismatches <= 3)
                ADD_FAILURE() << parameterSteps.id << ": \"" << text << "\" reads back as \"" << readBack << "\"";
        }
        EXPECT_EQ (mismatches, 0) << parameterSteps.id;
    }
}

#include "PluginLocation.h"

#include <gtest/gtest.h>

// Which bundle sorvek-render plays when none is named.
TEST (PluginLocation, BuildTreeThenTheUsersFolderThenBesideTheProgramThenTheSystem)
{
    const auto scratch = juce::File::createTempFile ("plugin-location");
    const auto home = scratch.getChildFile ("home");
    const auto prefix = scratch.getChildFile ("prefix");
    const auto build = scratch.getChildFile ("build");
    const auto name = juce::String ("QEL SORVEK.vst3");

    qel::render::PluginSearch search { prefix.getChildFile ("bin/sorvek-render"), build.getChildFile ("sorvek-render"),
                                       build.getChildFile (name), home };

    // Installed nowhere yet: the place the installation beside the program would use.
    EXPECT_EQ (qel::render::defaultPlugin (search), prefix.getChildFile ("lib/vst3").getChildFile (name));

    prefix.getChildFile ("lib/vst3").getChildFile (name).createDirectory();
    EXPECT_EQ (qel::render::defaultPlugin (search), prefix.getChildFile ("lib/vst3").getChildFile (name));

    home.getChildFile (".vst3").getChildFile (name).createDirectory();
    EXPECT_EQ (qel::render::defaultPlugin (search), home.getChildFile (".vst3").getChildFile (name));

    // Run from the build tree, it plays what the build made, whatever is installed.
    search.runningProgram = search.builtProgram;
    EXPECT_EQ (qel::render::defaultPlugin (search), build.getChildFile (name));

    scratch.deleteRecursively();
}

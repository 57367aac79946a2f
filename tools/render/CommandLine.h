#pragma once

#include <juce_core/juce_core.h>

#include <iosfwd>

namespace qel::render
{
// The whole of sorvek-render; returns the process exit code.
int runCommandLine (const juce::StringArray& arguments, const juce::File& defaultPlugin, std::ostream& out, std::ostream& err,
                    bool progressOnErr);
}

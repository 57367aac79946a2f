#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Reads the framework's binary tree format (ValueTree::writeToStream) from a blob
// that may be truncated, corrupt or hostile. Well-formed and truncated blobs read
// exactly as ValueTree::readFromData reads them; counts that claim more than the
// blob holds and nesting deeper than any saved state are cut short instead of
// being allocated or recursed into, and text that is not valid UTF-8 ends the
// data, so that whatever is read can be saved and read back unchanged.
namespace StateReader
{
juce::ValueTree read (const void* data, size_t numBytes);
}

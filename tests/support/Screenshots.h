#pragma once

#include "BuildPaths.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

// Writes what a test saw to build/screenshots/NAME as a PNG and says where;
// returns whether it was written.
inline bool saveScreenshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (qel::test::screenshotFolder);
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
        return false;
    std::cout << "Editor screenshot: " << file.getFullPathName() << std::endl;
    return true;
}

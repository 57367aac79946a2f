#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

namespace
{
// Xlib's default handler ends the process on any protocol error. Hosts install
// their own; on a bare virtual display without a window manager some window
// properties are missing, and the window tests must not die of that.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
}

int main (int argc, char** argv)
{
    XSetErrorHandler (ignoreXError);
    const juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

// The benchmarks' entry point: the framework's GUI runtime, then Google Benchmark.
#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

namespace
{
// Xlib's default handler ends the process on any protocol error; a bare virtual
// display without a window manager lacks some window properties.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
}

int main (int argc, char** argv)
{
    XSetErrorHandler (ignoreXError);
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::ScopedNoDenormals noDenormals;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

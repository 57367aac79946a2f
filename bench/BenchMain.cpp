// The benchmarks' entry point: the framework's GUI runtime, then Google Benchmark.
#include "dsp/KernelDispatch.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Xlib's default handler ends the process on any protocol error; a bare virtual
// display without a window manager lacks some window properties.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

// QEL_KERNELS=<variant> runs the engine on that variant, to measure what a
// processor without the fastest one gets.
bool chooseKernels()
{
    const char* wanted = std::getenv ("QEL_KERNELS");
    if (wanted == nullptr)
        return true;
    for (const auto& variant : qel::kernelsForThisProcessor())
        if (std::strcmp (variant.name, wanted) == 0)
        {
            qel::useKernels (variant);
            return true;
        }
    std::fprintf (stderr, "QEL_KERNELS: this processor runs");
    for (const auto& variant : qel::kernelsForThisProcessor())
        std::fprintf (stderr, " %s", variant.name);
    std::fprintf (stderr, "\n");
    return false;
}
}

int main (int argc, char** argv)
{
    XSetErrorHandler (ignoreXError);
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::ScopedNoDenormals noDenormals;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv) || ! chooseKernels())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// What a host process spends with the plug-in's editor open: the built VST3
// bundle loaded as a DAW loads it, its editor in a window on the display, and an
// audio thread paced like a sound card's. Reports the process's CPU time per
// second of wall time: with the editor open and the host waiting, then with silent
// blocks processed, then with eight voices sounding (the meter moving), and writes the window as the X server shows it
// (default state and one program) to the folder given. The window is drawn at a
// host's content scale, and at the editor's own zoom (a user of the bench's own
// whose preference holds it).
//   sorvek_editor_bench [--seconds N] [--scale S] [--zoom PERCENT] [--screenshots DIR] [--plugin BUNDLE.vst3]
#include "host/PluginHost.h"
#include "host/WindowCapture.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <X11/Xlib.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1.0e-6 + (double) usage.ru_stime.tv_sec
           + (double) usage.ru_stime.tv_usec * 1.0e-6;
}

// Blocks at the pace of a sound card; with `sounding`, eight notes restruck every second.
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& pluginToRun, bool sounding)
        : plugin (pluginToRun),
          thread ([this, sounding] { run (sounding); })
    {
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

private:
    void run (bool sounding)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        const auto period = std::chrono::duration<double> (blockSize / rate);
        auto next = std::chrono::steady_clock::now();
        for (long block = 0; ! stop; ++block)
        {
            juce::MidiBuffer midi;
            if (sounding && block % (long) (rate / blockSize) == 0)
                for (int v = 0; v < 8; ++v)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * v, 0.9f), v);
            buffer.clear();
            plugin.processBlock (buffer, midi);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false };
    std::thread thread;
};

// The process's CPU time per second of wall time over a stretch of the message loop.
class CpuMeter
{
public:
    CpuMeter()
        : cpuStart (processCpuSeconds()),
          wallStart (std::chrono::steady_clock::now())
    {
    }

    double share() const
    {
        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        return (processCpuSeconds() - cpuStart) / wall;
    }

private:
    double cpuStart;
    std::chrono::steady_clock::time_point wallStart;
};

// Steps run one after another on the message loop, each after its delay, while the
// loop waits for messages as a host's does (the framework's timed loop would poll).
struct Step
{
    double delaySeconds;
    std::function<void()> action;
};

void runOnMessageLoop (std::vector<Step> steps)
{
    auto remaining = std::make_shared<std::vector<Step>> (std::move (steps));
    auto next = std::make_shared<std::function<void()>>();
    *next = [remaining, next]
    {
        if (remaining->empty())
        {
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }
        auto step = remaining->front();
        remaining->erase (remaining->begin());
        juce::Timer::callAfterDelay ((int) (step.delaySeconds * 1000.0),
                                     [step, next]
                                     {
                                         step.action();
                                         (*next)();
                                     });
    };
    (*next)();
    juce::MessageManager::getInstance()->runDispatchLoop();
    *next = nullptr;
}

// What the X server shows of the window.
void writeScreenshot (juce::Component& editor, const juce::File& file)
{
    if (editor.getPeer() == nullptr)
        return;
    const auto image = qel::host::captureWindow ((unsigned long) (juce::pointer_sized_uint) editor.getPeer()->getNativeHandle(),
                                                 editor.getWidth(), editor.getHeight());
    if (image.isNull())
        return;

    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
    std::printf ("screenshot: %s\n", file.getFullPathName().toRawUTF8());
}

int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
}

int main (int argc, char** argv)
{
    XSetErrorHandler (ignoreXError);
    const juce::ScopedJuceInitialiser_GUI juce;
    double seconds = 15.0;
    float scale = 1.0f;
    int zoom = 100;
    juce::File screenshots;
    auto bundle = juce::File (QEL_BUILT_VST3_BUNDLE);
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), value (argv[i + 1]);
        if (option == "--seconds")
            seconds = value.getDoubleValue();
        else if (option == "--scale")
            scale = value.getFloatValue();
        else if (option == "--zoom")
            zoom = value.getIntValue();
        else if (option == "--screenshots")
            screenshots = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--plugin")
            bundle = juce::File::getCurrentWorkingDirectory().getChildFile (value);
    }
    const juce::TemporaryFile user;
    user.getFile().getChildFile ("qel-sorvek/editor.conf").create();
    user.getFile().getChildFile ("qel-sorvek/editor.conf").replaceWithText ("zoom=" + juce::String (zoom) + "\n");
    setenv ("XDG_CONFIG_HOME", user.getFile().getFullPathName().toRawUTF8(), 1);

    auto loaded = qel::host::loadVst3Instrument (bundle, rate, blockSize);
    if (loaded.instance == nullptr)
    {
        std::fprintf (stderr, "%s\n", loaded.error.toRawUTF8());
        return 1;
    }
    auto& plugin = *loaded.instance;
    plugin.setPlayConfigDetails (0, 2, rate, blockSize);
    plugin.prepareToPlay (rate, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->setScaleFactor (scale);

    std::vector<Step> steps;
    if (screenshots != juce::File())
    {
        screenshots.createDirectory();
        steps.push_back ({ 1.0, [&] { writeScreenshot (*editor, screenshots.getChildFile ("editor-default.png")); } });
        steps.push_back ({ 0.0, [&] { plugin.setCurrentProgram (3); } });
        steps.push_back ({ 0.5, [&] { writeScreenshot (*editor, screenshots.getChildFile ("editor-program-3.png")); } });
        steps.push_back ({ 0.0, [&] { plugin.setCurrentProgram (0); } });
    }

    std::printf ("%s, editor open at a scale of %.2f and a zoom of %d %% (%d x %d), %.0f s each (CPU time of this process "
                 "per second):\n",
                 bundle.getFileName().toRawUTF8(), (double) scale, zoom, editor->getWidth(), editor->getHeight(), seconds);
    std::unique_ptr<AudioThread> audio;
    std::unique_ptr<CpuMeter> meter;
    const auto measure = [&] (const char* what, bool processing, bool sounding)
    {
        steps.push_back ({ 1.0, [&, processing, sounding]
                           {
                               if (processing)
                                   audio = std::make_unique<AudioThread> (plugin, sounding);
                               meter = std::make_unique<CpuMeter>();
                           } });
        steps.push_back ({ seconds, [&, what]
                           {
                               std::printf ("  %s %5.2f %% of one core\n", what, 100.0 * meter->share());
                               audio.reset();
                           } });
    };
    measure ("waiting, no audio processing:", false, false);
    measure ("silent blocks processed:     ", true, false);
    measure ("eight voices, meter moving:  ", true, true);
    runOnMessageLoop (std::move (steps));

    editor.reset();
    plugin.releaseResources();
    return 0;
}

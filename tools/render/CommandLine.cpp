/*
 * Runs one whole render: arguments are parsed, a phrase is read or built, and the plug-in is
 * loaded, set up, prepared and played into a WAV file. Help, version and the preset list return
 * before a plug-in is loaded. The steps depend on their order: the sound is chosen first, single
 * parameters and settings go on top, and preparation follows them. Failures go through one helper
 * that writes a line to the error stream and hands back the exit code.
 */
#include "CommandLine.h"

#include "BuildTree.h"

#include "PluginControls.h"
#include "RenderOptions.h"
#include "RenderSession.h"
#include "Score.h"
#include "WavOutput.h"
#include "host/PluginHost.h"

#include <ostream>

namespace qel::render
{
namespace
{
// 2 is for a command line the parser rejects; 1 is for what fails after that, from reading the
// MIDI file to finishing the WAV.
constexpr int exitBadInput = 1;
constexpr int exitUsage = 2;

// Each factory program gets the phrase this long, tail included.
constexpr double programSpacingSeconds = 3.0;

// The bar appears only when a render is slow enough to need one.
class ProgressBar
{
public:
    ProgressBar (std::ostream& stream, bool enabled)
        : err (stream),
          active (enabled)
    {
    }

    void update (double fraction)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        // Nothing is drawn in the first 700 ms, and after that at most one bar every 100 ms,
        // however often blocks report progress.
        if (! active || now - started < 700.0 || now - lastDrawn < 100.0)
            return;

        lastDrawn = now;
        drawn = true;
        // A fraction of 0.5 fills 20 of the 40 cells. The clamp keeps both string lengths from
        // going negative, which as size_t would ask for a huge string.
        const int filled = juce::jlimit (0, width, (int) (fraction * width));
        err << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), '.') << "] "
            << juce::roundToInt (fraction * 100.0) << "% " << std::flush;
    }

    void clear()
    {
        // The 8 covers what surrounds the cells: two brackets, a space, up to four characters for
        // "100%" and the space after it.
        if (drawn)
            err << "\r" << std::string ((size_t) width + 8, ' ') << "\r" << std::flush;
        drawn = false;
    }

private:
    static constexpr int width = 40;
    std::ostream& err;
    bool active;
    bool drawn = false;
    // The 700 ms count from construction, so the bar is made just before rendering starts.
    double started = juce::Time::getMillisecondCounterHiRes();
    double lastDrawn = 0.0;
};

juce::String decibels (float peak)
{
    // Zero has no logarithm and gets its own text; a peak of 0.5 reads as -6.0 dBFS.
    return peak > 0.0f ? juce::String (juce::Decibels::gainToDecibels (peak, -200.0f), 1) + " dBFS" : "-inf dBFS";
}
}

int runCommandLine (const juce::StringArray& arguments, const juce::File& defaultPlugin, std::ostream& out, std::ostream& err,
                    bool progressOnErr)
{
    const auto fail = [&err] (const juce::String& message, int code)
    {
        err << "sorvek-render: " << message << std::endl;
        return code;
    };

    const auto parsed = parseArguments (arguments, defaultPlugin, juce::File::getCurrentWorkingDirectory());
    if (parsed.error.isNotEmpty())
        return fail (parsed.error, exitUsage);

    const auto& options = parsed.options;
    if (options.showHelp)
    {
        out << usage();
        return 0;
    }
    if (options.showVersion)
    {
        out << "sorvek-render " << version << std::endl;
        return 0;
    }

    if (options.listPresets)
    {
        const auto list = presetList();
        out << (list.isEmpty() ? juce::String ("No presets found\n") : list);
        return 0;
    }

    Score phrase;
    // A default-made File stands for no --midi.
    if (options.midiFile != juce::File())
    {
        auto loaded = readMidiFile (options.midiFile);
        if (loaded.error.isNotEmpty())
            return fail (loaded.error, exitBadInput);
        phrase = std::move (loaded.score);
    }
    else
    {
        phrase = demoPhrase();
    }

    auto loaded = qel::host::loadInstrument (options.plugin, options.sampleRate, options.blockSize);
    if (loaded.instance == nullptr)
        return fail (loaded.error, exitBadInput);
    auto& plugin = *loaded.instance;

    SessionSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    settings.channels = options.channels;
    settings.seconds = options.seconds;

    std::vector<ProgramChange> programChanges;
    Score score = phrase;
    if (options.eachProgram)
    {
        // A plug-in that reports no programs still gets the phrase once.
        const int programs = std::max (plugin.getNumPrograms(), 1);
        // At least a second separates the repeats: a 1.5 s phrase keeps the 3 s spacing, a 5 s
        // phrase gets 6 s.
        const double spacing = std::max (programSpacingSeconds, phrase.lengthSeconds + 1.0);
        score = repeated (phrase, programs, spacing);
        for (int p = 0; p < programs; ++p)
            programChanges.push_back ({ spacing * p, p });
    }
    else if (options.program.isNotEmpty())
    {
        if (const auto error = selectProgram (plugin, options.program); error.isNotEmpty())
            return fail (error, exitBadInput);
    }
    else if (options.preset.isNotEmpty())
    {
        if (const auto error = applyPreset (plugin, options.preset, juce::File::getCurrentWorkingDirectory()); error.isNotEmpty())
            return fail (error, exitBadInput);
    }

    // Applied after the program or preset, which would otherwise overwrite these values.
    for (const auto& [id, value] : options.parameters)
        if (const auto error = applySetting (plugin, id, value); error.isNotEmpty())
            return fail (error, exitBadInput);

    if (const auto error = applySettings (plugin, options.settings); error.isNotEmpty())
        return fail (error, exitBadInput);

    // After the settings, so the plug-in starts from them rather than ramping to them.
    if (const auto error = preparePlugin (plugin, settings); error.isNotEmpty())
        return fail (error, exitBadInput);

    juce::String error;
    // Created only once the plug-in is ready, so a wrong name or value fails before there is an
    // output file.
    auto wav = WavOutput::create (options.output, options.sampleRate, options.channels, options.floatSamples, error);
    if (wav == nullptr)
        return fail (error, exitBadInput);

    ProgressBar bar (err, progressOnErr);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto result = renderScore (
        plugin, score, programChanges, settings,
        [&wav] (const juce::AudioBuffer<float>& block, int n) { return wav->write (block, n); },
        [&bar] (double fraction) { bar.update (fraction); });
    bar.clear();

    // finish() runs only when no error has been recorded, and its own failure is reported through
    // the same getError().
    if (wav->getError().isNotEmpty() || ! wav->finish())
        return fail (wav->getError(), exitBadInput);

    // The first speed counts processing time alone, the second also the writing of the file: 10 s
    // of sound processed in 0.5 s is 20x. The tiny floors below prevent a division by zero.
    const double seconds = (double) result.frames / options.sampleRate;
    const double wall = (juce::Time::getMillisecondCounterHiRes() - started) * 0.001;
    out << "Rendered " << juce::String (seconds, 2) << " s to " << options.output.getFullPathName() << " (" << options.channels
        << " ch, " << juce::String (options.sampleRate, 0) << " Hz, " << (options.floatSamples ? "32-bit float" : "24-bit")
        << "): peak " << decibels (result.peak) << ", " << juce::String (seconds / std::max (result.processSeconds, 1.0e-9), 1)
        << "x real time (" << juce::String (seconds / std::max (wall, 1.0e-9), 1) << "x overall)" << std::endl;
    return 0;
}
}

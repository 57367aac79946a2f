/*
 * Turns the argument list into a record of options, or an error text, and holds the help text. One
 * pass takes each option, fetches its value if it needs one, checks it and stores it; the first
 * bad value ends the pass. Relative paths are resolved against the working directory passed in.
 * Whether a plug-in or MIDI file exists, or a parameter is known, is not checked here, so a parse
 * without error says only that the command line is well formed.
 */
#include "RenderOptions.h"

#include "plugin/settings/SettingsStateFormat.h"
#include "plugin/settings/ShippedTunings.h"

#include <iterator>

namespace qel::render
{
namespace
{
constexpr double minimumRate = 8000.0;
constexpr double maximumRate = 768000.0;
constexpr int maximumBlock = 65536;
constexpr int maximumChannels = 64;
constexpr double maximumSeconds = 24.0 * 3600.0;

// `value` is meaningful only when this returns true. The character test is needed because
// getDoubleValue gives 0 for text that is no number.
bool readNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
        return false;
    value = trimmed.getDoubleValue();
    return std::isfinite (value);
}

bool readWholeNumber (const juce::String& text, int& value)
{
    const auto trimmed = text.trim();
    // Nine digits at most, so the largest, 999999999, fits an int. Signs are refused too, which is
    // why callers with a lower limit of 0 test only the upper one.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 9)
        return false;
    value = trimmed.getIntValue();
    return true;
}
}

juce::String usage()
{
    // Limits and defaults are typed out here and again in the error messages, while several checks
    // read them from SettingsStateFormat. Changing a limit there means changing both texts as
    // well.
    return "usage: sorvek-render [options]\n"
           "  --plugin PATH       plug-in to play: a VST3 or LV2 bundle, or a .clap module\n"
           "                      (default: the VST3 just built, else the installed one,\n"
           "                      ~/.vst3 before the system's folders)\n"
           "  --program N|NAME    factory program by number (from 0) or name\n"
           "  --preset NAME|FILE  a preset of the library or your own, by name or\n"
           "                      Category/Name, or a preset file\n"
           "  --list-presets      list the library's presets and your own, by category\n"
           "  --set ID=VALUE      parameter by identifier, value in its own units (repeatable)\n"
           "  --midi FILE         Standard MIDI File to play (default: a built-in phrase)\n"
           "  --each-program      play the phrase once with each factory program in turn\n"
           "  --bend-range N      pitch-bend range in semitones, 0 to 48 (default 0: the pitch\n"
           "                      wheel does nothing)\n"
           "  --tuning FILE       Scala scale (.scl) to tune to, or the name of a shipped one, such\n"
           "                      as pelog (default: 12-tone equal temperament)\n"
           "  --mapping FILE      Scala keyboard mapping (.kbm) for the scale (default: key 60\n"
           "                      plays degree 0, key 69 sounds at the reference pitch)\n"
           "  --reference HZ      reference pitch, A4, 400 to 480 Hz (default 440)\n"
           "  --voices N          voices, 8, 16, 32 or 64 (default 8)\n"
           "  --damping X         how a released key damps its note, 0 (rings on, the default)\n"
           "                      to 1 (dies within about 0.1 s); the sustain pedal (CC 64) holds it\n"
           "  --velocity-curve NAME  linear (default), soft, hard or fixed\n"
           "  --fixed-velocity N  the velocity the fixed curve plays, 1 to 127 (default 100)\n"
           "  --mpe               MPE: zones by the configuration message (default: a lower zone of\n"
           "                      15 channels), bend ranges by RPN 0, pressure damps, slide (CC 74)\n"
           "                      brightens\n"
           "  --in-tune           keep the Bell's lowest mode on the note at any inharmonicity\n"
           "  --seconds N         render exactly N seconds (default: until the sound has died)\n"
           "  --rate HZ           sample rate (default 48000)\n"
           "  --block N           block size in samples (default 512)\n"
           "  --channels N        output channels (default 2)\n"
           "  --out FILE          WAV file to write (default render.wav)\n"
           "  --float             32-bit float samples (default 24-bit PCM)\n"
           "  --help              this text\n"
           "  --version           the version of sorvek-render and the plug-in it comes with\n";
}

ParsedOptions parseArguments (const juce::StringArray& arguments, const juce::File& defaultPlugin,
                              const juce::File& workingDirectory)
{
    ParsedOptions parsed;
    auto& o = parsed.options;
    // The defaults that depend on the caller go in first, so an option that is given simply
    // replaces them.
    o.plugin = defaultPlugin;
    o.output = workingDirectory.getChildFile ("render.wav");

    // Returns a copy of everything read so far along with the message, so a caller has to look at
    // `error` before using the options.
    const auto fail = [&parsed] (const juce::String& message)
    {
        parsed.error = message;
        return parsed;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& option = arguments[i];
        // An option that takes a value must be listed here as well as in the chain below. If it is
        // missing here, its value stays empty and the text after it is read as the next option.
        const auto takesValue =
            juce::StringArray { "--plugin",     "--program",  "--set",     "--midi",           "--seconds",        "--rate",
                                "--block",      "--channels", "--out",     "--tuning",         "--mapping",        "--reference",
                                "--bend-range", "--voices",   "--damping", "--velocity-curve", "--fixed-velocity", "--preset" }
                .contains (option);
        // Tested before the index moves on, so a last option without its value gives an error and
        // not an empty value.
        if (takesValue && i + 1 >= arguments.size())
            return fail (option + " needs a value");
        // The next argument is taken whatever it looks like: "--out --float" names a file
        // "--float" and doesn't switch to float samples.
        const auto value = takesValue ? arguments[++i] : juce::String();

        // Help and version only set a flag and parsing goes on, so a mistake later in the line is
        // still reported, and the caller looks at that error first.
        if (option == "--help" || option == "-h")
            o.showHelp = true;
        else if (option == "--version")
            o.showVersion = true;
        else if (option == "--plugin")
            o.plugin = workingDirectory.getChildFile (value);
        else if (option == "--program")
        {
            // An empty name is how the caller recognises that no program was asked for, so a blank
            // one would be ignored silently if it were let through.
            if (value.trim().isEmpty())
                return fail ("--program needs a number or a name");
            o.program = value.trim();
        }
        else if (option == "--preset")
        {
            // Refused for the same reason as a blank program.
            if (value.trim().isEmpty())
                return fail ("--preset needs a name or a file");
            o.preset = value.trim();
        }
        else if (option == "--list-presets")
            o.listPresets = true;
        else if (option == "--set")
        {
            // Only the first "=" separates, so "mode=a=b" gives the identifier "mode" and the
            // value "a=b".
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto setting = value.fromFirstOccurrenceOf ("=", false, false).trim();
            // upToFirstOccurrenceOf returns the whole text when there is no "=", so its presence
            // needs a test of its own.
            if (! value.contains ("=") || id.isEmpty() || setting.isEmpty())
                return fail ("--set takes ID=VALUE, not '" + value + "'");
            // Kept in the order given and not merged; the caller applies them one by one, so of
            // two for the same identifier the later is set last.
            o.parameters.emplace_back (id, setting);
        }
        else if (option == "--midi")
            o.midiFile = workingDirectory.getChildFile (value);
        else if (option == "--each-program")
            o.eachProgram = true;
        else if (option == "--bend-range")
        {
            int range = 0;
            // "-1" already fails in readWholeNumber, so only the upper limit is compared.
            if (! readWholeNumber (value, range) || range > SettingsStateFormat::maximumBendRange)
                return fail ("--bend-range takes a whole number of semitones from 0 to 48, not '" + value + "'");
            o.settings.bendRange = range;
        }
        else if (option == "--tuning")
        {
            // A bare name that is no file here is one of the shipped scales.
            o.settings.scale = workingDirectory.getChildFile (value);
            // A file in the working directory wins over a shipped scale of the same name. If
            // neither exists, the path as typed stays in the settings and no error is raised here.
            if (! o.settings.scale.existsAsFile())
                if (const auto shipped = findShippedTuning (value); shipped.existsAsFile())
                    o.settings.scale = shipped;
        }
        else if (option == "--mapping")
            o.settings.mapping = workingDirectory.getChildFile (value);
        else if (option == "--voices")
        {
            int voices = 0;
            const auto& counts = SettingsStateFormat::voiceCounts;
            if (! readWholeNumber (value, voices)
                || std::find (std::begin (counts), std::end (counts), voices) == std::end (counts))
                return fail ("--voices takes 8, 16, 32 or 64, not '" + value + "'");
            o.settings.voices = voices;
        }
        else if (option == "--damping")
        {
            double amount = 0.0;
            // Both ends are allowed, and the text is checked as a double before it is narrowed to
            // float.
            if (! readNumber (value, amount) || amount < 0.0 || amount > 1.0)
                return fail ("--damping takes an amount from 0 to 1, not '" + value + "'");
            o.settings.damping = (float) amount;
        }
        else if (option == "--velocity-curve")
        {
            // The position in the name list is cast straight to the enum below, so the names must
            // stand in the order of the enumerators. They must also be lower case, since the typed
            // text is lowered to let "Soft" match "soft".
            const int curve = SoundSettings::velocityCurveNames().indexOf (value.trim().toLowerCase());
            if (curve < 0)
                return fail ("--velocity-curve takes one of " + SoundSettings::velocityCurveNames().joinIntoString (", ")
                             + ", not '" + value + "'");
            o.settings.velocityCurve = (VelocityCurve) curve;
        }
        else if (option == "--fixed-velocity")
        {
            int velocity = 0;
            // 0 is left out because in MIDI a note-on with velocity 0 means note-off.
            if (! readWholeNumber (value, velocity) || velocity < 1 || velocity > 127)
                return fail ("--fixed-velocity takes a whole number from 1 to 127, not '" + value + "'");
            o.settings.fixedVelocity = velocity;
        }
        else if (option == "--mpe")
            o.settings.mpe = true;
        else if (option == "--in-tune")
            o.settings.bellInTune = true;
        else if (option == "--reference")
        {
            double hz = 0.0;
            // Fractions are welcome here, so 442.5 passes; both limits are included.
            if (! readNumber (value, hz) || hz < SettingsStateFormat::lowestReferencePitch
                || hz > SettingsStateFormat::highestReferencePitch)
                return fail ("--reference takes A4's pitch from 400 to 480 Hz, not '" + value + "'");
            o.settings.referencePitch = hz;
        }
        else if (option == "--seconds")
        {
            double seconds = 0.0;
            // Zero is refused and the upper limit of 86400 is included, so a length that is given
            // means some sound is rendered.
            if (! readNumber (value, seconds) || seconds <= 0.0 || seconds > maximumSeconds)
                return fail ("--seconds takes a length above 0 and at most 24 hours, not '" + value + "'");
            o.seconds = seconds;
        }
        else if (option == "--rate")
        {
            // A WAV file's header holds whole hertz.
            int rate = 0;
            // The whole-number reader turns away both "44100.5" and "44.1k".
            if (! readWholeNumber (value, rate) || rate < minimumRate || rate > maximumRate)
                return fail ("sample rate '" + value
                             + "' is not one a plug-in can run at (a whole number of Hz, 8000 to 768000)");
            o.sampleRate = rate;
        }
        else if (option == "--block")
        {
            // Read straight into the option, so a size out of range stays in the returned record;
            // the error returned with it keeps the caller from using it.
            if (! readWholeNumber (value, o.blockSize) || o.blockSize < 1 || o.blockSize > maximumBlock)
                return fail ("block size '" + value + "' is not a whole number from 1 to 65536");
        }
        else if (option == "--channels")
        {
            if (! readWholeNumber (value, o.channels) || o.channels < 1 || o.channels > maximumChannels)
                return fail ("channel count '" + value + "' is not a whole number from 1 to 64");
        }
        else if (option == "--out")
            o.output = workingDirectory.getChildFile (value);
        else if (option == "--float")
            o.floatSamples = true;
        else
            return fail ("unknown option '" + option + "' (see --help)");
    }

    // Counted after the loop, so the order of the options doesn't matter. Each kind counts once
    // however often it was given: two --program options pass and the later one holds, while
    // --program with --preset adds up to 2 and is refused.
    if ((o.preset.isNotEmpty() ? 1 : 0) + (o.program.isNotEmpty() ? 1 : 0) + (o.eachProgram ? 1 : 0) > 1)
        return fail ("--preset, --program and --each-program each choose the sound: give one of them");
    return parsed;
}
}

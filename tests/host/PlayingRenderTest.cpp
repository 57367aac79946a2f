#include "support/RenderRun.h"
#include "support/ToneProbe.h"

#include <gtest/gtest.h>

#include <cmath>

// Voices, stealing, damping, the pedal, velocity curves, MPE and the Bell kept in
// tune, through the built bundle as sorvek-render plays it.
namespace
{
constexpr double rate = 48000.0;
constexpr double ticksPerSecond = 960.0;

double hzOf (int key)
{
    return 440.0 * std::pow (2.0, (key - 69) / 12.0);
}

// No noise, no reverb, no drive to blur what is measured; quiet enough that the
// output stage stays linear.
juce::StringArray plain (const char* material, const char* decay)
{
    return { "--set",  juce::String ("material=") + material,
             "--set",  juce::String ("decay=") + decay,
             "--set",  "inharm=0",
             "--set",  "strike=0",
             "--set",  "space=0",
             "--set",  "drive=0",
             "--set",  "volume=-30",
             "--rate", "48000" };
}

double levelAt (const std::vector<float>& left, double hz, double startSeconds, double seconds = 0.25)
{
    const ToneProbe probe (left, rate);
    return probe.magnitude (hz, (int) (startSeconds * rate), (int) (seconds * rate));
}

double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

// Sixteen Bell notes a quarter of a second apart, chosen so that no mode of one
// lies within 30 cents or 6 Hz of another's fundamental.
constexpr int sixteenKeys[] = { 43, 45, 47, 50, 53, 57, 61, 64, 68, 71, 88, 89, 92, 95, 96, 99 };

juce::MidiMessageSequence sixteenNotes (const int* keys)
{
    juce::MidiMessageSequence notes;
    for (int i = 0; i < 16; ++i)
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, keys[i], 0.8f).withTimeStamp (ticksPerSecond * 0.25 * i));
        notes.addEvent (juce::MidiMessage::noteOff (1, keys[i]).withTimeStamp (ticksPerSecond * 0.25 * i + 60));
    }
    return notes;
}

// Sixteen low keys, whose every mode lies below 1.1 kHz.
constexpr int lowKeys[] = { 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51 };

int ringingAtTheEnd (const std::vector<float>& left)
{
    // A ringing fundamental stands at 13 or more here; a taken-over one's bin holds
    // only what its neighbours leak into it, about 1 at most.
    int ringing = 0;
    for (const int key : sixteenKeys)
        ringing += levelAt (left, hzOf (key), 4.25, 1.0) > 5.0 ? 1 : 0;
    return ringing;
}

// The largest step between neighbouring samples, and the energy of the fourth
// difference: it passes 10 kHz at 2.2 times its level and holds 1 kHz 80 dB below
// that, so that below modes of at most 1.1 kHz it weighs what a click adds.
struct Roughness
{
    float largestStep = 0.0f;
    double highEnergy = 0.0;
};

Roughness roughnessOf (const std::vector<float>& left)
{
    Roughness r;
    for (size_t i = 4; i < left.size(); ++i)
    {
        r.largestStep = std::max (r.largestStep, std::abs (left[i] - left[i - 1]));
        const double fourth = (double) left[i] - 4.0 * left[i - 1] + 6.0 * left[i - 2] - 4.0 * left[i - 3] + left[i - 4];
        r.highEnergy += fourth * fourth;
    }
    return r;
}
}

TEST (PlayingRender, SixteenVoicesKeepSixteenLongBellsRingingWhereEightTakeOverEight)
{
    Scratch scratch;
    auto arguments = plain ("Bell", "1");
    arguments.addArray ({ "--midi", scratch.writeMidi ("sixteen.mid", sixteenNotes (sixteenKeys)), "--seconds", "5.5" });

    auto sixteen = arguments;
    sixteen.addArray ({ "--voices", "16" });
    const auto wide = render (sixteen, scratch);
    const auto narrow = render (arguments, scratch);
    ASSERT_FALSE (wide.empty());
    ASSERT_FALSE (narrow.empty());
    EXPECT_EQ (ringingAtTheEnd (wide), 16);
    EXPECT_EQ (ringingAtTheEnd (narrow), 8);
}

TEST (PlayingRender, ATakenOverVoiceFadesWithoutAClick)
{
    Scratch scratch;
    auto arguments = plain ("Bell", "1");
    arguments.addArray ({ "--midi", scratch.writeMidi ("low.mid", sixteenNotes (lowKeys)), "--seconds", "4.5" });

    auto unstolen = arguments;
    unstolen.addArray ({ "--voices", "16" });
    auto faded = arguments; // eight voices, but played otherwise than as specified: steals fade
    faded.addArray ({ "--mpe" });
    const auto reference = roughnessOf (render (unstolen, scratch));
    const auto fading = roughnessOf (render (faded, scratch));
    const auto cutting = roughnessOf (render (arguments, scratch));

    // The renders are exact: what other notes sound beside each takes the faded
    // one's step and energy within a tenth of the unstolen render's (a cut: 1.5
    // and 7 times).
    EXPECT_LE (fading.largestStep, reference.largestStep * 1.2f);
    EXPECT_LE (fading.highEnergy, reference.highEnergy * 1.2);
    EXPECT_GT (cutting.largestStep, reference.largestStep * 1.4f);
    EXPECT_GT (cutting.highEnergy, reference.highEnergy * 3.0);
}

TEST (PlayingRender, DampingEndsAReleasedNoteAndThePedalHoldsItInProportion)
{
    Scratch scratch;
    const double released = 0.5;
    const auto take = [&] (int pedal, const char* damping)
    {
        juce::MidiMessageSequence events;
        events.addEvent (juce::MidiMessage::controllerEvent (1, 64, pedal));
        events.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f));
        events.addEvent (juce::MidiMessage::noteOff (1, 69).withTimeStamp (ticksPerSecond * released));
        auto arguments = plain ("Bar", "1");
        arguments.addArray ({ "--midi", scratch.writeMidi ("note.mid", events), "--seconds", "1", "--damping", damping });
        juce::String output;
        const auto left = render (arguments, scratch, &output);
        if (left.empty())
        {
            ADD_FAILURE() << output;
            return 0.0;
        }
        // The fall from just before the release to 0.15 s after it.
        return decibels (levelAt (left, 440.0, released + 0.15, 0.05) / levelAt (left, 440.0, released - 0.05, 0.05));
    };

    const double ringing = take (0, "0");
    const double damped = take (0, "1");
    const double held = take (127, "1");
    const double halfHeld = take (64, "1");
    EXPECT_LT (damped, -60.0);
    EXPECT_NEAR (held, ringing, 0.1);
    EXPECT_GT (ringing, -2.0);
    EXPECT_LT (halfHeld, ringing - 10.0);
    EXPECT_GT (halfHeld, damped + 10.0);
}

TEST (PlayingRender, AVelocityCurveMovesTheLevelAsItsFormulaSays)
{
    // The output stage bends loud levels a little, so each curve is held against
    // linear renders of the velocities around what its formula gives.
    Scratch scratch;
    const auto levelOf = [&] (int velocity, juce::StringArray curve)
    {
        juce::MidiMessageSequence events;
        events.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) velocity));
        auto arguments = plain ("Bar", "1");
        arguments.addArray ({ "--midi", scratch.writeMidi ("note.mid", events), "--seconds", "0.5" });
        arguments.addArray (curve);
        return levelAt (render (arguments, scratch), 440.0, 0.1);
    };

    // Soft: the square root of 32/127 is 63.75/127. Hard: the square of 90/127 is 63.78/127.
    const double below = levelOf (63, {}), above = levelOf (64, {});
    const double soft = levelOf (32, { "--velocity-curve", "soft" }), hard = levelOf (90, { "--velocity-curve", "hard" });
    const auto between = [&] (double shaped) { return below + (shaped * 127.0 - 63.0) * (above - below); };
    EXPECT_NEAR (soft, between (std::sqrt (32.0 / 127.0)), 0.05 * (above - below));
    EXPECT_NEAR (hard, between ((90.0 / 127.0) * (90.0 / 127.0)), 0.05 * (above - below));
    EXPECT_GT (above - below, 0.001 * above);

    // Fixed: every key plays the fixed velocity, whatever its own.
    EXPECT_EQ (levelOf (20, { "--velocity-curve", "fixed", "--fixed-velocity", "100" }), levelOf (100, {}));
    EXPECT_EQ (levelOf (127, { "--velocity-curve", "linear" }), levelOf (127, {}));
}

TEST (PlayingRender, MpeBendsAndDampsEachNoteByItsOwnChannel)
{
    Scratch scratch;
    const auto measure = [] (const std::vector<float>& left, double startSeconds, double hz)
    {
        const ToneProbe probe (left, rate);
        return probe.peakNear (hz, hz * 0.03, (int) (startSeconds * rate), 24000);
    };
    // Two notes on two member channels, each bent by its own wheel at the members'
    // 48 semitones: 683 steps up of 8191, and 171 down of 8192.
    const double upBend = 683.0 / 8191.0 * 48.0, downBend = -171.0 / 8192.0 * 48.0;
    juce::MidiMessageSequence events;
    events.addEvent (juce::MidiMessage::pitchWheel (2, 8192 + 683));
    events.addEvent (juce::MidiMessage::pitchWheel (3, 8192 - 171));
    events.addEvent (juce::MidiMessage::noteOn (2, 60, 1.0f));
    events.addEvent (juce::MidiMessage::noteOn (3, 67, 1.0f));
    // Full pressure on channel 2 after a second: its note dies, the other rings.
    events.addEvent (juce::MidiMessage::channelPressureChange (2, 127).withTimeStamp (ticksPerSecond));
    auto arguments = plain ("Bar", "1");
    arguments.addArray ({ "--midi", scratch.writeMidi ("mpe.mid", events), "--seconds", "2", "--mpe" });
    const auto left = render (arguments, scratch);
    ASSERT_FALSE (left.empty());

    const double up = hzOf (60) * std::pow (2.0, upBend / 12.0), down = hzOf (67) * std::pow (2.0, downBend / 12.0);
    EXPECT_NEAR (measure (left, 0.2, up) / up, 1.0, 1.0e-4);
    EXPECT_NEAR (measure (left, 0.2, down) / down, 1.0, 1.0e-4);
    EXPECT_LT (decibels (levelAt (left, up, 1.5) / levelAt (left, up, 0.7)), -60.0);
    // Undamped, 0.8 s of a 12.3 s decay time: 3.9 dB.
    EXPECT_GT (decibels (levelAt (left, down, 1.5) / levelAt (left, down, 0.7)), -4.5);
}

TEST (PlayingRender, RpnZeroAndTheConfigurationMessageSetRangesAndZones)
{
    Scratch scratch;
    const auto rpn = [] (juce::MidiMessageSequence& events, int channel, int number, int value)
    {
        events.addEvent (juce::MidiMessage::controllerEvent (channel, 101, 0));
        events.addEvent (juce::MidiMessage::controllerEvent (channel, 100, number));
        events.addEvent (juce::MidiMessage::controllerEvent (channel, 6, value));
    };

    // A lower zone of three members (channels 2 to 4); channel 3's range set to 12.
    juce::MidiMessageSequence events;
    rpn (events, 1, 6, 3);
    rpn (events, 3, 0, 12);
    events.addEvent (juce::MidiMessage::pitchWheel (3, 16383));
    events.addEvent (juce::MidiMessage::pitchWheel (6, 16383));
    events.addEvent (juce::MidiMessage::noteOn (3, 60, 1.0f));
    events.addEvent (juce::MidiMessage::noteOn (6, 67, 1.0f));
    auto arguments = plain ("Bar", "1");
    arguments.addArray ({ "--midi", scratch.writeMidi ("zones.mid", events), "--seconds", "1", "--mpe" });
    const auto left = render (arguments, scratch);
    ASSERT_FALSE (left.empty());

    // RPN 0 on a member sets every member's range: a full wheel is an octave.
    const ToneProbe probe (left, rate);
    const double octaveUp = hzOf (72);
    EXPECT_NEAR (probe.peakNear (octaveUp, octaveUp * 0.03, 4800, 24000) / octaveUp, 1.0, 1.0e-4);
    // Channel 6 lies outside the zone: it bends by the settings' range, 0.
    EXPECT_NEAR (probe.peakNear (hzOf (67), hzOf (67) * 0.03, 4800, 24000) / hzOf (67), 1.0, 1.0e-4);
}

TEST (PlayingRender, TheBellKeptInTuneSoundsItsNoteAndKeepsItsTimbre)
{
    Scratch scratch;
    juce::MidiMessageSequence events;
    events.addEvent (juce::MidiMessage::noteOn (1, 57, 1.0f));
    auto arguments = plain ("Bell", "1");
    arguments.set (arguments.indexOf ("inharm=0"), "inharm=1");
    arguments.addArray ({ "--midi", scratch.writeMidi ("bell.mid", events), "--seconds", "2" });

    auto inTune = arguments;
    inTune.addArray ({ "--in-tune" });
    const auto tuned = render (inTune, scratch);
    const auto specified = render (arguments, scratch);
    ASSERT_FALSE (tuned.empty());
    ASSERT_FALSE (specified.empty());

    // As specified, mode 0 sounds 0.56^0.06 below the note; kept in tune, on it.
    const double note = hzOf (57), flat = note * std::pow (0.56, 0.06);
    const ToneProbe tunedProbe (tuned, rate), specifiedProbe (specified, rate);
    const double tunedHz = tunedProbe.peakNear (note, note * 0.03, 2400, 48000);
    const double specifiedHz = specifiedProbe.peakNear (flat, flat * 0.03, 2400, 48000);
    EXPECT_NEAR (1200.0 * std::log2 (tunedHz / note), 0.0, 0.1);

    // Every mode moves by the same factor: mode 1 over mode 0 is as before.
    const double ratio = std::pow (0.92 / 0.56, 1.06);
    const double tunedUpper = tunedProbe.peakNear (tunedHz * ratio, tunedHz * ratio * 0.01, 2400, 48000);
    const double specifiedUpper = specifiedProbe.peakNear (specifiedHz * ratio, specifiedHz * ratio * 0.01, 2400, 48000);
    EXPECT_NEAR ((tunedUpper / tunedHz) / (specifiedUpper / specifiedHz), 1.0, 1.0e-5);
}

/*
 * Strikes a single modelled object, renders it to a buffer and measures the sound against figures
 * worked out here. ObjectRig holds the patch and the object: a test edits the patch, calls
 * strikeNote, which hands the patch over, and then renders. ToneProbe reads frequency, level and
 * decay from the rendered samples, and the expected values come from a second copy of the material
 * table, so an error in the engine's table cannot hide itself. The last test leaves sound aside
 * and compares cached mode shapes with freshly computed ones.
 */
#include "dsp/Materials.h"
#include "dsp/StruckObject.h"
#include "support/ToneProbe.h"
#include "tuning/NoteFrequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The material table as specified: the check of the engine's own.
const double specifiedRatios[4][8] = {
    { 0.56, 0.92, 1.19, 1.71, 2.0, 2.74, 3.0, 3.76 },
    { 1.0, 2.76, 5.4, 8.93, 13.34, 18.64, 24.8, 31.9 },
    { 1.0, 2.32, 4.25, 6.63, 9.38, 12.5, 16.0, 19.9 },
    { 1.0, 1.59, 2.14, 2.3, 2.65, 2.92, 3.16, 3.5 },
};

// Worked out here instead of calling the engine's equalTemperamentHz, which strikeNote uses. Note
// 69 gives 440 Hz and note 57 gives 220 Hz.
double noteFrequency (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

// The table ratio is raised to the power 1 + 0.06 * inharm, with the exponent formed in float and
// then widened. For the bell (material 0) the result is divided by the unstretched 0.56, so its
// lowest mode equals the note only when inharm is 0.
double expectedModeFrequency (int material, int mode, float inharm, int note)
{
    const double stretch = static_cast<double> (0.06f * inharm + 1.0f);
    const double ratio = std::pow (specifiedRatios[material][mode], stretch) / (material == 0 ? 0.56 : 1.0);
    return ratio * noteFrequency (note);
}

// One struck object with settings of its own, as a voice would strike it.
struct ObjectRig
{
    qel::VoicePatch patch { qel::Material::bell, 0.5f, 0.5f, 0.0f, 0.0f };
    qel::StruckObject object;

    // The rate is set before a strike can happen, since mode frequencies and decay per sample
    // depend on it.
    explicit ObjectRig (double sampleRate) { object.setSampleRate (sampleRate); }

    // The noise seed comes from the note, so striking the same note again repeats the same noise.
    void strikeNote (int note, float velocity)
    {
        object.strike (patch, qel::equalTemperamentHz (note), velocity, qel::StruckObject::noiseSeedForKey (note));
    }

    // One channel, in blocks of `blockSize`.
    std::vector<float> render (int numSamples, int blockSize = 512)
    {
        // Only the first channel is wanted, so the second pointer is null. The last block is cut
        // to what remains: 48000 samples in blocks of 512 end with one of 384.
        std::vector<float> out ((size_t) numSamples, 0.0f);
        for (int start = 0; start < numSamples; start += blockSize)
            object.render (out.data() + start, nullptr, std::min (blockSize, numSamples - start));
        return out;
    }
};
}

TEST (VoiceModel, TheMaterialTableIsTheSpecifiedOne)
{
    // The loop runs to the engine's own count, while specifiedRatios has four rows: a new material
    // needs a row here too, or this reads past the table.
    for (int material = 0; material < qel::numMaterials; ++material)
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (qel::materialModeRatios[material][k], specifiedRatios[material][k]) << material << ", mode " << k;
    EXPECT_EQ (qel::bellFundamentalRatio, 0.56);
}

TEST (VoiceModel, ModesSoundAtTheMaterialRatiosStretchedByInharmonicity)
{
    constexpr double rate = 48000.0;
    // At 220 Hz even the highest mode, the bar's last one at full stretch (about 8640 Hz), stays
    // well under the limit of 45 % of the rate, so none of the modes is switched off.
    constexpr int note = 57;

    for (const float inharm : { 0.0f, 1.0f })
        for (int material = 0; material < 4; ++material)
        {
            ObjectRig rig (rate);
            rig.patch.material = (qel::Material) material;
            rig.patch.inharmonicity = inharm;
            rig.patch.decay = 1.0f;
            rig.strikeNote (note, 1.0f);
            const auto out = rig.render (48000);
            const ToneProbe probe (out, rate);

            for (int k = 0; k < 8; ++k)
            {
                const double expected = expectedModeFrequency (material, k, inharm, note);
                SCOPED_TRACE ("material " + std::to_string (material) + " inharm " + std::to_string (inharm) + " mode "
                              + std::to_string (k));
                EXPECT_NEAR (probe.peakNear (expected, 1.0, 0, 48000), expected, 0.002);
            }
        }
}

TEST (VoiceModel, SpotFrequenciesMatchTheTunedTables)
{
    // Bell at no stretch: the lowest mode sits on the note itself.
    EXPECT_DOUBLE_EQ (expectedModeFrequency (0, 0, 0.0f, 69), 440.0);
    // The stretch acts on 0.56 but not on the divisor: 0.56 to the power 0.06 is about 0.9658,
    // which puts the lowest mode near 425 Hz.
    EXPECT_NEAR (expectedModeFrequency (0, 0, 1.0f, 69) / 440.0, 0.9658, 0.0001);

    constexpr double rate = 48000.0;
    ObjectRig rig (rate);
    rig.patch.material = qel::Material::membrane;
    rig.patch.decay = 1.0f;
    rig.strikeNote (69, 1.0f);
    const auto out = rig.render (48000);
    const ToneProbe probe (out, rate);

    // The membrane ratios times 440, written out so that this check does not lean on
    // expectedModeFrequency: 1.59 gives 699.6 and 3.5 gives 1540.
    const double membrane[] = { 440.0, 699.6, 941.6, 1012.0, 1166.0, 1284.8, 1390.4, 1540.0 };
    for (const double f : membrane)
        EXPECT_NEAR (probe.peakNear (f, 1.0, 0, 48000), f, 0.002);
}

TEST (VoiceModel, ModesAtOrAboveFortyFivePercentOfTheRateStaySilent)
{
    struct Case
    {
        int material;
        int note;
        float inharm;
        int firstDisabledMode;
    };
    // The limit is 0.45 * 44100 = 19845 Hz. The bar's mode 5 at note 84 lies just below it, at
    // about 19507 Hz. The bell's mode 1 at note 127 is at about 20505 Hz, still under half the
    // rate, so the second case tells this limit from the Nyquist frequency.
    const Case cases[] = {
        { 1, 84, 0.0f, 6 },  // Bar: modes 6 and 7 at about 25953 and 33383 Hz
        { 0, 127, 1.0f, 1 }, // Bell at the top: only the lowest mode
    };
    constexpr double rate = 44100.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("note " + std::to_string (c.note));
        ObjectRig rig (rate);
        rig.patch.material = (qel::Material) c.material;
        rig.patch.inharmonicity = c.inharm;
        rig.patch.decay = 1.0f;
        rig.strikeNote (c.note, 1.0f);
        const auto out = rig.render (44100);
        const ToneProbe probe (out, rate);
        const double reference = probe.magnitude (expectedModeFrequency (c.material, 0, c.inharm, c.note), 0, 44100);

        for (int k = 0; k < 8; ++k)
        {
            const double f = expectedModeFrequency (c.material, k, c.inharm, c.note);
            // A mode wrongly left on at 25953 Hz would be heard at 44100 - 25953 = 18147 Hz, so
            // that is where silence is measured.
            const double heard = std::abs (std::remainder (f, rate)); // where it would fold to
            const double level = probe.magnitude (heard, 0, 44100) / reference;
            if (k < c.firstDisabledMode)
            {
                EXPECT_GT (level, 1.0e-3) << "mode " << k;
            }
            else
            {
                EXPECT_LT (level, 1.0e-6) << "mode " << k;
            }
        }
    }
}

TEST (VoiceModel, EachModeDecaysBySixtyDecibelsOverItsOwnTime)
{
    constexpr double rate = 48000.0;
    ObjectRig rig (rate);
    rig.patch.decay = 0.5f;
    rig.strikeNote (57, 1.0f);
    const auto out = rig.render (24000);
    const ToneProbe probe (out, rate);

    // Mode k takes this time divided by 1 + 0.8 * k, so mode 7 falls by 60 dB in 0.5 s. The
    // constant 6.9077553 below is the natural logarithm of 1000, which is 60 dB in amplitude.
    const double baseSeconds = 3.3; // 0.5 * 0.5 * 12 + 0.3
    EXPECT_NEAR (probe.decayFactor (expectedModeFrequency (0, 0, 0.0f, 57), 0, 9600, 9600), 0.99995637, 1.0e-7);

    for (int k = 0; k < 8; ++k)
    {
        const double expected = std::exp (-6.9077553 / (baseSeconds / (1.0 + 0.8 * k) * rate));
        const double measured = probe.decayFactor (expectedModeFrequency (0, k, 0.0f, 57), 0, 9600, 9600);
        EXPECT_NEAR (measured, expected, 2.0e-7) << "mode " << k;
    }
}

TEST (VoiceModel, BrightnessWeightsTheModesAndVelocitySetsTheStartLevel)
{
    struct Case
    {
        float bright;
        float velocity;
        double gains[8];
    };
    // At brightness 0.5 the weights follow 1 / (1 + 0.7 * k). The last row repeats them at
    // velocity 0, because velocity may change the overall level but not the balance between modes.
    const Case cases[] = {
        { 0.0f, 1.0f, { 1, 0.3621, 0.1579, 0.0752, 0.0378, 0.0196, 0.0105, 0.0057 } },
        { 0.5f, 1.0f, { 1, 0.5882, 0.4167, 0.3226, 0.2632, 0.2222, 0.1923, 0.1695 } },
        { 0.5f, 0.0f, { 1, 0.5882, 0.4167, 0.3226, 0.2632, 0.2222, 0.1923, 0.1695 } },
    };
    constexpr double rate = 48000.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("bright " + std::to_string (c.bright) + " velocity " + std::to_string (c.velocity));
        ObjectRig rig (rate);
        rig.patch.brightness = c.bright;
        rig.patch.decay = 1.0f;
        rig.strikeNote (57, c.velocity);
        const auto out = rig.render (19200);
        const ToneProbe probe (out, rate);
        const double startLevel = 0.65 * c.velocity + 0.35; // a soft note still starts at 0.35

        for (int k = 0; k < 8; ++k)
        {
            const double f = expectedModeFrequency (0, k, 0.0f, 57);
            const double factor = probe.decayFactor (f, 0, 9600, 9600);
            // Dividing by half the start level brings mode 0 to 1. The decay factor is measured
            // first because the amplitude estimate takes it as input.
            const double gain = probe.amplitude (f, factor, 0, 9600) / (0.5 * startLevel);
            EXPECT_NEAR (gain, c.gains[k], 0.0006 * c.gains[k] + 0.0001) << "mode " << k;
        }
    }
}

TEST (VoiceModel, BellAtConcertPitchStartsWithTheKnownSamples)
{
    ObjectRig rig (48000.0);
    rig.strikeNote (69, 1.0f);
    const auto out = rig.render (3);
    // The first sample is not zero: the modes are already one phase step along, and their small
    // sines add up to about 0.23.
    EXPECT_NEAR (out[0], 0.22916f, 0.00001f);
    EXPECT_NEAR (out[1], 0.44560f, 0.00001f);
    EXPECT_NEAR (out[2], 0.63793f, 0.00001f);
}

TEST (VoiceModel, StrikeNoiseFollowsItsPerNoteSequence)
{
    // At a rate of 400 Hz every mode lies above the enable limit: only the noise sounds.
    constexpr double rate = 400.0;
    const auto noiseOnly = [] (int note, float velocity, float strike)
    {
        ObjectRig rig (rate);
        rig.patch.strike = strike;
        rig.strikeNote (note, velocity);
        return rig.render (64);
    };

    // 60 is 0x3c, and 0x3c xor 0x67 gives the last byte 0x5b. The step after it relies on unsigned
    // arithmetic wrapping at 32 bits.
    std::uint32_t state = 60u ^ 0x1234567u;
    EXPECT_EQ (state, 0x123455bu);
    state = state * 1664525u + 1013904223u;
    EXPECT_EQ (state, 515816190u);

    const auto loud = noiseOnly (60, 1.0f, 1.0f);
    // The state maps to -1 to 1: 515816190 / 2^31 - 1 = -0.7598, then scaled by 0.25.
    EXPECT_NEAR (loud[0], -0.75980f * 0.25f, 0.00001f);
    EXPECT_LE (std::abs (loud[0]), 0.25f);

    // Same note, same sequence, scaled by velocity times strike.
    const auto soft = noiseOnly (60, 0.5f, 0.5f);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR (soft[i], 0.25f * loud[i], 1.0e-7f) << i;

    const auto other = noiseOnly (61, 1.0f, 1.0f);
    EXPECT_NE (other[0], loud[0]);

    // Exact zeros without strike noise also show that no mode was sounding in the renders above.
    for (const float sample : noiseOnly (60, 1.0f, 0.0f))
        ASSERT_EQ (sample, 0.0f);
}

TEST (VoiceModel, ACachedShapeIsTheShapeComputedAfresh)
{
    // Strikes whose settings change one at a time, then back, and the sample rate
    // with them: whatever the cache keeps, it must give what a fresh computation gives.
    const qel::VoicePatch base { qel::Material::bell, 0.5f, 0.5f, 0.3f, 0.3f };
    std::vector<std::pair<qel::VoicePatch, double>> strikes;
    for (const double rate : { 48000.0, 44100.0, 48000.0 })
        for (int change = 0; change < 6; ++change)
        {
            auto patch = base;
            // Change 0 leaves the base patch as it is. This repeats identical settings back to
            // back, and where the rate switches it gives a strike that differs from the previous
            // one in rate alone.
            switch (change)
            {
                case 1: patch.material = qel::Material::glass; break;
                case 2: patch.bellInTune = true; break;
                case 3: patch.inharmonicity = 0.9f; break;
                case 4: patch.decay = 0.1f; break;
                case 5: patch.brightness = 1.0f; break;
                default: break;
            }
            strikes.emplace_back (patch, rate);
            strikes.emplace_back (base, rate);
        }

    // One cache serves the whole sequence, so a shape left over from an earlier strike would show
    // up as a difference.
    qel::ModeShapeCache cache;
    for (const auto& [patch, rate] : strikes)
    {
        const auto& cached = cache.shapeFor (patch, rate);
        const auto fresh = qel::ModeShape::of (patch, rate);
        // Compared byte by byte, so even a difference in the last bit counts.
        EXPECT_EQ (std::memcmp (cached.ratio.data(), fresh.ratio.data(), sizeof (fresh.ratio)), 0);
        EXPECT_EQ (std::memcmp (cached.decayFactor.data(), fresh.decayFactor.data(), sizeof (fresh.decayFactor)), 0);
        EXPECT_EQ (std::memcmp (cached.gain.data(), fresh.gain.data(), sizeof (fresh.gain)), 0);
    }
}

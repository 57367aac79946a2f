#include "dsp/Materials.h"
#include "dsp/StruckObject.h"
#include "support/ToneProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

double bent (double hz, double semitones)
{
    return hz * std::pow (2.0, semitones / 12.0);
}

// A Bar at full brightness, struck with no noise, rendered in host-sized blocks
// with the bends asked for on the way.
struct Bar
{
    qel::StruckObject object;
    std::vector<float> out;

    explicit Bar (double fundamentalHz)
    {
        object.setSampleRate (rate);
        object.strike ({ qel::Material::bar, 1.0f, 1.0f, 0.0f, 0.0f }, fundamentalHz, 1.0f, 1);
    }

    // Returns where the stretch starts.
    int render (double seconds)
    {
        const int start = (int) out.size();
        out.resize (out.size() + (size_t) (seconds * rate), 0.0f);
        for (int at = start; at < (int) out.size(); at += 480)
            object.render (out.data() + at, nullptr, std::min (480, (int) out.size() - at));
        return start;
    }

    double magnitude (double hz, int start, int length = 4800) const
    {
        return ToneProbe (out, rate).magnitude (hz, start, length);
    }

    // The loudest sound away from [lowHz, highHz], where the one sounding mode
    // glides, in windows across [from, to): where a click, a step or a fold-back
    // would show. Against the mode's magnitude at lowHz at the start.
    double strayLevel (int from, int to, double lowHz, double highHz) const
    {
        constexpr int window = 2048;
        const ToneProbe probe (out, rate);
        const double mode = probe.magnitude (lowHz, 0, window);
        double loudest = 0.0;
        for (int start = from - window / 2; start < to; start += 64)
            for (double hz = 500.0; hz < 0.5 * rate; hz += 500.0)
                if (hz < lowHz - 1500.0 || hz > highHz + 1500.0)
                    loudest = std::max (loudest, probe.magnitude (hz, start, window));
        return loudest / mode;
    }
};
}

TEST (PitchBend, EveryModeMovesByTheBend)
{
    constexpr double fundamental = 647.0;
    Bar bar (fundamental);
    bar.render (0.1);
    bar.object.bendTo (2.0);
    bar.render (0.1);
    const int settled = bar.render (0.2);

    const ToneProbe probe (bar.out, rate);
    for (size_t k = 0; k < 7; ++k)
    {
        const double expected = bent (fundamental * qel::materialModeRatios[1][k], 2.0);
        EXPECT_NEAR (probe.peakNear (expected, 5.0, settled, 9600) / expected, 1.0, 2.0e-6) << "mode " << k;
    }
}

TEST (PitchBend, AGlideAddsNoStepOrClickBesideTheMode)
{
    // One mode sounds (the next is beyond the limit); a third of an octave up and back.
    constexpr double mode = 8000.0;
    Bar bar (mode);
    bar.render (0.1);
    bar.object.bendTo (4.0);
    const int up = bar.render (0.1);
    bar.object.bendTo (0.0);
    const int down = bar.render (0.1);

    // -80 dB: a glide that moved in steps would leave its sidebands far above that.
    EXPECT_LT (bar.strayLevel (up, down, mode, bent (mode, 4.0)), 1.0e-4);
    EXPECT_LT (bar.strayLevel (down, down + 2400, mode, bent (mode, 4.0)), 1.0e-4);
}

TEST (PitchBend, AModeBentPastTheLimitFadesWithoutClickOrFoldBackAndComesBack)
{
    // The one sounding mode at 0.43 of the rate; four semitones take it past the
    // limit (0.45) and past half the rate, where it would fold back to 21996 Hz.
    constexpr double mode = 20640.0;
    Bar bar (mode), still (mode);
    bar.render (0.1);
    still.render (0.1);
    const double before = bar.magnitude (mode, 0);

    bar.object.bendTo (4.0);
    const int up = bar.render (0.1);
    const int settled = bar.render (0.1);
    EXPECT_LT (bar.magnitude (rate - bent (mode, 4.0), settled), before * 1.0e-5);

    // The fade leaves a tenth of what stopping the mode dead would: the bend passes
    // half the rate within 5 ms, so the fade is as short, but it is a ramp.
    Bar cut (mode);
    cut.render (0.4);
    std::fill (cut.out.begin() + up + 48, cut.out.end(), 0.0f);
    const double fade = bar.strayLevel (up, settled, mode, 0.5 * rate);
    EXPECT_LT (fade, 5.0e-4);
    EXPECT_LT (fade, 0.1 * cut.strayLevel (up, settled, mode, 0.5 * rate));

    // Back below the limit it sounds again, at the level it has decayed to meanwhile.
    bar.object.bendTo (0.0);
    const int down = bar.render (0.1);
    const int back = bar.render (0.1);
    still.render (0.4);
    EXPECT_LT (bar.strayLevel (down, back, mode, 0.5 * rate), 5.0e-4);
    EXPECT_NEAR (bar.magnitude (mode, back) / still.magnitude (mode, back), 1.0, 0.01);
}

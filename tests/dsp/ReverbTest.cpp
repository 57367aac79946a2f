/*
 * Checks a stereo reverb built from a predelay, diffusers and eight delay lines, first through the
 * lengths and gains it reports, then through the sound it makes. Each test prepares its own reverb
 * with a sample rate and then sets decay, size and predelay, in that order, because the expected
 * lengths depend on the rate and the parameters together. The sound tests read the response to a
 * single impulse, or to silence.
 */
#include "dsp/Reverb.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Impulse
{
    std::vector<float> left, right;
};

// The reverb works in place, so the impulse is overwritten by its response. Needs a freshly
// prepared reverb, or an earlier tail would mix in, and a length of at least 1.
Impulse impulseResponse (qel::Reverb& reverb, int length)
{
    Impulse out { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    out.left[0] = out.right[0] = 1.0f;
    reverb.process (out.left.data(), out.right.data(), length);
    return out;
}

// Compares exactly, so even the faintest sample counts as an arrival; an all-zero buffer gives -1,
// which matches no expected position.
int firstNonZero (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return (int) i;
    return -1;
}
}

TEST (Reverb, SizesLengthsAndGainsAtFortyEightKilohertz)
{
    qel::Reverb reverb;
    reverb.prepare (48000.0);

    const int memory[] = { 2212, 2788, 2980, 3556, 3940, 4132, 4516, 5092 };
    const int lengths[] = { 1269, 1600, 1711, 2042, 2263, 2373, 2594, 2925 };
    const float shortGains[] = { 0.885370f, 0.857696f, 0.848610f, 0.822085f, 0.804838f, 0.796389f, 0.779680f, 0.755310f };
    const float longGains[] = { 0.970021f, 0.962351f, 0.959792f, 0.952202f, 0.947168f, 0.944672f, 0.939678f, 0.932248f };

    reverb.setParameters (1.5f, 1.15f, 0.012);
    for (int j = 0; j < 8; ++j)
    {
        EXPECT_EQ (reverb.getLineMemorySize (j), memory[j]) << j;
        EXPECT_EQ (reverb.getLineLength (j), lengths[j]) << j;
        EXPECT_NEAR (reverb.getLineGain (j), shortGains[j], 1.0e-6f) << j;
    }

    // Four times the decay leaves the fourth root of each gain: 0.885370 becomes 0.970021.
    reverb.setParameters (6.0f, 1.15f, 0.012);
    for (int j = 0; j < 8; ++j)
        EXPECT_NEAR (reverb.getLineGain (j), longGains[j], 1.0e-6f) << j;

    const int diffusers[] = { 384, 528, 624, 816 };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (reverb.getDiffuserLength (k), diffusers[k]) << k;

    // 0.012 s at 48000 Hz is 576 samples.
    EXPECT_EQ (reverb.getPredelayLength(), 576);
    EXPECT_EQ (reverb.getPredelayMemorySize(), 9604);
}

TEST (Reverb, LineLengthsFollowTheRate)
{
    qel::Reverb reverb;
    reverb.prepare (44100.0);
    reverb.setParameters (2.0f, 1.15f, 0.012);

    // The lengths at 48 kHz times 44100 / 48000, rounded: 1269 gives 1165.9, so 1166.
    const int lengths[] = { 1166, 1470, 1572, 1876, 2079, 2180, 2383, 2687 };
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ (reverb.getLineLength (j), lengths[j]) << j;
}

TEST (Reverb, OversizedRoomIsLimitedByTheLineMemory)
{
    qel::Reverb reverb;
    reverb.prepare (48000.0);

    reverb.setParameters (1.5f, 2.0f, 0.012);
    EXPECT_EQ (reverb.getLineLength (0), 2208);

    // Far too large on both counts, so lengths stop one short of their memory.
    reverb.setParameters (1.5f, 10.0f, 5.0);
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ (reverb.getLineLength (j), reverb.getLineMemorySize (j) - 1) << j;
    EXPECT_EQ (reverb.getPredelayLength(), reverb.getPredelayMemorySize() - 1);

    // At the other end a line keeps at least one sample of delay, while the predelay may vanish.
    reverb.setParameters (1.5f, 0.0f, 0.0);
    EXPECT_EQ (reverb.getLineLength (0), 1);
    EXPECT_EQ (reverb.getPredelayLength(), 0);
}

TEST (Reverb, FirstArrivalIsPredelayPlusShortestLineThenSidesDiverge)
{
    struct Case
    {
        double predelay;
        int firstArrival;
        // Where the second shortest line is first heard, counted from the impulse.
        int secondLine;
    };
    for (const auto& c : { Case { 0.012, 1845, 576 + 1600 }, Case { 0.0, 1269, 1600 } })
    {
        SCOPED_TRACE (c.predelay);
        qel::Reverb reverb;
        reverb.prepare (48000.0);
        reverb.setParameters (1.5f, 1.15f, c.predelay);

        const auto out = impulseResponse (reverb, 8192);
        EXPECT_EQ (firstNonZero (out.left), c.firstArrival);
        EXPECT_EQ (firstNonZero (out.right), c.firstArrival);

        // Until then only the shortest line sounds, and it reaches both sides alike.
        for (int i = c.firstArrival; i < c.secondLine; ++i)
            ASSERT_EQ (out.left[(size_t) i], out.right[(size_t) i]) << i;

        bool diverged = false;
        for (size_t i = (size_t) c.secondLine; i < out.left.size(); ++i)
            diverged = diverged || out.left[i] != out.right[i];
        EXPECT_TRUE (diverged);
    }
}

TEST (Reverb, SilenceInGivesExactZerosOut)
{
    qel::Reverb reverb;
    reverb.prepare (48000.0);
    reverb.setParameters (6.0f, 1.15f, 0.012);

    // Long enough for the predelay and the longest line, 576 + 2925 samples, to come round more
    // than twice.
    std::vector<float> left (9000, 0.0f), right (9000, 0.0f);
    reverb.process (left.data(), right.data(), 9000);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f) << i;
}

TEST (Reverb, TailDecaysWithTheDecayTime)
{
    const auto tailEnergy = [] (float decaySeconds)
    {
        qel::Reverb reverb;
        reverb.prepare (48000.0);
        reverb.setParameters (decaySeconds, 1.15f, 0.012);
        const auto out = impulseResponse (reverb, 96000);
        double early = 0.0, late = 0.0;
        for (size_t i = 0; i < 24000; ++i)
            early += (double) out.left[i] * out.left[i];
        // Starts 1.5 s after the early window, by when the short room has lost about 60 dB and the
        // long one about 15.
        for (size_t i = 72000; i < 96000; ++i)
            late += (double) out.left[i] * out.left[i];
        return late / early;
    };

    const double shortRoom = tailEnergy (1.5f), longRoom = tailEnergy (6.0f);
    EXPECT_GT (shortRoom, 0.0);
    EXPECT_LT (shortRoom, 1.0e-4); // more than 40 dB down after 1.5 s
    EXPECT_GT (longRoom, shortRoom * 100.0);
}

/*
 * Works out a strike's mode ratios, decay factors and weights from a patch and the sample rate.
 * Three helpers each fill one part of the shape from their own settings. ModeShape::of runs them
 * all, while the cache keeps one shape and reruns only the helpers whose settings differ from the
 * last call.
 */
#include "dsp/ModeShape.h"

#include "dsp/Materials.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace qel
{
namespace
{
void computeRatios (ModeShape& shape, Material material, float inharmonicity, bool bellInTune) noexcept
{
    const int row = rowOf (material);
    const double stretch = static_cast<double> (0.06f * inharmonicity + 1.0f);
    // The Bell row, stretched, is scaled so that its lowest mode sits on the note:
    // exactly, when kept in tune; else as if unstretched.
    const double bellDivisor = bellInTune ? std::pow (bellFundamentalRatio, stretch) : bellFundamentalRatio;
    for (int k = 0; k < ModeShape::numModes; ++k)
    {
        // A ratio of 1 stays 1 under any stretch, while larger ones spread: at an inharmonicity of
        // 1, a ratio of 4 becomes 4^1.06, about 4.35.
        double ratio = std::pow (materialModeRatios[row][k], stretch);
        if (material == Material::bell)
            ratio = ratio / bellDivisor;
        shape.ratio[(size_t) k] = ratio;
    }
}

void computeDecayFactors (ModeShape& shape, float decay, double sampleRate) noexcept
{
    // Higher modes ring shorter; each falls by 60 dB over its own time.
    const double noteDecaySeconds = static_cast<double> (ModeShape::decaySeconds (decay));
    for (int k = 0; k < ModeShape::numModes; ++k)
    {
        // At a decay setting of 0.5, mode 0 takes 3.3 s and mode 7 takes 3.3 / 6.6 = 0.5 s.
        const double modeSeconds = noteDecaySeconds / (1.0 + 0.8 * k);
        shape.decayFactor[(size_t) k] = static_cast<float> (std::exp (ModeShape::lnOneThousandth / (modeSeconds * sampleRate)));
    }
}

void computeGains (ModeShape& shape, float brightness) noexcept
{
    for (int k = 0; k < ModeShape::numModes; ++k)
        shape.gain[(size_t) k] = ModeShape::gainOf (static_cast<double> (brightness), k);
}
}

float ModeShape::gainOf (double brightness, int k) noexcept
{
    // Mode 0 weighs 1 at any brightness. At 0.5 the power is 1 for every mode, so mode 1 weighs 1
    // / 1.7, about 0.59; at a brightness of 1 it weighs about 0.78.
    return static_cast<float> (std::pow (brightness + 0.5, 0.7 * k)) / (1.0f + 0.7f * static_cast<float> (k));
}

ModeShape ModeShape::of (const VoicePatch& patch, double sampleRate) noexcept
{
    ModeShape shape;
    computeRatios (shape, patch.material, patch.inharmonicity, patch.bellInTune);
    computeDecayFactors (shape, patch.decay, sampleRate);
    computeGains (shape, patch.brightness);
    return shape;
}

const ModeShape& ModeShapeCache::shapeFor (const VoicePatch& patch, double sampleRate) noexcept
{
    // The flag forces the first computation, since a first patch could match the initial settings
    // while the ratios are still zero.
    if (! ratiosKnown || patch.material != ratioMaterial || patch.bellInTune != ratioBellInTune
        || ! juce::exactlyEqual (patch.inharmonicity, ratioInharmonicity))
    {
        computeRatios (shape, patch.material, patch.inharmonicity, patch.bellInTune);
        ratioMaterial = patch.material;
        ratioInharmonicity = patch.inharmonicity;
        ratioBellInTune = patch.bellInTune;
        ratiosKnown = true;
    }

    // No flag is needed here: the stored rate starts at 0, which no real sample rate equals.
    if (! juce::exactlyEqual (patch.decay, decaySetting) || ! juce::exactlyEqual (sampleRate, decayRate))
    {
        computeDecayFactors (shape, patch.decay, sampleRate);
        decaySetting = patch.decay;
        decayRate = sampleRate;
    }

    if (! gainsKnown || ! juce::exactlyEqual (patch.brightness, gainBrightness))
    {
        computeGains (shape, patch.brightness);
        gainBrightness = patch.brightness;
        gainsKnown = true;
    }
    // The reference is to the cache's own shape, which a later call may overwrite.
    return shape;
}
}

#include "dsp/ModeShape.h"

#include "dsp/Materials.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace qel
{
namespace
{
constexpr double lnOneThousandth = -6.9077553;

int materialRow (const VoicePatch& patch) noexcept
{
    return std::clamp (patch.material, 0, numMaterials - 1);
}

void computeRatios (ModeShape& shape, int row, float inharmonicity) noexcept
{
    const double stretch = static_cast<double> (0.06f * inharmonicity + 1.0f);
    for (int k = 0; k < ModeShape::numModes; ++k)
    {
        double ratio = std::pow (materialModeRatios[row][k], stretch);
        // The Bell row, stretched, is scaled so that its lowest mode sits on the note.
        if (row == 0)
            ratio = ratio / bellFundamentalRatio;
        shape.ratio[(size_t) k] = ratio;
    }
}

void computeDecayFactors (ModeShape& shape, float decay, double sampleRate) noexcept
{
    // Higher modes ring shorter; each falls by 60 dB over its own time.
    const double noteDecaySeconds = static_cast<double> (ModeShape::decaySeconds (decay));
    for (int k = 0; k < ModeShape::numModes; ++k)
    {
        const double modeSeconds = noteDecaySeconds / (1.0 + 0.8 * k);
        shape.decayFactor[(size_t) k] = static_cast<float> (std::exp (lnOneThousandth / (modeSeconds * sampleRate)));
    }
}

void computeGains (ModeShape& shape, float brightness) noexcept
{
    const double brightnessBase = static_cast<double> (brightness) + 0.5;
    for (int k = 0; k < ModeShape::numModes; ++k)
        shape.gain[(size_t) k] = static_cast<float> (std::pow (brightnessBase, 0.7 * k)) / (1.0f + 0.7f * static_cast<float> (k));
}
}

ModeShape ModeShape::of (const VoicePatch& patch, double sampleRate) noexcept
{
    ModeShape shape;
    computeRatios (shape, materialRow (patch), patch.inharmonicity);
    computeDecayFactors (shape, patch.decay, sampleRate);
    computeGains (shape, patch.brightness);
    return shape;
}

const ModeShape& ModeShapeCache::shapeFor (const VoicePatch& patch, double sampleRate) noexcept
{
    const int row = materialRow (patch);
    if (row != ratioRow || ! juce::exactlyEqual (patch.inharmonicity, ratioInharmonicity))
    {
        computeRatios (shape, row, patch.inharmonicity);
        ratioRow = row;
        ratioInharmonicity = patch.inharmonicity;
    }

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
    return shape;
}
}

#pragma once

#include <cmath>
#include <complex>
#include <vector>

// Measures damped sinusoids in a rendered signal: Hann-windowed DTFT at any
// frequency, a peak search around an expected frequency, and amplitude and
// per-sample decay of one partial.
class ToneProbe
{
public:
    ToneProbe (const std::vector<float>& signalToProbe, double rate)
        : signal (signalToProbe),
          sampleRate (rate)
    {
    }

    std::complex<double> dtft (double frequencyHz, int start, int length) const
    {
        const double omega = 2.0 * pi * frequencyHz / sampleRate;
        std::complex<double> sum {}, rotor { 1.0, 0.0 };
        const std::complex<double> step { std::cos (-omega), std::sin (-omega) };

        for (int i = 0; i < length; ++i)
        {
            sum += window (i, length) * static_cast<double> (signal[(size_t) (start + i)]) * rotor;
            rotor *= step;
        }
        return sum;
    }

    double magnitude (double frequencyHz, int start, int length) const { return std::abs (dtft (frequencyHz, start, length)); }

    // Golden-section search for the magnitude peak in [f - span, f + span].
    double peakNear (double frequencyHz, double spanHz, int start, int length) const
    {
        const double golden = 0.5 * (std::sqrt (5.0) - 1.0);
        double lo = frequencyHz - spanHz, hi = frequencyHz + spanHz;
        double a = hi - golden * (hi - lo), b = lo + golden * (hi - lo);
        double fa = magnitude (a, start, length), fb = magnitude (b, start, length);

        while (hi - lo > 1.0e-6)
        {
            if (fa < fb)
            {
                lo = a;
                a = b;
                fa = fb;
                b = lo + golden * (hi - lo);
                fb = magnitude (b, start, length);
            }
            else
            {
                hi = b;
                b = a;
                fb = fa;
                a = hi - golden * (hi - lo);
                fa = magnitude (a, start, length);
            }
        }
        return 0.5 * (lo + hi);
    }

    // Per-sample decay factor of the partial at frequencyHz, from two windows.
    double decayFactor (double frequencyHz, int firstStart, int secondStart, int length) const
    {
        const double ratio = magnitude (frequencyHz, secondStart, length) / magnitude (frequencyHz, firstStart, length);
        return std::pow (ratio, 1.0 / (secondStart - firstStart));
    }

    // Amplitude at the window's first sample of a partial decaying by `factor` per sample.
    double amplitude (double frequencyHz, double factor, int start, int length) const
    {
        double weight = 0.0, level = 1.0;
        for (int i = 0; i < length; ++i, level *= factor)
            weight += window (i, length) * level;
        return 2.0 * magnitude (frequencyHz, start, length) / weight;
    }

private:
    static constexpr double pi = 3.14159265358979323846;

    static double window (int i, int length) { return 0.5 - 0.5 * std::cos (2.0 * pi * i / (length - 1)); }

    const std::vector<float>& signal;
    double sampleRate;
};

#include "reference/ReferenceEngine.h"

#include "dsp/Materials.h"
#include "dsp/ModeState.h"

#include <cmath>

namespace reference
{
namespace
{
double libraryValue (double x)
{
    const volatile double copy = x;
    return copy;
}
}

void Voice::startNote (int n, float v, juce::SynthesiserSound*, int wheel)
{
    const float M = params->material->load(), D = params->decay->load(), B = params->bright->load();
    const float S = params->strike->load(), H = params->inharm->load();
    const int m = (int) M;
    const int row = std::clamp (m, 0, 3);
    const double sr = getSampleRate();
    const double p = (double) (0.06f * H + 1.0f);
    const double f0 = tuning->hz[(size_t) n];
    bendNow = bendTarget = bendOf (wheel);
    bendRatio = bendNow == 0.0 ? 1.0 : std::pow (2.0, bendNow / 12.0);
    const double T = (double) (D * D * 12.0f + 0.3f);
    const double b = (double) B + 0.5;
    const float L = 0.65f * v + 0.35f;

    for (size_t k = 0; k < 8; ++k)
    {
        double r = std::pow (qel::materialModeRatios[row][k], p);
        if (m <= 0)
            r = r / qel::bellFundamentalRatio;
        const double F = r * f0;
        unbentIncrement[k] = F / sr;
        modeIncrement[k] = F / sr;
        modeEnabled[k] = F < 0.45 * sr;
        if (bendNow != 0.0)
        {
            const double bent = unbentIncrement[k] * bendRatio;
            modeEnabled[k] = bent < 0.45;
            modeIncrement[k] = std::min (bent, 0.5);
        }
        const double Tk = T / (1.0 + 0.8 * (double) k);
        modeDecayFactor[k] = (float) std::exp (-6.9077553 / (Tk * sr));
        modeGain[k] = (float) std::pow (b, 0.7 * (double) k) / (1.0f + 0.7f * (float) k);
        unbentGain[k] = modeGain[k];
        gainTarget[k] = modeGain[k];
        modeGainStep[k] = 0.0f;
        incrementTarget[k] = modeIncrement[k];
        modeIncrementStep[k] = 0.0;
        fade[k] = 1.0f;
        modeLevel[k] = L;
        modePhase[k] = 0.0;
    }
    strikeLevel = v * S;
    noiseState = (std::uint32_t) n ^ 0x1234567u;
}

double Voice::bendOf (int wheelPosition) const
{
    const int offset = wheelPosition - 8192;
    return tuning->bendRange * (offset / (offset >= 0 ? 8191.0 : 8192.0));
}

// Every 16 samples: the bend glides towards its target (time constant 5 ms), each
// mode fades towards silence at or above 0.45 of the sample rate and back below
// it (20 ms for the whole way), and its gain falls in proportion between there
// and half the sample rate. An increment or gain that changes gets there in
// equal steps, one after every sample of the next 16; one that stays is set exactly.
void Voice::bendStep()
{
    const double sr = getSampleRate();
    if (bendNow != bendTarget)
    {
        bendNow = bendNow + (bendTarget - bendNow) * (1.0 - std::exp (-16 / (0.005 * sr)));
        if (std::abs (bendTarget - bendNow) < 0.0001)
            bendNow = bendTarget;
        bendRatio = bendNow == 0.0 ? 1.0 : std::pow (2.0, bendNow / 12.0);
    }

    const auto step = (float) (16 / (0.02 * sr));
    for (size_t k = 0; k < 8; ++k)
    {
        const double bent = unbentIncrement[k] * bendRatio;
        const float towards = bent < 0.45 ? 1.0f : 0.0f;
        if (modeEnabled[k] && towards > fade[k])
            fade[k] = std::min (fade[k] + step, towards);
        else if (modeEnabled[k] && towards < fade[k])
            fade[k] = std::max (fade[k] - step, towards);
        const float taper = bent <= 0.45 ? 1.0f : bent >= 0.5 ? 0.0f : (float) ((0.5 - bent) / (0.5 - 0.45));
        const double nextIncrement = std::min (bent, 0.5);
        if (! modeEnabled[k] || nextIncrement == incrementTarget[k])
        {
            modeIncrement[k] = nextIncrement;
            modeIncrementStep[k] = 0.0;
        }
        else
            modeIncrementStep[k] = (nextIncrement - modeIncrement[k]) / 16;
        incrementTarget[k] = nextIncrement;
        const float next = unbentGain[k] * std::min (fade[k], taper);
        if (! modeEnabled[k] || next == gainTarget[k])
        {
            modeGain[k] = next;
            modeGainStep[k] = 0.0f;
        }
        else
            modeGainStep[k] = (next - modeGain[k]) / 16.0f;
        gainTarget[k] = next;
    }
}

void Voice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
        return;
    modeLevel.fill (0.0f);
    clearCurrentNote();
}

void Voice::cut()
{
    modeLevel.fill (0.0f);
    strikeLevel = 0.0f;
    clearCurrentNote();
}

void Synth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    if (tuning->hz[(size_t) midiNoteNumber] > 0.0)
        SorvekSynthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
}

void Synth::handleMidiEvent (const juce::MidiMessage& message)
{
    if (message.isAllSoundOff())
        for (int i = 0; i < getNumVoices(); ++i)
            static_cast<Voice*> (getVoice (i))->cut();
    SorvekSynthesiser::handleMidiEvent (message);
}

void Voice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    float sum = 0.0f;
    for (size_t k = 0; k < 8; ++k)
        if (modeEnabled[k])
            sum = sum + modeLevel[k];
    if (sum < 0.00001f && strikeLevel < 0.00001f)
    {
        clearCurrentNote();
        return;
    }

    const auto strikeDecay = (float) std::exp (-1.0 / (getSampleRate() * 0.004));
    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        if ((i - startSample) % 16 == 0)
            bendStep();
        float out = 0.0f;
        for (size_t k = 0; k < 8; ++k)
        {
            const float gain = modeGain[k];
            const double increment = modeIncrement[k];
            modeGain[k] = modeGain[k] + modeGainStep[k];
            modeIncrement[k] = modeIncrement[k] + modeIncrementStep[k];
            if (! modeEnabled[k] || ! (modeLevel[k] >= 0.000001f))
                continue;
            double ph = increment + modePhase[k];
            if (ph >= 1.0)
                ph = ph - 1.0;
            modePhase[k] = ph;
            const auto s = (float) std::sin (ph * qel::roundedTwoPi);
            out = out + (s * gain) * modeLevel[k];
            modeLevel[k] = modeLevel[k] * modeDecayFactor[k];
        }
        if (strikeLevel > 0.000001f)
        {
            noiseState = noiseState * 1664525u + 1013904223u;
            const float w = (float) (noiseState >> 8) * 1.1920929e-7f - 1.0f;
            out = out + (w * strikeLevel) * 0.5f;
            strikeLevel = strikeLevel * strikeDecay;
        }
        out = out * 0.5f;
        output.addSample (0, i, out);
        if (output.getNumChannels() > 1)
            output.addSample (1, i, out);
    }
}

void Reverb::prepare (double rate)
{
    sampleRate = rate;
    const double ms[] = { 23, 29, 31, 37, 41, 43, 47, 53 };
    const double seconds[] = { 0.023, 0.029, 0.031, 0.037, 0.041, 0.043, 0.047, 0.053 };
    for (size_t j = 0; j < 8; ++j)
    {
        lineMs[j] = ms[j];
        lines[j].assign ((size_t) ((int) (2.0 * (rate * seconds[j])) + 4), 0.0f);
    }
    const double allpass[] = { 0.008, 0.011, 0.013, 0.017 };
    for (size_t k = 0; k < 4; ++k)
    {
        diffuserLength[k] = (int) (rate * allpass[k]);
        diffusers[k].assign ((size_t) (diffuserLength[k] + 4), 0.0f);
    }
    predelay.assign ((size_t) ((int) (rate * 0.2) + 4), 0.0f);
    setParameters (2.5f, 1.0f, 0.02);
    lineWrite.fill (0);
    dampState.fill (0.0f);
    diffuserWrite.fill (0);
    predelayWrite = 0;
}

void Reverb::setParameters (float rt60, float sizeFactor, double predelaySeconds)
{
    for (size_t j = 0; j < 8; ++j)
    {
        const int length = (int) (lineMs[j] * 0.001 * sampleRate * (double) sizeFactor);
        lineLength[j] = std::max (1, std::min (length, (int) lines[j].size() - 1));
        lineGain[j] = (float) std::pow (10.0, (lineLength[j] * -3.0) / ((double) rt60 * sampleRate));
    }
    damping = 0.41f;
    predelayLength = std::min ((int) predelay.size() - 1, (int) (sampleRate * predelaySeconds));
}

void Reverb::process (float* left, float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float s = (left[i] + right[i]) * 0.5f;
        const int P = (int) predelay.size();
        predelay[(size_t) predelayWrite] = s;
        float x = predelay[(size_t) ((predelayWrite + P - predelayLength) % P)];
        predelayWrite = (predelayWrite + 1) % P;

        for (size_t k = 0; k < 4; ++k)
        {
            const int S = (int) diffusers[k].size();
            const float v = diffusers[k][(size_t) ((diffuserWrite[k] - diffuserLength[k] + S) % S)];
            const float y = x * (-0.6f) + v;
            diffusers[k][(size_t) diffuserWrite[k]] = y * 0.6f + x;
            diffuserWrite[k] = (diffuserWrite[k] + 1) % S;
            x = y;
        }

        std::array<float, 8> h {};
        for (size_t j = 0; j < 8; ++j)
        {
            const int Z = (int) lines[j].size();
            const float v = lines[j][(size_t) ((lineWrite[j] - lineLength[j] + Z) % Z)];
            dampState[j] = (v - dampState[j]) * damping + dampState[j];
            h[j] = lineGain[j] * dampState[j];
        }
        for (size_t d = 1; d < 8; d *= 2)
            for (size_t a = 0; a < 8; a += 2 * d)
                for (size_t p = a; p < a + d; ++p)
                {
                    const float u = h[p], w = h[p + d];
                    h[p] = u + w;
                    h[p + d] = u - w;
                }
        for (auto& value : h)
            value = value * 0.35355338f;
        for (size_t j = 0; j < 8; ++j)
        {
            const int Z = (int) lines[j].size();
            lines[j][(size_t) lineWrite[j]] = (j % 2 == 0) ? x + h[j] : h[j] - x;
            lineWrite[j] = (lineWrite[j] + 1) % Z;
        }
        left[i] = (((h[2] + h[0]) + h[4]) + h[6]) * 0.5f;
        right[i] = (((h[3] + h[1]) + h[5]) + h[7]) * 0.5f;
    }
}

Instrument::Instrument()
{
    for (int n = 0; n < 128; ++n)
        tuning.hz[(size_t) n] = std::pow (2.0, (n - 69) / 12.0) * 440.0;
    synth.addSound (new SorvekSound());
    for (int i = 0; i < 8; ++i)
        synth.addVoice (new Voice (&voiceParams, &tuning));
    synth.setNoteStealingEnabled (true);
}

void Instrument::prepare (double rate)
{
    synth.setCurrentPlaybackSampleRate (rate);
    for (int i = 0; i < synth.getNumVoices(); ++i)
        synth.getVoice (i)->setCurrentPlaybackSampleRate (rate);

    sampleRate = rate;
    const int ramp = (int) std::floor (rate * 0.02);
    driveGain.setCurrentAndTargetValue (((drive * 100.0f) / 100.0f) * 23.0f + 1.0f);
    driveGain.reset (ramp);
    volumeGain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (volume));
    volumeGain.reset (ramp);
    resetDrive();
    reverb.prepare (rate);
    wetBuffer.setSize (2, 4096);
}

void Instrument::setTuning (const std::array<double, 128>& keyHz, int bendRange)
{
    tuning.hz = keyHz;
    tuning.bendRange = bendRange;
}

void Instrument::resetDrive()
{
    const double bias = (double) 0.3f;
    lastArgument.fill (bias);
    lastAntiderivative.fill (std::log (std::cosh (libraryValue (bias))));
}

void Instrument::setParameter (const char* id, float value)
{
    const juce::String name (id);
    if (name == "material")
        material = value;
    else if (name == "decay")
        decay = value;
    else if (name == "bright")
        bright = value;
    else if (name == "strike")
        strike = value;
    else if (name == "inharm")
        inharm = value;
    else if (name == "space")
        space = value;
    else if (name == "drive")
        drive = value;
    else if (name == "volume")
        volume = value;
}

void Instrument::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    buffer.clear();
    synth.renderNextBlock (buffer, midi, 0, n);

    // All Sound Off also clears the Space tail and the drive's memory where it stands.
    driveGain.setTargetValue (((drive * 100.0f) / 100.0f) * 23.0f + 1.0f);
    volumeGain.setTargetValue (juce::Decibels::decibelsToGain (volume));
    int start = 0;
    for (const auto event : midi)
    {
        if (! event.getMessage().isAllSoundOff())
            continue;
        const int at = std::clamp (event.samplePosition, start, n);
        outputStage (buffer, start, at);
        reverb.prepare (sampleRate);
        resetDrive();
        start = at;
    }
    outputStage (buffer, start, n);
}

void Instrument::outputStage (juce::AudioBuffer<float>& buffer, int start, int end)
{
    const int channels = buffer.getNumChannels();
    const int n = end - start;
    if (space > 0.001f && channels >= 2)
    {
        if (wetBuffer.getNumSamples() < n)
            wetBuffer.setSize (2, n, false, false, true);
        wetBuffer.copyFrom (0, 0, buffer, 0, start, n);
        wetBuffer.copyFrom (1, 0, buffer, 1, start, n);
        reverb.setParameters (std::max (4.5f * space + 1.5f, 0.1f), 1.15f, 0.012);
        reverb.process (wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1), n);
        buffer.addFrom (0, start, wetBuffer, 0, 0, n, space * 0.6f);
        buffer.addFrom (1, start, wetBuffer, 1, 0, n, space * 0.6f);
    }

    const double bias = (double) 0.3f;
    const double tanhBias = std::tanh (libraryValue (bias));
    for (int i = start; i < end; ++i)
    {
        const float g = driveGain.getNextValue();
        for (int c = 0; c < channels; ++c)
        {
            const size_t m = c == 0 ? 0 : 1;
            const double p = lastArgument[m];
            const double u = (double) buffer.getSample (c, i) * (double) g + bias;
            const double F = std::log (std::cosh (u));
            const double y = std::abs (u - p) < 1.0e-6 ? std::tanh (0.5 * (p + u)) : (F - lastAntiderivative[m]) / (u - p);
            buffer.setSample (c, i, (float) (1.0 / std::tanh ((double) g)) * (float) (y - tanhBias));
            lastArgument[m] = u;
            lastAntiderivative[m] = F;
        }
    }

    for (int i = start; i < end; ++i)
    {
        const float g = volumeGain.getNextValue();
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, buffer.getSample (c, i) * g);
    }
}
}

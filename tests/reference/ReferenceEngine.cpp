/*
 * Computes the instrument's sound in plain steps, one sample at a time. A note starts in
 * Voice::startNote(), which fills a Ring with eight decaying sine modes and a burst of noise;
 * renderNextBlock() then advances that Ring, with controlStep() due before each run of 16 samples
 * and nextSample() for each one. Instrument::processBlock() renders the voices into the buffer
 * first and then passes it through the reverb, the drive and the volume. The order of operations
 * and the mix of float and double decide the rounding, so rearranging a formula can change the
 * output.
 */
#include "reference/ReferenceEngine.h"

#include "dsp/Materials.h"
#include "dsp/ModeState.h"

#include <cmath>

namespace reference
{
namespace
{
// Reading through a volatile keeps the compiler from working out the result in advance, so
// functions such as tanh and cosh are really called at run time.
double libraryValue (double x)
{
    const volatile double copy = x;
    return copy;
}
}

void Voice::startNote (int n, float v, juce::SynthesiserSound*, int)
{
    // These are read once, at the strike. A note that is already sounding keeps its material,
    // decay, stretch and strike when the parameters move.
    const float M = params->material->load(), D = params->decay->load();
    const float S = params->strike->load(), H = params->inharm->load();
    const int m = (int) M;
    // The row is kept inside the table, while m itself still decides below whether the bell's
    // divisor applies.
    const int row = std::clamp (m, 0, 3);
    const double sr = getSampleRate();
    // An exponent from 1 (no stretch) to 1.06. Raising the ratios to it spreads the modes further
    // apart the higher they are.
    const double p = (double) (0.06f * H + 1.0f);
    const double f0 = tuning->hz[(size_t) n];

    // The voice is not told its channel, so it asks for each in turn. Channel 16 is what remains
    // if none of the first fifteen matches.
    int channel = 1;
    while (channel < 16 && ! isPlayingChannel (channel))
        ++channel;
    follower.start (channel);
    released = false;
    const auto expression = follower.expression (false);
    // A negative brightness means that the note has none of its own, and the parameter is used.
    const float B = expression.brightness >= 0.0f ? expression.brightness : params->bright->load();

    auto& r = current;
    // Value and target start out equal, so a note struck with the wheel already moved begins at
    // its bent pitch and does not glide there.
    r.bendNow = r.bendTarget = expression.bendSemitones;
    r.bendRatio = r.bendNow == 0.0 ? 1.0 : std::pow (2.0, r.bendNow / 12.0);
    r.dampNow = r.dampTarget = (double) expression.damping;
    r.brightNow = r.brightTarget = r.brightStruck = (double) B;
    // Seconds for the lowest mode to fall by 60 dB, from 0.3 to 12.3. A decay of 0.6 gives 0.36 *
    // 12 + 0.3 = 4.62 s.
    const double T = (double) (D * D * 12.0f + 0.3f);
    const double b = (double) B + 0.5;
    const float L = 0.65f * v + 0.35f;
    // Decides whether the divisor is stretched along with the ratios. If it is, a table ratio of
    // 0.56 comes out as exactly 1 at any stretch. If not, full stretch takes it to 0.56^0.06,
    // about 0.966, some 3 % flat of the key. Without stretch the two are the same.
    const double bellDivisor = sources.playing->bellInTune() ? std::pow (0.56, p) : 0.56;

    for (size_t k = 0; k < 8; ++k)
    {
        double ratio = std::pow (qel::materialModeRatios[row][k], p);
        if (m <= 0)
            ratio = ratio / bellDivisor;
        const double F = ratio * f0;
        r.unbentIncrement[k] = F / sr;
        r.modeIncrement[k] = F / sr;
        // Decided here for the whole life of the note: controlStep() does not switch a mode on
        // again. At 48 kHz the limit is 21600 Hz.
        r.modeEnabled[k] = F < 0.45 * sr;
        if (r.bendNow != 0.0)
        {
            const double bent = r.unbentIncrement[k] * r.bendRatio;
            // With a bend in place the bent frequency decides, so a mode that a downward bend
            // brings below the limit does sound.
            r.modeEnabled[k] = bent < 0.45;
            r.modeIncrement[k] = std::min (bent, 0.5);
        }
        // Higher modes die sooner: the eighth takes T / 6.6.
        const double Tk = T / (1.0 + 0.8 * (double) k);
        // The level is multiplied by this once per sample, and after Tk seconds it has fallen to a
        // thousandth, which is 60 dB.
        r.modeDecayFactor[k] = (float) std::exp (-6.9077553 / (Tk * sr));
        r.baseDecayFactor[k] = r.modeDecayFactor[k];
        // At brightness 0.5, b is 1 and just the divisor shapes the weights; below that the high
        // modes shrink further, above it they grow.
        r.modeGain[k] = (float) std::pow (b, 0.7 * (double) k) / (1.0f + 0.7f * (float) k);
        r.unbentGain[k] = r.modeGain[k];
        // The targets must equal the starting values, or the first controlStep() would begin a
        // ramp that nobody asked for.
        r.gainTarget[k] = r.modeGain[k];
        r.modeGainStep[k] = 0.0f;
        r.incrementTarget[k] = r.modeIncrement[k];
        r.modeIncrementStep[k] = 0.0;
        r.fade[k] = 1.0f;
        r.modeLevel[k] = L;
        r.modePhase[k] = 0.0;
    }
    r.strikeLevel = v * S;
    // Seeded from the key alone, so repeating a key repeats the same noise.
    r.noiseState = (std::uint32_t) n ^ 0x1234567u;
    r.fadeLeft = 0;
}

// Every 16 samples: the brightness glides (time constant 5 ms) and the modes'
// weights follow it; the damping glides (5 ms) and every mode's decay factor takes
// an extra fall of 60 dB in 0.1 s at full damping; the bend glides (5 ms), each
// mode fades towards silence at or above 0.45 of the sample rate and back below
// it (20 ms for the whole way), and its gain falls in proportion between there and
// half the sample rate. An increment or gain that changes gets there in equal
// steps, one after every sample of the next 16; one that stays is set exactly.
void Ring::controlStep (double sr)
{
    // The share of the remaining distance covered in one step: at 48 kHz 1 - exp(-16 / 240), about
    // 0.065.
    const double glide = 1.0 - std::exp (-16 / (0.005 * sr));
    if (brightNow != brightTarget)
    {
        brightNow = brightNow + (brightTarget - brightNow) * glide;
        // The glide would otherwise creep towards its target without a clean end. Landing on it
        // exactly also lets the comparisons with 0 below take their exact branch.
        if (std::abs (brightTarget - brightNow) < 0.0001)
            brightNow = brightTarget;
        for (size_t k = 0; k < 8; ++k)
            unbentGain[k] = (float) std::pow (brightNow + 0.5, 0.7 * (double) k) / (1.0f + 0.7f * (float) k);
    }

    if (dampNow != dampTarget)
    {
        dampNow = dampNow + (dampTarget - dampNow) * glide;
        if (std::abs (dampTarget - dampNow) < 0.0001)
            dampNow = dampTarget;
    }
    const double extraFall = std::exp (-6.9077553 * dampNow / (0.1 * sr));
    // Undamped, the stored factor is used as it is; multiplying and rounding again could change
    // it.
    for (size_t k = 0; k < 8; ++k)
        modeDecayFactor[k] = dampNow == 0.0 ? baseDecayFactor[k] : (float) ((double) baseDecayFactor[k] * extraFall);

    if (bendNow != bendTarget)
    {
        bendNow = bendNow + (bendTarget - bendNow) * glide;
        if (std::abs (bendTarget - bendNow) < 0.0001)
            bendNow = bendTarget;
        bendRatio = bendNow == 0.0 ? 1.0 : std::pow (2.0, bendNow / 12.0);
    }

    // 16 / 960 at 48 kHz, so a full fade takes 60 steps.
    const auto step = (float) (16 / (0.02 * sr));
    for (size_t k = 0; k < 8; ++k)
    {
        const double bent = unbentIncrement[k] * bendRatio;
        const float towards = bent < 0.45 ? 1.0f : 0.0f;
        if (modeEnabled[k] && towards > fade[k])
            fade[k] = std::min (fade[k] + step, towards);
        else if (modeEnabled[k] && towards < fade[k])
            fade[k] = std::max (fade[k] - step, towards);
        // Falls in a straight line from 1 at 0.45 to 0 at 0.5; a bent increment of 0.475 gives
        // 0.5.
        const float taper = bent <= 0.45 ? 1.0f : bent >= 0.5 ? 0.0f : (float) ((0.5 - bent) / (0.5 - 0.45));
        const double nextIncrement = std::min (bent, 0.5);
        // Compares with the previous target, not with the current value. When a target repeats,
        // its ramp has just run out, and setting the value exactly removes the rounding error that
        // 16 additions left behind.
        if (! modeEnabled[k] || nextIncrement == incrementTarget[k])
        {
            modeIncrement[k] = nextIncrement;
            modeIncrementStep[k] = 0.0;
        }
        else
            modeIncrementStep[k] = (nextIncrement - modeIncrement[k]) / 16;
        incrementTarget[k] = nextIncrement;
        // The smaller of the two counts, so they do not multiply into a deeper cut.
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

float Ring::nextSample (float strikeDecay)
{
    float out = 0.0f;
    for (size_t k = 0; k < 8; ++k)
    {
        // Gain and increment are read before they move on, so a ramp's first step is heard one
        // sample after the controlStep() that set it.
        const float gain = modeGain[k];
        const double increment = modeIncrement[k];
        modeGain[k] = modeGain[k] + modeGainStep[k];
        modeIncrement[k] = modeIncrement[k] + modeIncrementStep[k];
        // Written as "not at least", so a level that is not a number is skipped too.
        if (! modeEnabled[k] || ! (modeLevel[k] >= 0.000001f))
            continue;
        // The phase advances before the sine is taken, so a note does not begin with a zero
        // sample. An increment is at most 0.5, so taking off 1 once is enough.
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
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on.
        noiseState = noiseState * 1664525u + 1013904223u;
        // The upper 24 bits, scaled by 2^-23 and shifted, give a value from -1 to just below 1.
        const float w = (float) (noiseState >> 8) * 1.1920929e-7f - 1.0f;
        out = out + (w * strikeLevel) * 0.5f;
        strikeLevel = strikeLevel * strikeDecay;
    }
    out = out * 0.5f;
    if (fadeLeft > 0)
    {
        // Lowers the gain only. Whoever renders the fade must count fadeLeft down.
        fadeGain = fadeGain - fadeStep;
        out = out * fadeGain;
    }
    return out;
}

float Ring::levelSum() const
{
    float sum = 0.0f;
    // Disabled modes are left out because nextSample() never decays them; counted here, they would
    // keep the voice busy for good.
    for (size_t k = 0; k < 8; ++k)
        if (modeEnabled[k])
            sum = sum + modeLevel[k];
    return sum;
}

void Ring::silence()
{
    modeLevel.fill (0.0f);
    strikeLevel = 0.0f;
    fadeLeft = 0;
}

void Voice::stopNote (float, bool allowTailOff)
{
    // A released note simply rings on. renderNextBlock() frees the voice once the levels are low
    // enough.
    if (allowTailOff)
    {
        released = true;
        return;
    }
    if (! sources.playing->playsAsSpecified())
    {
        fadeOut();
        return;
    }
    current.modeLevel.fill (0.0f);
    clearCurrentNote();
}

// Moves the sounding note aside into outgoing so that the voice can take a new note at once while
// the old one fades over it. There is room for one such note: a fade still running is replaced.
void Voice::fadeOut() noexcept
{
    outgoing = current;
    if (outgoing.levelSum() < 0.00001f && outgoing.strikeLevel < 0.00001f)
        outgoing.silence();
    else
    {
        // 5 ms, or 240 samples at 48 kHz. At least one, since the next line divides by it.
        outgoing.fadeLeft = std::max (1, (int) std::lround (0.005 * getSampleRate()));
        outgoing.fadeStep = 1.0f / (float) outgoing.fadeLeft;
        outgoing.fadeGain = 1.0f;
    }
    current.silence();
    clearCurrentNote();
}

// Ends both the note and any fade at once, with no ramp.
void Voice::cut() noexcept
{
    current.silence();
    outgoing.silence();
    clearCurrentNote();
}

void Synth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // A frequency of zero marks a key that the tuning leaves silent. It is turned away before a
    // voice is chosen, so it cannot take one from a sounding note.
    if (tuning->hz[(size_t) midiNoteNumber] > 0.0)
        SorvekSynthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
}

void Voice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    const double sr = getSampleRate();
    // The noise burst has a time constant of 4 ms.
    const auto strikeDecay = (float) std::exp (-1.0 / (sr * 0.004));

    // A note given up fades out first, on its own.
    for (int i = startSample; i < startSample + numSamples && outgoing.fadeLeft > 0; ++i)
    {
        // The 16-sample grid counts from startSample, so each call begins with a control step.
        // Splitting a block differently moves the grid and can change glides slightly.
        if ((i - startSample) % 16 == 0)
            outgoing.controlStep (sr);
        const float out = outgoing.nextSample (strikeDecay);
        output.addSample (0, i, out);
        if (output.getNumChannels() > 1)
            output.addSample (1, i, out);
        if (--outgoing.fadeLeft == 0)
            outgoing.silence();
    }

    // Reached by idle voices as well. A voice whose own note has died away has already added its
    // outgoing fade by this point.
    if (current.levelSum() < 0.00001f && current.strikeLevel < 0.00001f)
    {
        clearCurrentNote();
        return;
    }

    // Read once per call, so a change in expression takes effect from the next call onwards and is
    // smoothed by the glides.
    const auto expression = follower.expression (released || ! isKeyDown());
    current.bendTarget = expression.bendSemitones;
    current.dampTarget = (double) expression.damping;
    // Falls back to the brightness that the note was struck with, not to the parameter's present
    // value.
    current.brightTarget = expression.brightness >= 0.0f ? (double) expression.brightness : current.brightStruck;

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        if ((i - startSample) % 16 == 0)
            current.controlStep (sr);
        const float out = current.nextSample (strikeDecay);
        output.addSample (0, i, out);
        if (output.getNumChannels() > 1)
            output.addSample (1, i, out);
    }
}

// Sets the sizes and also empties the delay lines, which is why processBlock() calls it to drop
// the tail.
void Reverb::prepare (double rate)
{
    sampleRate = rate;
    const double ms[] = { 23, 29, 31, 37, 41, 43, 47, 53 };
    const double seconds[] = { 0.023, 0.029, 0.031, 0.037, 0.041, 0.043, 0.047, 0.053 };
    for (size_t j = 0; j < 8; ++j)
    {
        lineMs[j] = ms[j];
        // Twice the nominal length, to leave room for a size factor above 1.
        lines[j].assign ((size_t) ((int) (2.0 * (rate * seconds[j])) + 4), 0.0f);
    }
    const double allpass[] = { 0.008, 0.011, 0.013, 0.017 };
    for (size_t k = 0; k < 4; ++k)
    {
        diffuserLength[k] = (int) (rate * allpass[k]);
        diffusers[k].assign ((size_t) (diffuserLength[k] + 4), 0.0f);
    }
    predelay.assign ((size_t) ((int) (rate * 0.2) + 4), 0.0f);
    // Has to come after the buffers are sized, because the lengths are limited to what they hold.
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
        // At least 1: the line is read before it is written, so a delay of 0 would fetch the
        // oldest sample. The upper limit keeps the read position inside the buffer.
        lineLength[j] = std::max (1, std::min (length, (int) lines[j].size() - 1));
        // Makes each line lose 60 dB in rt60 seconds whatever its length. A delay of 1269 samples
        // at 48 kHz and 3.75 s gives about 0.952 per pass.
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
        // Written before it is read, so a predelay of 0 would return the current sample.
        predelay[(size_t) predelayWrite] = s;
        float x = predelay[(size_t) ((predelayWrite + P - predelayLength) % P)];
        predelayWrite = (predelayWrite + 1) % P;

        for (size_t k = 0; k < 4; ++k)
        {
            const int S = (int) diffusers[k].size();
            // Four allpass stages in a row smear the input in time while leaving its spectrum
            // even. Each reads its old sample before it stores the new one.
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
            // A one-pole low-pass inside the loop, so the highs fade faster than the lows with
            // each pass.
            dampState[j] = (v - dampState[j]) * damping + dampState[j];
            h[j] = lineGain[j] * dampState[j];
        }
        // Three rounds of sums and differences (d = 1, 2, 4) mix each line into all eight. Scaling
        // by 1 / sqrt(8) afterwards keeps the energy unchanged, so lineGain alone sets the decay.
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
        // Even lines go left and odd ones right. The result is the wet signal only; the caller
        // adds it to the dry one.
        left[i] = (((h[2] + h[0]) + h[4]) + h[6]) * 0.5f;
        right[i] = (((h[3] + h[1]) + h[5]) + h[7]) * 0.5f;
    }
}

Instrument::Instrument()
{
    // Equal temperament from A4 at 440 Hz until setTuning() replaces it: key 60 gets about 261.63
    // Hz.
    for (int n = 0; n < 128; ++n)
        tuning.hz[(size_t) n] = std::pow (2.0, (n - 69) / 12.0) * 440.0;
    synth.addSound (new SorvekSound());
    // The voices keep pointers to this object's members, so it must not be copied or moved once
    // built. The synthesiser owns the voices and the sound.
    const VoiceSources sources { &liveTuning, &playing, &synth.channels() };
    for (int i = 0; i < SorvekSynthesiser::maxVoices; ++i)
        synth.addVoice (new Voice (&voiceParams, &tuning, sources));
    synth.setNoteStealingEnabled (true);
    synth.setPlaying (playing);
}

void Instrument::prepare (double rate)
{
    synth.setCurrentPlaybackSampleRate (rate);
    for (int i = 0; i < synth.getNumVoices(); ++i)
        synth.getVoice (i)->setCurrentPlaybackSampleRate (rate);

    sampleRate = rate;
    const int ramp = (int) std::floor (rate * 0.02);
    // The drive runs from a gain of 1 to 24. Setting the current value as well as the target makes
    // playback start there, without a ramp from an older setting.
    driveGain.setCurrentAndTargetValue (((drive * 100.0f) / 100.0f) * 23.0f + 1.0f);
    driveGain.reset (ramp);
    volumeGain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (volume));
    volumeGain.reset (ramp);
    resetDrive();
    reverb.prepare (rate);
    wetBuffer.setSize (2, 4096);
}

// Takes effect for notes struck afterwards; a sounding note keeps the frequency that it read in
// startNote().
void Instrument::setTuning (const std::array<double, 128>& keyHz, int bendRange)
{
    tuning.hz = keyHz;
    tuning.bendRange = bendRange;
    liveTuning.setBendRange (bendRange);
}

void Instrument::resetDrive()
{
    const double bias = (double) 0.3f;
    // Silence enters the drive as the bias alone, so the memory starts as if silence had come
    // before. The first silent sample then gives tanh(bias) - tanh(bias), which is 0 and no click.
    lastArgument.fill (bias);
    lastAntiderivative.fill (std::log (std::cosh (libraryValue (bias))));
}

void Instrument::setParameter (const char* id, float value)
{
    // An unknown id changes nothing.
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
    // The voices are rendered for the whole block first. The loop below then runs the effects in
    // pieces, split at each All Sound Off.
    synth.renderNextBlock (buffer, midi, 0, n);

    // All Sound Off also clears the Space tail and the drive's memory where it stands.
    driveGain.setTargetValue (((drive * 100.0f) / 100.0f) * 23.0f + 1.0f);
    volumeGain.setTargetValue (juce::Decibels::decibelsToGain (volume));
    int start = 0;
    for (const auto event : midi)
    {
        if (! event.getMessage().isAllSoundOff())
            continue;
        // Limited to the part not yet processed, so the pieces neither overlap nor run past the
        // block. An event at sample 200 of 512 gives 0 to 200, the clearing, then 200 to 512.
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
    // With Space practically off, or in mono, the reverb is skipped and its delay lines stand
    // still.
    if (space > 0.001f && channels >= 2)
    {
        // Grows when a piece is longer than the buffer and is not shrunk again.
        if (wetBuffer.getNumSamples() < n)
            wetBuffer.setSize (2, n, false, false, true);
        wetBuffer.copyFrom (0, 0, buffer, 0, start, n);
        wetBuffer.copyFrom (1, 0, buffer, 1, start, n);
        // The reverb time runs from 1.5 s to 6 s as Space goes from 0 to 1.
        reverb.setParameters (std::max (4.5f * space + 1.5f, 0.1f), 1.15f, 0.012);
        reverb.process (wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1), n);
        buffer.addFrom (0, start, wetBuffer, 0, 0, n, space * 0.6f);
        buffer.addFrom (1, start, wetBuffer, 1, 0, n, space * 0.6f);
    }

    const double bias = (double) 0.3f;
    const double tanhBias = std::tanh (libraryValue (bias));
    for (int i = start; i < end; ++i)
    {
        // Taken once per sample and shared by the channels; asking per channel would run the ramp
        // too fast and set them apart.
        const float g = driveGain.getNextValue();
        for (int c = 0; c < channels; ++c)
        {
            const size_t m = c == 0 ? 0 : 1;
            const double p = lastArgument[m];
            const double u = (double) buffer.getSample (c, i) * (double) g + bias;
            const double F = std::log (std::cosh (u));
            // The average of tanh between the previous input and this one, from its antiderivative
            // log(cosh), which reduces aliasing. When the two are nearly equal the quotient would
            // tend to 0 / 0, so tanh at their midpoint is used.
            const double y = std::abs (u - p) < 1.0e-6 ? std::tanh (0.5 * (p + u)) : (F - lastAntiderivative[m]) / (u - p);
            // Subtracting tanh(bias) removes the constant offset that the bias adds. Dividing by
            // tanh(g) evens out the level: at g = 1 it raises the result by about 1.31, at high
            // drive by almost nothing. g is at least 1 for a drive from 0 up, so the divisor is
            // not zero.
            buffer.setSample (c, i, (float) (1.0 / std::tanh ((double) g)) * (float) (y - tanhBias));
            lastArgument[m] = u;
            lastAntiderivative[m] = F;
        }
    }

    // Volume comes last, after the drive, so it changes the level without changing the distortion.
    for (int i = start; i < end; ++i)
    {
        const float g = volumeGain.getNextValue();
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, buffer.getSample (c, i) * g);
    }
}
}

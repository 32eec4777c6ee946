/*
 * Turns each chunk of input into pitch-shifted output mixed with the delayed dry signal, using two
 * voices, A and B, that share one mono input. The chunk buffers carry the signal in place: a voice
 * fills them, the delay rings align them, the low cut filters them, the guards replace bad chunks,
 * and the mixer writes them to the channels and the display. Natural and smooth voices take turns
 * on those same buffers and rings, so a change of engine clears both. prepare must run before
 * process, since it sizes the memory that process uses.
 */
#include "engine/VarnEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
// The result is strictly above value, so an exact power moves up: 917 gives 1024, and 1024 gives
// 2048. Ring indices can then be wrapped with size - 1 as a mask.
int32_t smallestPowerOfTwoAbove (int64_t value)
{
    int64_t p = 1;
    while (p <= value)
        p *= 2;
    return (int32_t) p;
}

// Frequency ratios of shifts in semitones; a pitch shift counts for two octaves either way at most.
double formantRatio (float formantSemitones) noexcept
{
    return std::pow (2.0, (double) formantSemitones / 12.0);
}

// The limit is applied in semitones, so the ratio stays within 0.25 to 4; a glide of 26 semitones
// gives 4, the same as 24.
double pitchRatio (double semitones) noexcept
{
    return std::pow (2.0, juce::jlimit (-24.0, 24.0, semitones) / 12.0);
}

// A non-finite sample never raises a display peak: 0.9 x inf would hold a meter full for good.
float raisedPeak (float peak, float x) noexcept
{
    return std::isfinite (x) && std::abs (x) > peak ? std::abs (x) : peak;
}

// Keeps the run counter of voice B from overflowing in a long session. It has to stay above three
// latencies, or the warm-up test in guardAndWarmUpVoiceB would never end.
constexpr int32_t maxVoiceBRunSamples = 1048576;
// A voice sample of magnitude above 8 marks its whole chunk as runaway, while exactly 8 still
// passes. outputLimit is the separate, final clamp on every mixed sample.
constexpr float voiceLimit = 8.0f;
constexpr float outputLimit = 4.0f;
} // namespace

VarnEngine::VarnEngine() = default;

void VarnEngine::prepare (double newSampleRate, int /*numChannels*/, int maxBlockSize)
{
    sampleRate = newSampleRate;

    voiceA.prepare (sampleRate);
    voiceB.prepare (sampleRate);

    // These hold one chunk each, so process must not be given more than maxChunk samples per call.
    monoInput.assign (maxChunk, 0.0f);
    bufferA.assign (maxChunk, 0.0f);
    bufferB.assign (maxChunk, 0.0f);

    smoothA.prepare (sampleRate);
    smoothB.prepare (sampleRate);

    // The slower engine sets the common latency, so the voices must be prepared first. At 48000 Hz
    // the natural voice needs 1134 samples and the smooth one 2048, so natural output waits
    // another 914. At 192000 Hz the natural voice needs 4522, and smooth output waits 2474.
    latencySamples = std::max<int32_t> (SmoothVoice::latency, voiceA.latencySamples);
    voiceDelaySamples = latencySamples - voiceA.latencySamples;
    smoothDelaySamples = latencySamples - SmoothVoice::latency;

    // One pair of rings serves both engines: at most one of the two delays is above 0.
    voiceDelaySize = smallestPowerOfTwoAbove ((int64_t) std::max (voiceDelaySamples, smoothDelaySamples) + 3);
    voiceDelayA.assign ((size_t) voiceDelaySize, 0.0f);
    voiceDelayB.assign ((size_t) voiceDelaySize, 0.0f);
    voiceDelayWrite = 0;

    // The second-order coefficient object is made here, and its filters sized for it, so that
    // neither a frequency change nor the first chunk allocates on the audio thread.
    lowCutCoefficients = new juce::dsp::IIR::Coefficients<float> (
        juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, 100.0f, 0.7071f));
    lowCutA.coefficients = lowCutCoefficients;
    lowCutB.coefficients = lowCutCoefficients;
    lowCutA.reset();
    lowCutB.reset();
    // A negative value matches no real cutoff, so the first applyLowCut computes the coefficients
    // from the settings.
    lastLowCutHz = -1.0f;

    dryDelaySize = smallestPowerOfTwoAbove ((int64_t) latencySamples + std::max (maxChunk, maxBlockSize) + 7);
    // Two channels even for a mono stream, because delayDry always writes and reads both sides.
    dryDelay.setSize (2, dryDelaySize);
    dryDelay.clear();
    dryDelayWrite = 0;

    glideA = glideB = 0.0;
    // Makes the first chunk jump to its pitch targets instead of gliding up from 0.
    firstChunk = true;
    nonFiniteChunkCount = 0;

    outputGain.reset (sampleRate, 0.03);
    dryGain.reset (sampleRate, 0.03);
    wetGain.reset (sampleRate, 0.03);
}

// Called once per voice and chunk, as the two glides differ. With linkFormant the formants follow
// the pitch: +12 semitones on both gives a ratio of 4, which is limited to 2 and passed on as its
// inverse, 0.5.
VoiceParams VarnEngine::makeVoiceParams (double semitones) const noexcept
{
    auto ratio = formantRatio (settings.formantSemitones);

    if (settings.linkFormant)
        ratio *= pitchRatio (semitones);

    VoiceParams p;
    p.retuneMs = 0.0;
    p.holdWeight = 0.0;
    p.inverseFormantRatio = 1.0 / juce::jlimit (0.5, 2.0, ratio);
    p.semitones = semitones;
    p.trackerThreshold = 0.5;
    p.wetMix = 1.0;
    // Robot allows only bit 0, the pitch class C; a mask of 0 allows no note.
    p.scaleMask = settings.robot ? uint16_t { 1 } : uint16_t { 0 };
    p.snapMode = 0;
    p.referencePitch = 440.0;
    return p;
}

bool VarnEngine::allFinite (const float* samples, int numSamples) noexcept
{
    for (int k = 0; k < numSamples; ++k)
        if (! std::isfinite (samples[k]))
            return false;

    return true;
}

// The finiteness test is needed beside the limit, because a comparison with NaN is false and would
// let it through.
bool VarnEngine::chunkIsBad (const float* samples, int numSamples) noexcept
{
    for (int k = 0; k < numSamples; ++k)
        if (! std::isfinite (samples[k]) || std::abs (samples[k]) > voiceLimit)
            return true;

    return false;
}

void VarnEngine::process (float* const* channels, int numChannels, int numSamples, DisplayBuffer& display) noexcept
{
    const int n = numSamples;
    float* ch0 = channels[0];
    float* ch1 = numChannels == 2 ? channels[1] : nullptr;

    // The glide comes first because both engines take their pitch from glideA and glideB.
    glideTowardsTargets (n);
    voiceA.params = makeVoiceParams (glideA);
    voiceB.params = makeVoiceParams (glideB);

    // The input has to be copied here, before mixIntoChannels overwrites the channels in place.
    const float chunkInputPeak = mixMonoInput (ch0, ch1, n);

    // Engine choice: Robot always runs the natural voices.
    const bool smooth = settings.engineType == EngineType::smooth && ! settings.robot;

    // Switching Robot on or off while the smooth type is selected also changes the engine, and so
    // restarts the voices.
    if (smooth != smoothActive)
        restartVoices (smooth);

    // Outside octaver mode a width of 0 gives both voices the same pitch, so voice B is left idle
    // and its side plays a copy of voice A.
    const bool runB = settings.mode == VoiceMode::octaver || settings.width > 0.001f;

    if (smooth)
    {
        runSmoothVoices (n, runB);
        delayVoices (n, smoothDelaySamples);
    }
    else
    {
        runNaturalVoices (n, runB);
        delayVoices (n, voiceDelaySamples);
    }

    const bool lowCutRuns = applyLowCut (n);
    // Both guards follow the low cut, whose state they may have to clear. Voice A goes first
    // because the other guard may copy its buffer to side B.
    guardVoiceA (n, smooth, lowCutRuns);
    guardAndWarmUpVoiceB (n, smooth, runB, lowCutRuns);

    const float chunkOutputPeak = mixIntoChannels (ch0, ch1, n, display);
    // The held peak falls by a tenth per chunk unless the new one is higher: 1.0, 0.9, 0.81. Its
    // fall in time thus depends on the chunk size.
    display.inputPeak.store (std::max (0.9f * display.inputPeak.load (std::memory_order_relaxed), chunkInputPeak));
    display.outputPeak.store (std::max (0.9f * display.outputPeak.load (std::memory_order_relaxed), chunkOutputPeak));
}

void VarnEngine::glideTowardsTargets (int n) noexcept
{
    // Once per chunk, in double.
    const double t = (double) settings.pitchSemitones + (double) settings.fineCents / 100.0;
    const double width = (double) settings.width;
    double targetA, targetB;

    if (settings.mode == VoiceMode::octaver)
    {
        targetA = t - 12.0;
        targetB = t + 12.0;
    }
    else
    {
        // Width detunes the voices in opposite directions, 12 cents each at width 1.
        targetA = t + 0.12 * width;
        targetB = t - 0.12 * width;
    }

    // Short glides jump straight to the target, which also keeps the divisor below from reaching
    // 0.
    if (firstChunk || settings.glideMs < 0.5f)
    {
        glideA = targetA;
        glideB = targetB;
        firstChunk = false;
    }
    else
    {
        // The share of the distance left after n samples. With a 100 ms glide at 48000 Hz and n =
        // 480, a = exp (-0.1), about 0.905, so a chunk covers 9.5 % of the way. Two chunks of 240
        // reach the same point as one of 480.
        const double a = std::exp (-(double) n / ((double) settings.glideMs * 0.001 * sampleRate));
        glideA = glideA + (targetA - glideA) * (1.0 - a);
        glideB = glideB + (targetB - glideB) * (1.0 - a);
    }
}

float VarnEngine::mixMonoInput (const float* ch0, const float* ch1, int n) noexcept
{
    float peak = 0.0f;

    for (int k = 0; k < n; ++k)
    {
        // Stereo is averaged, so opposite signals on the two sides cancel and reach neither the
        // voices nor the peak.
        const float x = ch1 != nullptr ? (ch0[k] + ch1[k]) * 0.5f : ch0[k];
        monoInput[(size_t) k] = x;
        peak = raisedPeak (peak, x);
    }

    return peak;
}

void VarnEngine::restartVoices (bool smooth) noexcept
{
    voiceA.reset();
    voiceB.reset();
    smoothA.reset();
    smoothB.reset();

    // The delay rings would otherwise replay what the other engine played last, however long ago.
    std::fill (voiceDelayA.begin(), voiceDelayA.end(), 0.0f);
    std::fill (voiceDelayB.begin(), voiceDelayB.end(), 0.0f);
    // Sends voice B through its warm-up again, as its fresh state has no output yet.
    voiceBRunSamples = 0;
    smoothActive = smooth;
}

void VarnEngine::runSmoothVoices (int n, bool runB) noexcept
{
    const double pA = pitchRatio (glideA);
    const double pB = pitchRatio (glideB);
    const double formant = formantRatio (settings.formantSemitones);
    const double fA = settings.linkFormant ? formant * pA : formant;
    const double fB = settings.linkFormant ? formant * pB : formant;

    smoothA.pitchTarget = juce::jlimit (0.25, 4.0, pA);
    smoothA.formantTarget = juce::jlimit (0.5, 2.0, fA);
    smoothB.pitchTarget = juce::jlimit (0.25, 4.0, pB);
    smoothB.formantTarget = juce::jlimit (0.5, 2.0, fB);

    float* a = bufferA.data();
    float* b = bufferB.data();

    for (int k = 0; k < n; ++k)
        a[k] = smoothA.processSample (monoInput[(size_t) k]);

    if (runB)
    {
        for (int k = 0; k < n; ++k)
            b[k] = smoothB.processSample (monoInput[(size_t) k]);

        voiceBRunSamples = std::min (voiceBRunSamples + n, maxVoiceBRunSamples);
    }
    else
    {
        // Resets once, when voice B stops; the counter is 0 on later idle chunks. The voice then
        // starts without old signal when it is needed again.
        if (voiceBRunSamples > 0)
            smoothB.reset();

        voiceBRunSamples = 0;
    }
}

void VarnEngine::runNaturalVoices (int n, bool runB) noexcept
{
    voiceA.process (monoInput.data(), bufferA.data(), n);

    if (runB)
    {
        voiceB.process (monoInput.data(), bufferB.data(), n);
        voiceBRunSamples = std::min (voiceBRunSamples + n, maxVoiceBRunSamples);
    }
    else
    {
        if (voiceBRunSamples > 0)
            voiceB.reset();

        voiceBRunSamples = 0;
    }
}

void VarnEngine::delayVoices (int n, int32_t delay) noexcept
{
    // Brings the running voices' own latency up to the engine's; written before read, so a delay
    // of 0 passes straight through.
    const int32_t mask = voiceDelaySize - 1;
    float* a = bufferA.data();
    float* b = bufferB.data();

    for (int k = 0; k < n; ++k)
    {
        // Adding the ring size keeps the index from going negative before masking: write position
        // 0, size 1024 and delay 914 read slot 110.
        const int32_t r = (voiceDelayWrite + voiceDelaySize - delay) & mask;
        voiceDelayA[(size_t) voiceDelayWrite] = a[k];
        voiceDelayB[(size_t) voiceDelayWrite] = b[k];
        a[k] = voiceDelayA[(size_t) r];
        b[k] = voiceDelayB[(size_t) r];
        voiceDelayWrite = (voiceDelayWrite + 1) & mask;
    }
}

bool VarnEngine::applyLowCut (int n) noexcept
{
    // The wet signal only; the states survive a frequency change.
    if (settings.lowCutHz != lastLowCutHz)
    {
        // The new values go into the object both filters already point to, so one assignment
        // updates both sides. This happens even while the filter is bypassed, so it is up to date
        // when switched on.
        lastLowCutHz = settings.lowCutHz;
        *lowCutCoefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (
            sampleRate, juce::jlimit (20.0f, 600.0f, settings.lowCutHz), 0.7071f);
    }

    const bool lowCutRuns = settings.lowCutHz > lowCutOffHz;

    if (lowCutRuns)
    {
        float* a = bufferA.data();
        float* b = bufferB.data();

        for (int k = 0; k < n; ++k)
        {
            a[k] = lowCutA.processSample (a[k]);
            b[k] = lowCutB.processSample (b[k]);
        }
    }

    return lowCutRuns;
}

// Runaway voice output is thrown away for the whole chunk and the voice of that side starts
// afresh: a shifting smooth voice would otherwise keep a non-finite input in its phases for good.
// A non-finite sample that went through a running low cut has left its state non-finite too,
// which would mute that side for good, so that state is cleared as well.
bool VarnEngine::rejectRunawayChunk (const float* samples, int n, bool smooth, bool lowCutRuns,
                                     juce::dsp::IIR::Filter<float>& lowCut, SmoothVoice& smoothVoice,
                                     NaturalVoice& naturalVoice) noexcept
{
    if (! chunkIsBad (samples, n))
        return false;

    const bool finite = allFinite (samples, n);

    // Counts rejected sides, not chunks: NaN in both voices adds 2. A finite chunk that only
    // exceeds the limit is rejected without being counted.
    if (! finite)
        ++nonFiniteChunkCount;

    if (lowCutRuns && ! finite)
        lowCut.reset();

    if (smooth)
        smoothVoice.reset();

    naturalVoice.reset();
    return true;
}

void VarnEngine::guardVoiceA (int n, bool smooth, bool lowCutRuns) noexcept
{
    float* a = bufferA.data();

    // Silence also protects side B, which may copy this buffer next.
    if (rejectRunawayChunk (a, n, smooth, lowCutRuns, lowCutA, smoothA, voiceA))
        std::fill (a, a + n, 0.0f);
}

void VarnEngine::guardAndWarmUpVoiceB (int n, bool smooth, bool runB, bool lowCutRuns) noexcept
{
    const float* a = bufferA.data();
    float* b = bufferB.data();

    if (runB)
    {
        if (rejectRunawayChunk (b, n, smooth, lowCutRuns, lowCutB, smoothB, voiceB))
            voiceBRunSamples = 0;

        // Voice B warms up on a copy of voice A.
        if (voiceBRunSamples <= 3 * latencySamples)
            std::copy (a, a + n, b);
    }
    else
    {
        std::copy (a, a + n, b);
    }
}

// Stores one dry sample per side and returns the one from latencySamples earlier, in line with the
// wet signal. The ring is longer than the latency, so one wrap is enough: w = 100 with latency
// 2048 and size 4096 reads slot 2148.
VarnEngine::StereoSample VarnEngine::delayDry (float* dryL, float* dryR, float xL, float xR) noexcept
{
    const int32_t w = dryDelayWrite;
    int32_t r = w - latencySamples;
    if (r < 0)
        r += dryDelaySize;

    dryL[w] = xL;
    const float dL = dryL[r];
    dryR[w] = xR;
    const float dR = dryR[r];
    dryDelayWrite = w + 1 == dryDelaySize ? 0 : w + 1;
    return { dL, dR };
}

// A non-finite result on either side gives both sides the delayed dry signal, without gains.
VarnEngine::StereoSample VarnEngine::mixSample (StereoSample wet, StereoSample dry, float gWet, float gDry,
                                                float gOut) noexcept
{
    float outL = (wet.left * gWet + gDry * dry.left) * gOut;
    float outR;

    if (! std::isfinite (outL))
    {
        outL = dry.left;
        outR = dry.right;
    }
    else
    {
        outR = (wet.right * gWet + gDry * dry.right) * gOut;

        if (! std::isfinite (outR))
        {
            outL = dry.left;
            outR = dry.right;
        }
    }

    // The clamp applies to the dry fallback as well.
    return { juce::jlimit (-outputLimit, outputLimit, outL), juce::jlimit (-outputLimit, outputLimit, outR) };
}

float VarnEngine::mixIntoChannels (float* ch0, float* ch1, int n, DisplayBuffer& display) noexcept
{
    // Settings at or below -100 dB mute completely; above that, -20 dB gives 0.1. The three gains
    // ramp to their targets over 30 ms to avoid clicks.
    outputGain.setTargetValue (settings.outputDb > -100.0f ? std::pow (10.0f, 0.05f * settings.outputDb) : 0.0f);
    dryGain.setTargetValue (settings.dry);
    wetGain.setTargetValue (settings.wet);

    const float* a = bufferA.data();
    const float* b = bufferB.data();
    float* dryL = dryDelay.getWritePointer (0);
    float* dryR = dryDelay.getWritePointer (1);
    const bool octaver = settings.mode == VoiceMode::octaver;
    const float spread = 0.45f * settings.width;
    uint32_t count = display.writeCount.load (std::memory_order_relaxed);
    float chunkOutputPeak = 0.0f;

    for (int k = 0; k < n; ++k)
    {
        const float gOut = outputGain.getNextValue();
        const float gDry = dryGain.getNextValue();
        const float gWet = wetGain.getNextValue();

        // Reads the channels before the output below overwrites the same samples. A mono input
        // feeds both dry sides.
        const auto dry = delayDry (dryL, dryR, ch0[k], ch1 != nullptr ? ch1[k] : ch0[k]);

        const float A = a[k];
        const float B = b[k];
        StereoSample wet;

        if (octaver)
        {
            // Spread moves the voices apart without changing their summed level. At width 1,
            // spread is 0.45: A gets 1.0875 left and 0.4125 right, B gets 0.275 and 0.725. The
            // sums stay 1.5 and 1.0 at any width.
            wet.left = (1.0f + spread) * 0.75f * A + (1.0f - spread) * 0.5f * B;
            wet.right = (1.0f - spread) * 0.75f * A + (1.0f + spread) * 0.5f * B;
        }
        else
        {
            wet = { A, B };
        }

        const auto out = mixSample (wet, dry, gWet, gDry, gOut);

        if (ch1 != nullptr)
        {
            ch0[k] = out.left;
            ch1[k] = out.right;
        }
        else
        {
            ch0[k] = (out.left + out.right) * 0.5f;
        }

        // The ring size divides 2^32, so the slot sequence continues unbroken when the counter
        // wraps.
        const auto i = count & DisplayBuffer::ringMask;
        display.input[i].store ((dry.left + dry.right) * 0.5f, std::memory_order_relaxed);
        display.output[i].store ((out.left + out.right) * 0.5f, std::memory_order_relaxed);
        ++count;
        chunkOutputPeak = raisedPeak (raisedPeak (chunkOutputPeak, out.left), out.right);
    }

    // Published once, after the chunk's samples are stored, so the editor sees the counter move in
    // whole chunks.
    display.writeCount.store (count, std::memory_order_relaxed);
    return chunkOutputPeak;
}

/*
 * Shifts pitch and formants of a mono stream one sample at a time with a phase vocoder. Samples
 * enter a ring of one frame; after each 256 of them a windowed FFT frame is analysed, its spectral
 * peaks are moved to new bins, and the result is overlap-added into an output ring. Buffers are
 * sized in prepare, which has to come before processing. Phases carried from frame to frame keep
 * partials continuous, and reset clears them together with both rings. Output lags input by one
 * frame, 2048 samples.
 */
#include "engine/SmoothVoiceReference.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
constexpr float inverseFrameSize = 0.00048828125f; // 1 / 2048, exact
constexpr float hopPhase = 1608.4955f;             // 2 pi x 256 as a float
constexpr int ringMask = SmoothVoiceReference::frameSize - 1;
constexpr int outputRingMask = 2 * SmoothVoiceReference::frameSize - 1;
constexpr int lastBin = SmoothVoiceReference::numBins - 1;

// Maps a phase into [-pi, pi).
inline float wrap (float x) noexcept
{
    // For example 4.0 gives floor(1.137) = 1 and returns about -2.283.
    return x - std::floor ((x + pi) / twoPi) * twoPi;
}

// Phase advance of bin k over one hop.
inline float binAdvance (int k) noexcept
{
    // Bin 1 advances by pi / 4 per hop, so bin 8 makes one full turn.
    return ((float) k * twoPi * (float) SmoothVoiceReference::hopSize) * inverseFrameSize;
}

inline juce::dsp::Complex<float>* asComplex (std::vector<float>& v) noexcept
{
    // The floats are interleaved real and imaginary parts, so 4096 floats serve as 2048 complex
    // values.
    return reinterpret_cast<juce::dsp::Complex<float>*> (v.data());
}
} // namespace

void SmoothVoiceReference::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    fft = std::make_unique<juce::dsp::FFT> (fftOrder);

    window.resize ((size_t) frameSize);
    double sumOfSquares = 0.0;

    for (int i = 0; i < frameSize; ++i)
    {
        // Periodic Hann window: 0 at index 0 and 1 at index 1024. It is applied both before
        // analysis and after synthesis, hence the sum of squares.
        const float w = 0.5f - 0.5f * std::cos (((float) i * twoPi) * inverseFrameSize);
        window[(size_t) i] = w;
        sumOfSquares += (double) w * (double) w;
    }

    // The squares sum to about 768, giving a gain near 1/3. Eight overlapping squared windows add
    // up to 3, so an unchanged spectrum comes back at unit level.
    overlapGain = (float) ((double) hopSize / sumOfSquares);

    inputRing.assign ((size_t) frameSize, 0.0f);

    // Twice the frame size for two reasons: the output ring spans two frames, and the other three
    // hold complex pairs.
    for (auto* v : { &outputRing, &spectrum, &cepstrum, &fftOut })
        v->assign ((size_t) (2 * frameSize), 0.0f);

    for (auto* v : { &magnitude, &phase, &previousPhase, &trueBin, &phaseAccumulator, &synthesisMagnitude,
                     &synthesisPhase, &newPhase })
        v->assign ((size_t) numBins, 0.0f);

    envelope.assign ((size_t) numBins, 1.0f);
    assigned.assign ((size_t) numBins, 0);

    // Lifter weight per quefrency: keeps about the first millisecond, with an eight-bin cosine taper.
    const int q = juce::jlimit (16, 120, (int) (sampleRate / 1000.0));
    lifter.resize ((size_t) numBins);

    for (int b = 0; b < numBins; ++b)
    {
        // At 48000 Hz q is 48: bins up to 48 weigh 1, bin 52 weighs 0.5 and bins from 56 on weigh
        // 0.
        if (b < q)
            lifter[(size_t) b] = 1.0f;
        else if (b < q + 8)
            lifter[(size_t) b] = 0.5f + 0.5f * std::cos ((float) (b - q) * pi * 0.125f);
        else
            lifter[(size_t) b] = 0.0f;
    }

    // Room for a peak at every bin, so appending never allocates on the audio thread.
    peaks.clear();
    peaks.reserve ((size_t) numBins);

    reset();
}

void SmoothVoiceReference::reset() noexcept
{
    std::fill (inputRing.begin(), inputRing.end(), 0.0f);
    std::fill (outputRing.begin(), outputRing.end(), 0.0f);
    std::fill (previousPhase.begin(), previousPhase.end(), 0.0f);
    std::fill (phaseAccumulator.begin(), phaseAccumulator.end(), 0.0f);
    inputIndex = 0;
    hopCounter = 0;
    outputIndex = 0;
}

float SmoothVoiceReference::processSample (float input) noexcept
{
    inputRing[(size_t) inputIndex] = input;
    inputIndex = (inputIndex + 1) & ringMask;

    // The slot is cleared once read because later frames add into it; a leftover value would sound
    // again when the ring comes round.
    const float y = outputRing[(size_t) outputIndex];
    outputRing[(size_t) outputIndex] = 0.0f;
    outputIndex = (outputIndex + 1) & outputRingMask;

    // The whole frame is computed inside every 256th call, after both indices have advanced, so
    // they point at the oldest input and the next output.
    if (++hopCounter == hopSize)
    {
        hopCounter = 0;
        processFrame();
    }

    return y;
}

void SmoothVoiceReference::processFrame() noexcept
{
    // Targets are taken over once per frame, so one frame uses the same ratios throughout.
    pitchRatio = pitchTarget;
    formantRatio = formantTarget;

    // Analysis input, oldest sample first. Frames start on multiples of the hop, so the ring
    // splits into two contiguous runs.
    {
        float* frame = spectrum.data();
        const float* ring = inputRing.data();
        const float* win = window.data();
        // With inputIndex at 768, the oldest 1280 samples run from there to the ring's end and the
        // newest 768 start at slot 0.
        const int older = frameSize - inputIndex;

        for (int i = 0; i < older; ++i)
        {
            frame[2 * i] = ring[inputIndex + i] * win[i];
            frame[2 * i + 1] = 0.0f;
        }

        for (int i = older; i < frameSize; ++i)
        {
            frame[2 * i] = ring[i - older] * win[i];
            frame[2 * i + 1] = 0.0f;
        }
    }

    // Every transform reads its result straight from fftOut; the source array is rewritten
    // before it is read again.
    fft->perform (asComplex (spectrum), asComplex (fftOut), false);

    {
        const float* bins = fftOut.data();
        float* mag = magnitude.data();
        float* ph = phase.data();
        float* previous = previousPhase.data();
        float* frequency = trueBin.data();

        for (int k = 0; k < numBins; ++k)
            mag[k] = std::sqrt (bins[2 * k] * bins[2 * k] + bins[2 * k + 1] * bins[2 * k + 1]);

        for (int k = 0; k < numBins; ++k)
            ph[k] = std::atan2 (bins[2 * k + 1], bins[2 * k]);

        for (int k = 0; k < numBins; ++k)
        {
            // The deviation from the bin's expected advance lies within half a turn, which limits
            // the frequency correction to about four bins either way. This loop runs on the unity
            // path too, so previousPhase stays current.
            const float d = wrap (ph[k] - previous[k] - binAdvance (k));
            frequency[k] = (d * (float) frameSize) / hopPhase + (float) k;
            previous[k] = ph[k];
        }
    }

    if (std::abs (pitchRatio - 1.0) < 0.0001 && std::abs (formantRatio - 1.0) < 0.0001)
    {
        std::copy (magnitude.begin(), magnitude.end(), synthesisMagnitude.begin());
        std::copy (phase.begin(), phase.end(), synthesisPhase.begin());
        // Seeding the accumulator with the measured phases lets shifting start from the current
        // signal when a ratio leaves 1.
        std::copy (phase.begin(), phase.end(), phaseAccumulator.begin());
    }
    else
    {
        computeEnvelope();

        std::fill (synthesisMagnitude.begin(), synthesisMagnitude.end(), 0.0f);
        peaks.clear();

        for (int k = 2; k <= lastBin - 3; ++k)
        {
            const float m = magnitude[(size_t) k];

            // Strict on the left and loose on the right, so a run of equal magnitudes yields only
            // its first bin. Accepted peaks are at least three bins apart.
            if (m > magnitude[(size_t) (k - 1)] && m >= magnitude[(size_t) (k + 1)] && m > magnitude[(size_t) (k - 2)]
                && m >= magnitude[(size_t) (k + 2)])
                peaks.push_back (k);
        }

        std::fill (newPhase.begin(), newPhase.end(), 0.0f);
        std::fill (assigned.begin(), assigned.end(), uint8_t { 0 });

        const float p = (float) pitchRatio;
        const float f = (float) formantRatio;
        const int numPeaks = (int) peaks.size();

        // The envelope read at a fractional bin; a tenth of the top bin beyond it.
        const auto envelopeAt = [this] (float x) noexcept {
            if (x <= 0.0f)
                return envelope[0];
            if (x >= (float) lastBin)
                return 0.1f * envelope[(size_t) lastBin];
            const int j = (int) x;
            const float u = x - (float) j;
            return (1.0f - u) * envelope[(size_t) j] + u * envelope[(size_t) (j + 1)];
        };

        for (int i = 0; i < numPeaks; ++i)
        {
            const int o = peaks[(size_t) i];
            // Regions meet midway between peaks: for peaks at 10 and 15 the first ends at 12 and
            // the second begins at 13. The outer regions reach bins 0 and 1024.
            const int lo = i == 0 ? 0 : (peaks[(size_t) (i - 1)] + o) / 2 + 1;
            const int hi = i == numPeaks - 1 ? lastBin : (o + peaks[(size_t) (i + 1)]) / 2;
            const int target = (int) std::lround ((float) o * p);

            if (target < 1 || target > lastBin - 1)
                continue;

            // The peak's measured frequency, not its bin centre, drives the advance: 100.25 at
            // ratio 1.5 advances as bin 150.375. Accumulators are updated only after the peak
            // loop, so each peak reads the previous frame's phase.
            const float t = trueBin[(size_t) o] * p * twoPi * (float) hopSize * inverseFrameSize
                            + phaseAccumulator[(size_t) target];
            const int shift = target - o;

            for (int k = lo; k <= hi; ++k)
            {
                const int l = k + shift;

                if (l < 0 || l > lastBin)
                    continue;

                // Dividing by the envelope flattens the source bin, then the envelope at l / f
                // colours it. With f at 1.2, bin 120 takes the envelope of bin 100, moving
                // formants up.
                const float m = envelopeAt ((float) l / f) * (magnitude[(size_t) k] / envelope[(size_t) k]);

                // Shifted regions can overlap, mainly when pitch goes down; the louder
                // contribution wins with its own phase instead of being summed.
                if (m > synthesisMagnitude[(size_t) l])
                {
                    synthesisMagnitude[(size_t) l] = m;
                    // Keeping each bin's phase offset from its peak preserves the shape of the
                    // partial.
                    newPhase[(size_t) l] = phase[(size_t) k] - phase[(size_t) o] + t;
                    assigned[(size_t) l] = 1;
                }
            }
        }

        for (int k = 0; k < numBins; ++k)
        {
            // Bins no region reached have zero magnitude but still advance at their centre
            // frequency.
            const float q =
                assigned[(size_t) k] != 0 ? newPhase[(size_t) k] : binAdvance (k) + phaseAccumulator[(size_t) k];
            synthesisPhase[(size_t) k] = q;
            // Wrapping keeps the running phase small, so float precision does not decay over time.
            phaseAccumulator[(size_t) k] = wrap (q);
        }
    }

    // Conjugate-symmetric synthesis spectrum; bins 0 and 1024 keep their imaginary parts.
    {
        float* synthesis = spectrum.data();
        const float* mag = synthesisMagnitude.data();
        const float* ph = synthesisPhase.data();

        for (int k = 0; k < numBins; ++k)
        {
            const float m = mag[k], q = ph[k]; // one load each, so cos and sin share one sincos call
            synthesis[2 * k] = m * std::cos (q);
            synthesis[2 * k + 1] = m * std::sin (q);
        }

        for (int k = 1; k < lastBin; ++k)
        {
            synthesis[2 * (frameSize - k)] = synthesis[2 * k];
            synthesis[2 * (frameSize - k) + 1] = -synthesis[2 * k + 1];
        }
    }

    fft->perform (asComplex (spectrum), asComplex (fftOut), true);

    // Overlap-add from the next read position, which also sits on a multiple of the hop.
    {
        const float* frame = fftOut.data();
        const float* win = window.data();
        float* ring = outputRing.data();
        // With outputIndex at 3840, 256 samples fit before the ring's end and 1792 continue from
        // slot 0.
        const int untilWrap = std::min (frameSize, 2 * frameSize - outputIndex);

        for (int i = 0; i < untilWrap; ++i)
            ring[outputIndex + i] += (frame[2 * i] * win[i]) * overlapGain;

        for (int i = untilWrap; i < frameSize; ++i)
            ring[i - untilWrap] += (frame[2 * i] * win[i]) * overlapGain;
    }
}

// Smooths the log magnitudes by keeping only low quefrencies, leaving the spectral envelope
// without the harmonics. It overwrites fftOut, so magnitude and phase must already have been
// extracted.
void SmoothVoiceReference::computeEnvelope() noexcept
{
    // Real cepstrum of the even extension of the magnitudes.
    float* cep = cepstrum.data();

    for (int i = 0; i < numBins; ++i)
    {
        // The small offset keeps the logarithm finite for silent bins.
        cep[2 * i] = std::log (magnitude[(size_t) i] + 0.000001f);
        cep[2 * i + 1] = 0.0f;
    }

    for (int i = numBins; i < frameSize; ++i)
    {
        // Bin 1025 copies 1023 and bin 2047 copies 1; this symmetry makes the cepstrum real apart
        // from rounding.
        cep[2 * i] = cep[2 * (frameSize - i)];
        cep[2 * i + 1] = 0.0f;
    }

    fft->perform (asComplex (cepstrum), asComplex (fftOut), true);

    const float* real = fftOut.data();
    const float* weight = lifter.data();

    for (int i = 0; i < frameSize; ++i)
    {
        // The upper half holds negative quefrencies, so index 2047 takes the weight of 1 and
        // symmetry survives the lifter.
        const float w = weight[i <= lastBin ? i : frameSize - i];
        cep[2 * i] = real[2 * i] * w;
        cep[2 * i + 1] = real[2 * i + 1] * w;
    }

    fft->perform (asComplex (cepstrum), asComplex (fftOut), false);

    // The pointer still refers to fftOut, which now holds the smoothed log spectrum; exp returns
    // it to positive magnitudes that processFrame can divide by.
    for (int k = 0; k < numBins; ++k)
        envelope[(size_t) k] = std::exp (real[2 * k]);
}

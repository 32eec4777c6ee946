/*
 * Shifts the pitch and formants of a sample stream with a phase vocoder: overlapping windowed
 * frames are analysed, spectral peaks move to new bins together with their neighbours, and the
 * result is overlap-added. processSample feeds the rings and starts processFrame once per hop.
 * previousPhase and phaseAccumulator carry phase between frames, while the other spectral arrays
 * are rewritten before they are read. prepare must come first, since it sizes the arrays and picks
 * the kernels.
 */
#include "engine/SmoothVoice.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
static_assert (pi == 3.1415927f && twoPi == 6.2831855f);
constexpr float inverseFrameSize = 0.00048828125f; // 1 / 2048, exact
constexpr int ringMask = SmoothVoice::frameSize - 1;
constexpr int outputRingMask = 2 * SmoothVoice::frameSize - 1;
constexpr int lastBin = SmoothVoice::numBins - 1;
} // namespace

void SmoothVoice::prepare (double newSampleRate)
{
    static_assert (SmoothTransforms::size == frameSize);

    sampleRate = newSampleRate;
    transforms.prepare();
    kernels = &SmoothKernels::best();

    window.resize ((size_t) frameSize);
    double sumOfSquares = 0.0;

    for (int i = 0; i < frameSize; ++i)
    {
        const float w = 0.5f - 0.5f * std::cos (((float) i * twoPi) * inverseFrameSize);
        window[(size_t) i] = w;
        sumOfSquares += (double) w * (double) w;
    }

    // The window is applied before analysis and again after synthesis, so overlapping frames sum
    // its square. The squares total 768, which at a hop of 256 makes 3 at every sample, hence a
    // gain of 1/3. outputScale adds the 1/2048 that the unscaled forward and inverse pair needs.
    overlapGain = (float) ((double) hopSize / sumOfSquares);
    outputScale = overlapGain * inverseFrameSize;

    inputRing.assign ((size_t) frameSize, 0.0f);
    outputRing.assign ((size_t) (2 * frameSize), 0.0f);

    for (auto* v : { &magnitude, &phase, &previousPhase, &trueBin, &phaseAccumulator, &synthesisMagnitude,
                     &synthesisPhase, &newPhase })
        v->assign ((size_t) numBins, 0.0f);

    envelope.assign ((size_t) numBins, 1.0f);
    assigned.assign ((size_t) numBins, 0);

    // Lifter weight per quefrency: keeps about the first millisecond, with an eight-bin cosine
    // taper. The 1/2048 of the inverse transform rides on it, exactly (a power of two).
    const int q = std::clamp ((int) (sampleRate / 1000.0), 16, 120);
    lifter.resize ((size_t) frameSize);

    for (int i = 0; i < frameSize; ++i)
    {
        // Folds the upper half onto the lower, so i = 2047 gets the weight of quefrency 1. Even
        // weights keep the smoothed spectrum real, which lets computeEnvelope ignore imaginary
        // parts. At 48 kHz q is 48: the weight is 1 up to 48, 0.5 at 52 and 0 from 56.
        const int b = i <= lastBin ? i : frameSize - i;
        float w = 0.0f;

        if (b < q)
            w = 1.0f;
        else if (b < q + 8)
            w = 0.5f + 0.5f * std::cos ((float) (b - q) * pi * 0.125f);

        lifter[(size_t) i] = w * inverseFrameSize;
    }

    // Room for a peak at every bin, so appending never allocates on the audio thread.
    peaks.clear();
    peaks.reserve ((size_t) numBins);

    reset();
}

void SmoothVoice::reset() noexcept
{
    std::fill (inputRing.begin(), inputRing.end(), 0.0f);
    std::fill (outputRing.begin(), outputRing.end(), 0.0f);
    std::fill (previousPhase.begin(), previousPhase.end(), 0.0f);
    std::fill (phaseAccumulator.begin(), phaseAccumulator.end(), 0.0f);
    // The three counters restart together; processFrame relies on both ring indices being
    // multiples of the hop whenever hopCounter fills.
    inputIndex = 0;
    hopCounter = 0;
    outputIndex = 0;
}

float SmoothVoice::processSample (float input) noexcept
{
    inputRing[(size_t) inputIndex] = input;
    inputIndex = (inputIndex + 1) & ringMask;

    const float y = outputRing[(size_t) outputIndex];
    // Cleared once read, because later frames add into this slot when the ring comes round.
    outputRing[(size_t) outputIndex] = 0.0f;
    outputIndex = (outputIndex + 1) & outputRingMask;

    // Runs after both indices have moved on, so the frame's oldest sample leaves on the next call,
    // 2048 samples after it entered.
    if (++hopCounter == hopSize)
    {
        hopCounter = 0;
        processFrame();
    }

    return y;
}

void SmoothVoice::processFrame() noexcept
{
    // Latched once per frame, so a target changed in mid-hop cannot mix two ratios within one
    // spectrum.
    pitchRatio = pitchTarget;
    formantRatio = formantTarget;

    // Analysis input, oldest sample first. Frames start on multiples of the hop, so the ring
    // splits into two contiguous runs.
    {
        float* frame = transforms.frame;
        const float* ring = inputRing.data();
        const float* win = window.data();
        // inputIndex is the next slot to write and so holds the oldest sample. At 256, the first
        // run takes 1792 samples and the second the 256 at the ring's start; at 0 the second run
        // is empty.
        const int older = frameSize - inputIndex;

        for (int i = 0; i < older; ++i)
            frame[i] = ring[inputIndex + i] * win[i];

        for (int i = older; i < frameSize; ++i)
            frame[i] = ring[i - older] * win[i];
    }

    transforms.forward();
    kernels->analyse (transforms.bins, magnitude.data(), phase.data(), previousPhase.data(), trueBin.data(), numBins);

    if (std::abs (pitchRatio - 1.0) < 0.0001 && std::abs (formantRatio - 1.0) < 0.0001)
    {
        std::copy (magnitude.begin(), magnitude.end(), synthesisMagnitude.begin());
        std::copy (phase.begin(), phase.end(), synthesisPhase.begin());
        // Keeps the accumulators on the phases being heard, so shifting can start from them when a
        // ratio leaves 1.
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

            // Strict on the left and loose on the right, so two equal neighbours give one peak,
            // the lower bin. Silence gives none.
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
            // Splits the bins between neighbouring peaks without gap or overlap: peaks at 10 and
            // 21 give regions ending at 15 and starting at 16. The outer regions reach bins 0 and
            // 1024.
            const int lo = i == 0 ? 0 : (peaks[(size_t) (i - 1)] + o) / 2 + 1;
            const int hi = i == numPeaks - 1 ? lastBin : (o + peaks[(size_t) (i + 1)]) / 2;
            const int target = (int) std::lround ((float) o * p);

            if (target < 1 || target > lastBin - 1)
                continue;

            // Advances the target bin's last phase by one hop at the shifted true frequency, not
            // at the bin centre. A true bin of 100.25 at ratio 1.5 advances as bin 150.375. The
            // accumulators stay unchanged until advancePhases, so the order of peaks does not
            // affect this value.
            const float t = trueBin[(size_t) o] * p * twoPi * (float) hopSize * inverseFrameSize
                            + phaseAccumulator[(size_t) target];
            const int shift = target - o;

            for (int k = lo; k <= hi; ++k)
            {
                const int l = k + shift;

                if (l < 0 || l > lastBin)
                    continue;

                // Dividing by the envelope at the source bin flattens the magnitude, then the
                // envelope at l / f reshapes it. At a formant ratio of 2, output bin 200 takes the
                // envelope of bin 100; at 1, the formants stay put whatever the pitch.
                const float m = envelopeAt ((float) l / f) * (magnitude[(size_t) k] / envelope[(size_t) k]);

                // Where shifted regions collide, the louder contribution wins and a tie keeps the
                // earlier one. A zero magnitude never claims a bin.
                if (m > synthesisMagnitude[(size_t) l])
                {
                    synthesisMagnitude[(size_t) l] = m;
                    // Keeps each bin's phase offset from its peak, so the peak's shape survives
                    // the move.
                    newPhase[(size_t) l] = phase[(size_t) k] - phase[(size_t) o] + t;
                    assigned[(size_t) l] = 1;
                }
            }
        }

        // Bins that no peak claimed are silent here but still advance at their own centre
        // frequency.
        kernels->advancePhases (newPhase.data(), assigned.data(), phaseAccumulator.data(), synthesisPhase.data(),
                                numBins);
    }

    // Bins 0 to 1024 of the conjugate-symmetric synthesis spectrum; the real inverse reads no
    // imaginary part of bins 0 and 1024, as the real part of a complex inverse would not.
    kernels->polarToComplex (synthesisMagnitude.data(), synthesisPhase.data(), transforms.bins, numBins);
    transforms.inverse();

    // Overlap-add from the next read position, which also sits on a multiple of the hop.
    {
        const float* frame = transforms.output;
        const float* win = window.data();
        float* ring = outputRing.data();
        // With outputIndex at 3840, 256 samples fit before the end of the 4096-sample ring and the
        // other 1792 wrap to its start.
        const int untilWrap = std::min (frameSize, 2 * frameSize - outputIndex);

        for (int i = 0; i < untilWrap; ++i)
            ring[outputIndex + i] += (frame[i] * win[i]) * outputScale;

        for (int i = untilWrap; i < frameSize; ++i)
            ring[i - untilWrap] += (frame[i] * win[i]) * outputScale;
    }
}

void SmoothVoice::computeEnvelope() noexcept
{
    // Real cepstrum of the even extension of the magnitudes: real and even, so real transforms
    // of bins 0 to 1024 give it whole.
    kernels->logMagnitude (magnitude.data(), transforms.logSpectrum, numBins);
    transforms.cepstrumInverse();

    float* cep = transforms.cepstrum;
    const float* weight = lifter.data();

    // Dropping high quefrencies removes the fine harmonic ripple from the log spectrum and leaves
    // its broad shape. This must sit between the two transforms, which share the cepstrum array.
    for (int i = 0; i < frameSize; ++i)
        cep[i] *= weight[i];

    transforms.cepstrumForward();
    kernels->expReal (transforms.smoothed, envelope.data(), numBins);
}

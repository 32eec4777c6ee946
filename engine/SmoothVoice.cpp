#include "engine/SmoothVoice.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
constexpr float inverseFrameSize = 0.00048828125f; // 1 / 2048, exact
constexpr float hopPhase = 1608.4955f;             // 2 pi x 256 as a float
constexpr int ringMask = SmoothVoice::frameSize - 1;
constexpr int outputRingMask = 2 * SmoothVoice::frameSize - 1;
constexpr int lastBin = SmoothVoice::numBins - 1;

// Maps a phase into [-pi, pi).
inline float wrap (float x) noexcept
{
    return x - std::floor ((x + pi) / twoPi) * twoPi;
}

// Phase advance of bin k over one hop.
inline float binAdvance (int k) noexcept
{
    return ((float) k * twoPi * (float) SmoothVoice::hopSize) * inverseFrameSize;
}

inline juce::dsp::Complex<float>* asComplex (std::vector<float>& v) noexcept
{
    return reinterpret_cast<juce::dsp::Complex<float>*> (v.data());
}
} // namespace

void SmoothVoice::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    fft = std::make_unique<juce::dsp::FFT> (fftOrder);

    window.resize ((size_t) frameSize);
    double sumOfSquares = 0.0;

    for (int i = 0; i < frameSize; ++i)
    {
        const float w = 0.5f - 0.5f * std::cos (((float) i * twoPi) * inverseFrameSize);
        window[(size_t) i] = w;
        sumOfSquares += (double) w * (double) w;
    }

    overlapGain = (float) ((double) hopSize / sumOfSquares);

    inputRing.assign ((size_t) frameSize, 0.0f);

    for (auto* v : { &outputRing, &spectrum, &cepstrum, &fftOut })
        v->assign ((size_t) (2 * frameSize), 0.0f);

    for (auto* v : { &magnitude, &phase, &previousPhase, &trueBin, &phaseAccumulator, &synthesisMagnitude,
                     &synthesisPhase, &newPhase })
        v->assign ((size_t) numBins, 0.0f);

    envelope.assign ((size_t) numBins, 1.0f);
    assigned.assign ((size_t) numBins, 0);

    // Peaks lie at least three bins apart, so this never grows on the audio thread.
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
    inputIndex = 0;
    hopCounter = 0;
    outputIndex = 0;
}

float SmoothVoice::processSample (float input) noexcept
{
    inputRing[(size_t) inputIndex] = input;
    inputIndex = (inputIndex + 1) & ringMask;

    const float y = outputRing[(size_t) outputIndex];
    outputRing[(size_t) outputIndex] = 0.0f;
    outputIndex = (outputIndex + 1) & outputRingMask;

    if (++hopCounter == hopSize)
    {
        hopCounter = 0;
        processFrame();
    }

    return y;
}

void SmoothVoice::forward (std::vector<float>& data) noexcept
{
    fft->perform (asComplex (data), asComplex (fftOut), false);
    std::copy (fftOut.begin(), fftOut.end(), data.begin());
}

void SmoothVoice::inverse (std::vector<float>& data) noexcept
{
    fft->perform (asComplex (data), asComplex (fftOut), true);
    std::copy (fftOut.begin(), fftOut.end(), data.begin());
}

void SmoothVoice::processFrame() noexcept
{
    pitchRatio = pitchTarget;
    formantRatio = formantTarget;

    // Analysis, oldest sample first.
    for (int i = 0; i < frameSize; ++i)
    {
        spectrum[(size_t) (2 * i)] = inputRing[(size_t) ((inputIndex + i) & ringMask)] * window[(size_t) i];
        spectrum[(size_t) (2 * i + 1)] = 0.0f;
    }

    forward (spectrum);

    for (int k = 0; k < numBins; ++k)
    {
        const float re = spectrum[(size_t) (2 * k)];
        const float im = spectrum[(size_t) (2 * k + 1)];
        magnitude[(size_t) k] = std::sqrt (re * re + im * im);
        phase[(size_t) k] = std::atan2 (im, re);

        const float d = wrap (phase[(size_t) k] - previousPhase[(size_t) k] - binAdvance (k));
        trueBin[(size_t) k] = (d * (float) frameSize) / hopPhase + (float) k;
        previousPhase[(size_t) k] = phase[(size_t) k];
    }

    if (std::abs (pitchRatio - 1.0) < 0.0001 && std::abs (formantRatio - 1.0) < 0.0001)
    {
        std::copy (magnitude.begin(), magnitude.end(), synthesisMagnitude.begin());
        std::copy (phase.begin(), phase.end(), synthesisPhase.begin());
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
            const int lo = i == 0 ? 0 : (peaks[(size_t) (i - 1)] + o) / 2 + 1;
            const int hi = i == numPeaks - 1 ? lastBin : (o + peaks[(size_t) (i + 1)]) / 2;
            const int target = (int) std::lround ((float) o * p);

            if (target < 1 || target > lastBin - 1)
                continue;

            const float t = trueBin[(size_t) o] * p * twoPi * (float) hopSize * inverseFrameSize
                            + phaseAccumulator[(size_t) target];
            const int shift = target - o;

            for (int k = lo; k <= hi; ++k)
            {
                const int l = k + shift;

                if (l < 0 || l > lastBin)
                    continue;

                const float m = envelopeAt ((float) l / f) * (magnitude[(size_t) k] / envelope[(size_t) k]);

                if (m > synthesisMagnitude[(size_t) l])
                {
                    synthesisMagnitude[(size_t) l] = m;
                    newPhase[(size_t) l] = phase[(size_t) k] - phase[(size_t) o] + t;
                    assigned[(size_t) l] = 1;
                }
            }
        }

        for (int k = 0; k < numBins; ++k)
        {
            const float q = assigned[(size_t) k] != 0 ? newPhase[(size_t) k]
                                                      : binAdvance (k) + phaseAccumulator[(size_t) k];
            synthesisPhase[(size_t) k] = q;
            phaseAccumulator[(size_t) k] = wrap (q);
        }
    }

    // Conjugate-symmetric synthesis spectrum; bins 0 and 1024 keep their imaginary parts.
    for (int k = 0; k < numBins; ++k)
    {
        const float m = synthesisMagnitude[(size_t) k];
        const float re = m * std::cos (synthesisPhase[(size_t) k]);
        const float im = m * std::sin (synthesisPhase[(size_t) k]);
        spectrum[(size_t) (2 * k)] = re;
        spectrum[(size_t) (2 * k + 1)] = im;

        if (k >= 1 && k <= lastBin - 1)
        {
            spectrum[(size_t) (2 * (frameSize - k))] = re;
            spectrum[(size_t) (2 * (frameSize - k) + 1)] = -im;
        }
    }

    inverse (spectrum);

    for (int i = 0; i < frameSize; ++i)
        outputRing[(size_t) ((outputIndex + i) & outputRingMask)] +=
            (spectrum[(size_t) (2 * i)] * window[(size_t) i]) * overlapGain;
}

void SmoothVoice::computeEnvelope() noexcept
{
    // Real cepstrum of the even extension of the magnitudes.
    for (int i = 0; i < frameSize; ++i)
    {
        const int m = i <= lastBin ? i : frameSize - i;
        cepstrum[(size_t) (2 * i)] = std::log (magnitude[(size_t) m] + 0.000001f);
        cepstrum[(size_t) (2 * i + 1)] = 0.0f;
    }

    inverse (cepstrum);

    // Lifter: keeps the quefrencies below about 1 ms, with an eight-bin cosine taper.
    const int q = juce::jlimit (16, 120, (int) (sampleRate / 1000.0));

    for (int i = 0; i < frameSize; ++i)
    {
        const int b = i <= lastBin ? i : frameSize - i;
        float weight;

        if (b < q)
            weight = 1.0f;
        else if (b < q + 8)
            weight = 0.5f + 0.5f * std::cos ((float) (b - q) * pi * 0.125f);
        else
            weight = 0.0f;

        cepstrum[(size_t) (2 * i)] *= weight;
        cepstrum[(size_t) (2 * i + 1)] *= weight;
    }

    forward (cepstrum);

    for (int k = 0; k < numBins; ++k)
        envelope[(size_t) k] = std::exp (cepstrum[(size_t) (2 * k)]);
}

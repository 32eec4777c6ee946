/*
 * Generates test signals (sine, harmonic tone, seeded noise) and measures others: strongest
 * frequency, RMS level, delay and pitch distance. The functions keep no state between calls, so
 * their order does not matter. Frequencies are in hertz and lags in samples.
 */
#include "common/AudioMeasure.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <random>

namespace audio
{
std::vector<float> sine (double frequency, double sampleRate, int numSamples, float amplitude)
{
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] =
            amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate);
    return out;
}

std::vector<float> harmonicTone (double fundamental, double sampleRate, int numSamples, int numHarmonics, float peak)
{
    std::vector<double> acc ((size_t) numSamples, 0.0);
    for (int h = 1; h <= numHarmonics; ++h)
    {
        // Stops short of half the sample rate so that no harmonic aliases. At 48 kHz the limit is
        // 21600 Hz, so a 5000 Hz tone keeps harmonics 1 to 4.
        if (fundamental * h >= sampleRate * 0.45)
            break;
        for (int i = 0; i < numSamples; ++i)
            acc[(size_t) i] += std::sin (2.0 * juce::MathConstants<double>::pi * fundamental * h * i / sampleRate) / h;
    }

    // The tiny floor keeps the division below from being 0 / 0 when the sum is silent, for example
    // with no harmonics.
    double maxAbs = 1.0e-12;
    for (auto v : acc)
        maxAbs = std::max (maxAbs, std::abs (v));

    std::vector<float> out ((size_t) numSamples);
    for (size_t i = 0; i < acc.size(); ++i)
        out[i] = (float) (acc[i] / maxAbs * peak);
    return out;
}

std::vector<float> whiteNoise (int numSamples, float amplitude, uint32_t seed)
{
    // A fixed seed repeats the same noise on each run.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out ((size_t) numSamples);
    for (auto& v : out)
        v = dist (rng);
    return out;
}

double peakFrequency (const std::vector<float>& signal, double sampleRate, double loHz, double hiHz)
{
    int order = 1;
    while ((1 << order) < (int) signal.size())
        ++order;
    // Short signals are zero-padded to at least 4096 points, while 5000 samples use 8192.
    order = std::max (order, 12);

    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    // JUCE's frequency-only transform works in place and needs twice the FFT size.
    std::vector<float> data ((size_t) size * 2, 0.0f);
    const auto n = signal.size();

    // The Hann window reduces leakage from a tone that falls between bins.
    for (size_t i = 0; i < n; ++i)
        data[i] = signal[i]
                  * (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) n));

    fft.performFrequencyOnlyForwardTransform (data.data());

    const double binHz = sampleRate / size;
    // Both limits leave room for the neighbours that the interpolation reads on each side of the
    // peak.
    const int lo = std::max (1, (int) std::floor (loHz / binHz));
    const int hi = std::min (size / 2 - 2, (int) std::ceil (hiHz / binHz));
    int best = lo;
    for (int k = lo; k <= hi; ++k)
        if (data[(size_t) k] > data[(size_t) best])
            best = k;

    const auto mag = [&] (int k) { return std::log (std::max (1.0e-20, (double) data[(size_t) k])); };
    const double a = mag (best - 1), b = mag (best), c = mag (best + 1);
    const double denom = a - 2.0 * b + c;
    // Vertex of a parabola through three log magnitudes, as a fraction of a bin. With a = 1, b =
    // 3, c = 2 it is 0.5 * -1 / -3, about 0.17 towards the larger neighbour. A flat top gives 0.
    const double offset = std::abs (denom) > 1.0e-12 ? 0.5 * (a - c) / denom : 0.0;
    return (best + offset) * binHz;
}

double rms (const float* samples, int numSamples)
{
    if (numSamples <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * samples[i];
    return std::sqrt (sum / numSamples);
}

double rms (const std::vector<float>& signal)
{
    return rms (signal.data(), (int) signal.size());
}

int bestLag (const std::vector<float>& reference, const std::vector<float>& delayed, int maxLag)
{
    int best = 0;
    double bestScore = -1.0e300;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double score = 0.0;
        for (size_t i = 0; i + (size_t) lag < delayed.size() && i < reference.size(); ++i)
            score += (double) reference[i] * delayed[i + (size_t) lag];
        // Strictly greater, so the smallest of equally good lags wins.
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

double centsBetween (double frequency, double reference)
{
    // Positive when frequency is the higher one: 440 against 220 gives 1200. Both must be above
    // zero.
    return 1200.0 * std::log2 (frequency / reference);
}
} // namespace audio

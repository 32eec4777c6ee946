#pragma once

#include <cstdint>
#include <vector>

/** Test signals and measurements shared by the DSP tests. */
namespace audio
{
std::vector<float> sine (double frequency, double sampleRate, int numSamples, float amplitude = 0.5f);

/** A voice-like tone: harmonics 1..numHarmonics of the fundamental with 1/k amplitudes,
    normalised to the given peak. */
std::vector<float> harmonicTone (double fundamental, double sampleRate, int numSamples, int numHarmonics = 12,
                                 float peak = 0.5f);

std::vector<float> whiteNoise (int numSamples, float amplitude, uint32_t seed);

/** Frequency of the strongest spectral peak between loHz and hiHz, from a Hann-windowed FFT of
    the whole signal (padded to a power of two) with parabolic interpolation of the log magnitude. */
double peakFrequency (const std::vector<float>& signal, double sampleRate, double loHz, double hiHz);

double rms (const float* samples, int numSamples);
double rms (const std::vector<float>& signal);

/** Lag (0..maxLag) at which `delayed` best matches `reference` by cross-correlation. */
int bestLag (const std::vector<float>& reference, const std::vector<float>& delayed, int maxLag);

double centsBetween (double frequency, double reference);
} // namespace audio

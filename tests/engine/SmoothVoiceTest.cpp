#include "engine/SmoothVoice.h"

#include "common/AudioMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

/** Reads the envelope that the voice derives from a given magnitude spectrum. */
struct SmoothVoiceProbe
{
    static std::vector<float> envelopeOf (SmoothVoice& voice, const std::vector<float>& magnitudes)
    {
        voice.magnitude = magnitudes;
        voice.computeEnvelope();
        return voice.envelope;
    }
};

namespace
{
constexpr double rate = 48000.0;

std::unique_ptr<SmoothVoice> makeVoice (double pitch, double formant, double sampleRate = rate)
{
    auto voice = std::make_unique<SmoothVoice>();
    voice->prepare (sampleRate);
    voice->pitchTarget = pitch;
    voice->formantTarget = formant;
    return voice;
}

std::vector<float> run (SmoothVoice& voice, const std::vector<float>& input)
{
    std::vector<float> out (input.size());
    for (size_t k = 0; k < input.size(); ++k)
        out[k] = voice.processSample (input[k]);
    return out;
}

std::vector<float> tail (const std::vector<float>& signal, size_t length)
{
    return { signal.end() - (std::ptrdiff_t) length, signal.end() };
}

// A glottal-like source: a 150 Hz pulse train through a two-pole resonator.
std::vector<float> resonantPulses (double resonanceHz, int numSamples)
{
    const double r = 0.97;
    const double a1 = 2.0 * r * std::cos (2.0 * juce::MathConstants<double>::pi * resonanceHz / rate);
    const double a2 = -r * r;
    const int period = 320; // 150 Hz
    std::vector<float> out ((size_t) numSamples);
    double y1 = 0.0, y2 = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const double x = i % period == 0 ? 1.0 : 0.0;
        const double y = x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        out[(size_t) i] = (float) (0.05 * y);
    }
    return out;
}

// Level of each 150 Hz harmonic, by correlation over the whole signal.
double harmonicLevel (const std::vector<float>& signal, int harmonic)
{
    double re = 0.0, im = 0.0;
    const double w = 2.0 * juce::MathConstants<double>::pi * 150.0 * harmonic / rate;
    for (size_t i = 0; i < signal.size(); ++i)
    {
        re += signal[i] * std::cos (w * (double) i);
        im += signal[i] * std::sin (w * (double) i);
    }
    return std::hypot (re, im);
}

// The level-weighted mean frequency of the harmonics up to 4.5 kHz: where the formant sits.
double formantCentroid (const std::vector<float>& signal)
{
    double weighted = 0.0, total = 0.0;
    for (int h = 1; h <= 30; ++h)
    {
        const double level = harmonicLevel (signal, h);
        weighted += level * 150.0 * h;
        total += level;
    }
    return weighted / total;
}
} // namespace

TEST (SmoothVoice, BypassReproducesTheInputDelayedBy2048)
{
    // Within 0.0001 of 1, both ratios count as 1.
    for (const auto& [pitch, formant] : { std::pair { 1.0, 1.0 }, std::pair { 1.00009, 0.99991 } })
    {
        auto voice = makeVoice (pitch, formant);
        const auto input = audio::whiteNoise (12000, 0.5f, 11);
        const auto out = run (*voice, input);

        // Silent, up to transform rounding, until the first input sample comes out.
        for (size_t k = 0; k < 2048; ++k)
            ASSERT_LT (std::abs (out[k]), 1.0e-6f) << k;

        // From the first sample that all eight overlapping frames have reached.
        for (size_t k = 2048 + 2048; k < out.size(); ++k)
            ASSERT_NEAR (out[k], input[k - 2048], 2.0e-6f) << pitch << " " << k;
    }
}

TEST (SmoothVoice, PitchRatioMovesASinesPeak)
{
    struct Row
    {
        double ratio, inputHz;
    };

    for (const auto& row : { Row { 2.0, 440.0 }, Row { 0.5, 440.0 }, Row { 1.5, 300.0 },
                             Row { 4.0, 250.0 } })
    {
        auto voice = makeVoice (row.ratio, 1.0);
        const auto out = run (*voice, audio::sine (row.inputHz, rate, 40000, 0.3f));
        const double expected = row.inputHz * row.ratio;

        // The search range holds the input frequency too, so the shifted peak must dominate it.
        const double lo = 0.7 * std::min (expected, row.inputHz), hi = 1.3 * std::max (expected, row.inputHz);
        const double measured = audio::peakFrequency (tail (out, 24000), rate, lo, hi);
        EXPECT_NEAR (audio::centsBetween (measured, expected), 0.0, 3.0) << row.ratio << " " << row.inputHz;
    }
}

TEST (SmoothVoice, PeaksShiftedPastTheTopBinAreDropped)
{
    // 13 kHz is bin 555; an octave up lands beyond bin 1023.
    auto voice = makeVoice (2.0, 1.0);
    const auto input = audio::sine (13000.0, rate, 20000, 0.5f);
    const auto out = run (*voice, input);
    EXPECT_LT (audio::rms (tail (out, 12000)), 0.01 * audio::rms (input));
}

TEST (SmoothVoice, FormantRatioMovesTheEnvelopeAndKeepsThePitch)
{
    const auto input = resonantPulses (1200.0, 48000);
    const double inputCentroid = formantCentroid (tail (input, 24000));

    for (const double formant : { 1.5, 0.7 })
    {
        auto voice = makeVoice (1.0, formant);
        const auto out = tail (run (*voice, input), 24000);

        const double f0 = audio::peakFrequency (out, rate, 100.0, 200.0);
        EXPECT_NEAR (audio::centsBetween (f0, 150.0), 0.0, 5.0) << formant;

        // The centroid moves by at least half the ratio, in its direction.
        const double moved = formantCentroid (out) / inputCentroid;
        if (formant > 1.0)
            EXPECT_GT (moved, 1.0 + 0.5 * (formant - 1.0)) << formant;
        else
            EXPECT_LT (moved, 1.0 - 0.5 * (1.0 - formant)) << formant;
    }
}

TEST (SmoothVoice, SilenceGivesSilenceOutsideBypass)
{
    auto voice = makeVoice (1.5, 1.2);
    const auto out = run (*voice, std::vector<float> (10000, 0.0f));
    for (size_t k = 0; k < out.size(); ++k)
        ASSERT_EQ (out[k], 0.0f) << k;
}

TEST (SmoothVoice, TargetsAreTakenOverAtTheNextFrameOnly)
{
    // Frames run on samples 4095 and 4351; a target written anywhere in between lands at 4351.
    const auto input = audio::harmonicTone (200.0, rate, 12000);
    const auto changedBefore = [&] (size_t sample) {
        auto voice = makeVoice (1.0, 1.0);
        std::vector<float> out (input.size());
        for (size_t k = 0; k < input.size(); ++k)
        {
            if (k == sample)
                voice->pitchTarget = 1.5;
            out[k] = voice->processSample (input[k]);
        }
        return out;
    };

    const auto midHop = changedBefore (4140);
    EXPECT_EQ (midHop, changedBefore (4351));
    EXPECT_EQ (midHop, changedBefore (4096));
    EXPECT_NE (midHop, changedBefore (4352));
    EXPECT_NE (midHop, changedBefore (4095));
}

TEST (SmoothVoice, ResetReplaysIdentically)
{
    auto voice = makeVoice (0.8, 1.3);
    const auto input = audio::harmonicTone (170.0, rate, 9000);
    const auto first = run (*voice, input);
    voice->reset();
    EXPECT_EQ (run (*voice, input), first);
}

TEST (SmoothVoice, NonFiniteInputClearsInBypassButStaysUntilResetWhenShifting)
{
    auto input = audio::sine (300.0, rate, 16000, 0.3f);
    input[3000] = std::numeric_limits<float>::quiet_NaN();
    const auto allFinite = [] (const std::vector<float>& v, size_t from) {
        return std::all_of (v.begin() + (std::ptrdiff_t) from, v.end(), [] (float x) { return std::isfinite (x); });
    };

    auto bypass = makeVoice (1.0, 1.0);
    const auto passed = run (*bypass, input);
    EXPECT_FALSE (allFinite (passed, 0));
    EXPECT_TRUE (allFinite (passed, 3000 + 2048 + 2048));

    auto shifting = makeVoice (1.5, 1.0);
    EXPECT_FALSE (std::isfinite (run (*shifting, input).back()));
    shifting->reset();
    EXPECT_TRUE (allFinite (run (*shifting, audio::sine (300.0, rate, 8000, 0.3f)), 0));
}

TEST (SmoothVoice, LifterCutoffFollowsTheSampleRate)
{
    // A log spectrum with equal energy at quefrencies 1 to 200 shows the lifter's weights directly.
    constexpr int n = SmoothVoice::frameSize;
    constexpr double amplitude = 0.01;
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    std::vector<float> magnitudes (SmoothVoice::numBins);

    for (int k = 0; k < SmoothVoice::numBins; ++k)
    {
        double logMagnitude = 0.0;
        for (int b = 1; b <= 200; ++b)
            logMagnitude += amplitude * std::cos (twoPi * k * b / n);
        magnitudes[(size_t) k] = (float) std::exp (logMagnitude);
    }

    // Cepstral coefficient b of the envelope, from its even extension.
    const auto coefficient = [&] (const std::vector<float>& envelope, int b) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += std::log ((double) envelope[(size_t) (i <= n / 2 ? i : n - i)]) * std::cos (twoPi * i * b / n);
        return sum / n / (amplitude / 2.0);
    };

    struct Row
    {
        double sampleRate;
        int cutoff;
    };

    for (const auto& row : { Row { 8000.0, 16 }, Row { 44100.0, 44 }, Row { 48000.0, 48 }, Row { 96000.0, 96 },
                             Row { 192000.0, 120 }, Row { 200000.0, 120 } })
    {
        auto voice = makeVoice (1.0, 1.0, row.sampleRate);
        const auto envelope = SmoothVoiceProbe::envelopeOf (*voice, magnitudes);
        const int q = row.cutoff;

        EXPECT_NEAR (coefficient (envelope, 1), 1.0, 0.01) << row.sampleRate;
        EXPECT_NEAR (coefficient (envelope, q - 1), 1.0, 0.01) << row.sampleRate;
        EXPECT_NEAR (coefficient (envelope, q), 1.0, 0.01) << row.sampleRate;
        EXPECT_NEAR (coefficient (envelope, q + 4), 0.5, 0.01) << row.sampleRate;
        const double taperAt7 = 0.5 + 0.5 * std::cos (7.0 * juce::MathConstants<double>::pi / 8.0);
        EXPECT_NEAR (coefficient (envelope, q + 7), taperAt7, 0.01) << row.sampleRate;
        EXPECT_NEAR (coefficient (envelope, q + 8), 0.0, 0.01) << row.sampleRate;
        EXPECT_NEAR (coefficient (envelope, 200), 0.0, 0.01) << row.sampleRate;
    }
}

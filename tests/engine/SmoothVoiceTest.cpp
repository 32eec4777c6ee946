/*
 * Checks the fast SmoothVoice by what comes out of it and, where that says too little, by its
 * inner stages. The signal tests build a prepared voice with makeVoice, push a synthetic signal
 * through run one sample at a time and measure the result's peak, formant position, level or exact
 * equality. SmoothVoiceProbe opens the private envelope, kernel choice and transform plans, so
 * that SmoothVoiceReference and the instruction sets can be compared stage by stage. Two tests
 * call the SmoothKernels functions directly on hand-made arrays, without a voice. The tests share
 * helpers but no voices, so each can run alone.
 */
#include "engine/SmoothVoice.h"
#include "engine/SmoothVoiceReference.h"

#include "common/AudioMeasure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <thread>

/** Reads the envelope that the voice derives from a given magnitude spectrum. */
struct SmoothVoiceProbe
{
    // Overwrites the magnitudes and runs the envelope stage alone, with no audio frame behind it,
    // so a test can choose the spectrum freely. The vector needs numBins values, as it stands in
    // for what a frame would have analysed.
    static std::vector<float> envelopeOf (SmoothVoice& voice, const std::vector<float>& magnitudes)
    {
        voice.magnitude = magnitudes;
        voice.computeEnvelope();
        return voice.envelope;
    }

    // The same steps on the reference, overloaded so that a test can put one spectrum through both
    // voices and compare the results bin by bin.
    static std::vector<float> envelopeOf (SmoothVoiceReference& voice, const std::vector<float>& magnitudes)
    {
        voice.magnitude = magnitudes;
        voice.computeEnvelope();
        return voice.envelope;
    }

    // The voice keeps a pointer, not a copy, so the kernel set must outlive it. The tests call
    // this after makeVoice, on a voice that is already prepared.
    static void useKernels (SmoothVoice& voice, const SmoothKernels& kernels) { voice.kernels = &kernels; }

    static std::string plans (const SmoothVoice& voice) { return voice.transforms.describePlans(); }
};

namespace
{
constexpr double rate = 48000.0;

// Prepares first and sets the targets afterwards, so both are in place before the first sample
// goes in. The voice lives on the heap and the caller owns it.
std::unique_ptr<SmoothVoice> makeVoice (double pitch, double formant, double sampleRate = rate)
{
    auto voice = std::make_unique<SmoothVoice>();
    voice->prepare (sampleRate);
    voice->pitchTarget = pitch;
    voice->formantTarget = formant;
    return voice;
}

// Feeds the voice sample by sample and keeps its state afterwards: a second call continues from
// the first one's history unless the caller resets. The output is as long as the input, so it
// starts with the latency and the last 2048 input samples never come out.
std::vector<float> run (SmoothVoice& voice, const std::vector<float>& input)
{
    std::vector<float> out (input.size());
    for (size_t k = 0; k < input.size(); ++k)
        out[k] = voice.processSample (input[k]);
    return out;
}

// Takes the last samples, to measure past the latency and the onset. The length must not exceed
// the signal's, or the start iterator would lie before the beginning.
std::vector<float> tail (const std::vector<float>& signal, size_t length)
{
    return { signal.end() - (std::ptrdiff_t) length, signal.end() };
}

// A glottal-like source: a 150 Hz pulse train through a two-pole resonator.
std::vector<float> resonantPulses (double resonanceHz, int numSamples)
{
    // The poles sit at radius 0.97 and at the angle of the resonance, which gives a1 = 2 r
    // cos(angle) and a2 = -r * r. A radius below 1 keeps the recursion stable; moving it towards 1
    // would narrow the resonance and lengthen its ringing.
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
    // At 48 kHz the harmonic's phase step is 2 pi * harmonic / 320, so a signal of whole
    // 320-sample periods keeps the harmonics from leaking into each other. The 24000 samples the
    // formant test passes are exactly 75 periods. The level is not divided by the length, which is
    // harmless because formantCentroid takes a ratio.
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
    // Needs some energy at the harmonics, since the total is the divisor. As the harmonics stay at
    // multiples of 150 Hz while the formant moves, a change here reflects their levels and not the
    // pitch.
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

// Measures the last 24000 of 40000 samples, so neither the latency nor the onset enters. For 250
// Hz at ratio 4 the search runs from 175 to 1300 Hz and the peak must lie within 3 cents of 1000
// Hz.
TEST (SmoothVoice, PitchRatioMovesASinesPeak)
{
    struct Row
    {
        double ratio, inputHz;
    };

    for (const auto& row : { Row { 2.0, 440.0 }, Row { 0.5, 440.0 }, Row { 1.5, 300.0 }, Row { 4.0, 250.0 } })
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
    // The output must stay 40 dB below the input: a partial that has no bin to go to has to vanish
    // and not fold back or pile up at the top.
    EXPECT_LT (audio::rms (tail (out, 12000)), 0.01 * audio::rms (input));
}

// The pitch ratio is 1 throughout, but the formant ratio alone must take the voice out of bypass.
// At 1.5 the centroid has to rise by more than a factor of 1.25, at 0.7 it has to fall below 0.85;
// half the ratio is asked because the centroid also weighs harmonics away from the resonance.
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

// The comparison is exact: with all-zero input, logarithms, phases and resynthesis must not leave
// even rounding noise behind.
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
    // Writes the target just before the given sample is processed and returns the whole output.
    // Two runs are therefore equal to the last bit only if the same frame took the change over.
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

    // 4096 and 4351 are the first and last samples that lead to the frame on 4351, so they must
    // match 4140. One step outside on either side reaches another frame: 4095 is still in time for
    // the frame on 4095, and 4352 waits for 4607.
    const auto midHop = changedBefore (4140);
    EXPECT_EQ (midHop, changedBefore (4351));
    EXPECT_EQ (midHop, changedBefore (4096));
    EXPECT_NE (midHop, changedBefore (4352));
    EXPECT_NE (midHop, changedBefore (4095));
}

// The first run leaves the signal history, the carried phases and the hop position in use; any of
// them surviving the reset would change the second run. The targets are not written again, so
// reset has to leave them as they are.
TEST (SmoothVoice, ResetReplaysIdentically)
{
    auto voice = makeVoice (0.8, 1.3);
    const auto input = audio::harmonicTone (170.0, rate, 9000);
    const auto first = run (*voice, input);
    voice->reset();
    EXPECT_EQ (run (*voice, input), first);
}

// In bypass a bad sample harms just the frames that contain it. The sample at 3000 sits in frames
// up to 2047 samples later, and each of those writes up to 2048 samples on, so the output must be
// finite again from 7096. When shifting, the phase carried from frame to frame keeps the value
// alive: the last output, 13000 samples later, is still expected to be non-finite, until reset.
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
        // A cosine of the given amplitude correlates with itself to n * amplitude / 2, so after
        // this division the result is the lifter's weight itself: 1 for kept, 0 for removed.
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

namespace
{
// The call fills the count as well as returning the list, so it has to come before the range is
// built. The vector copies pointers; the kernel sets are not owned here.
std::vector<const SmoothKernels*> everyKernelSet()
{
    int count = 0;
    const auto* list = SmoothKernels::supported (count);
    return { list, list + count };
}

// Two seconds of a sung vowel: 30 harmonics of a 165 Hz fundamental with a 5 Hz vibrato of about
// a third of a semitone, shaped by two formants (700 and 1200 Hz).
std::vector<float> sungVowel()
{
    const int numSamples = (int) (2.0 * rate);
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    std::vector<float> out ((size_t) numSamples);
    double phase = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const double f0 = 165.0 * (1.0 + 0.02 * std::sin (twoPi * 5.0 * i / rate));
        // Sums the phase step by step because the frequency varies; multiplying the current
        // frequency by the time would make the vibrato swing ever wider. Taking the harmonics as
        // multiples of this one phase keeps them locked together.
        phase += twoPi * f0 / rate;
        double v = 0.0;
        for (int h = 1; h <= 30; ++h)
        {
            const double f = h * f0;
            // The constant 0.02 keeps harmonics far from both formants audible, so the upper bins
            // hold signal to compare and not just rounding noise.
            const double shape = 1.0 / (1.0 + std::pow ((f - 700.0) / 150.0, 2.0))
                                 + 0.5 / (1.0 + std::pow ((f - 1200.0) / 200.0, 2.0)) + 0.02;
            v += shape * std::sin (h * phase) / h;
        }
        out[(size_t) i] = (float) (0.3 * v);
    }
    return out;
}

// Energy of the difference against the energy of the reference, in decibels.
double errorDb (const std::vector<float>& fast, const std::vector<float>& reference)
{
    // The fast signal must be at least as long as the reference, and the reference must not be all
    // zero, because its energy is the divisor. Equal signals give minus infinity, which passes any
    // upper limit.
    double error = 0.0, energy = 0.0;
    for (size_t k = 0; k < reference.size(); ++k)
    {
        const double d = (double) fast[k] - (double) reference[k];
        error += d * d;
        energy += (double) reference[k] * (double) reference[k];
    }
    return 10.0 * std::log10 (error / energy);
}
} // namespace

// The reference is run once per row, as it does not depend on the kernels, and each instruction
// set is then held to it. The limit of -50 dB allows an error energy of one hundred-thousandth of
// the reference's. The figure is printed on success too, so that a slow loss of accuracy can be
// seen before the limit is reached.
TEST (SmoothVoice, AgreesWithTheLiteralArithmeticOnEveryInstructionSet)
{
    struct Row
    {
        const char* what;
        double pitch, formant;
    };

    const auto input = sungVowel();
    const Row rows[] = { { "+7 st", std::pow (2.0, 7.0 / 12.0), 1.0 },
                         { "-5 st, formant +3 st", std::pow (2.0, -5.0 / 12.0), std::pow (2.0, 3.0 / 12.0) },
                         { "octaver voice A", 0.5, 1.0 },
                         { "octaver voice B", 2.0, 1.0 },
                         { "bypass", 1.0, 1.0 } };

    for (const auto& row : rows)
    {
        SmoothVoiceReference reference;
        reference.prepare (rate);
        reference.pitchTarget = row.pitch;
        reference.formantTarget = row.formant;
        std::vector<float> expected (input.size());
        for (size_t k = 0; k < input.size(); ++k)
            expected[k] = reference.processSample (input[k]);

        for (const auto* kernels : everyKernelSet())
        {
            auto voice = makeVoice (row.pitch, row.formant);
            SmoothVoiceProbe::useKernels (*voice, *kernels);
            const double db = errorDb (run (*voice, input), expected);
            std::cout << "[ figure   ] " << row.what << " on " << kernels->name << ": " << db << " dB\n";
            EXPECT_LT (db, -50.0) << row.what << " on " << kernels->name;
        }
    }
}

TEST (SmoothVoice, RealCepstrumTransformsGiveTheComplexOnesEnvelope)
{
    // A harmonic spectrum with a formant, white noise's and a flat one, at the lowest and highest cutoffs.
    const auto noise = audio::whiteNoise (SmoothVoice::numBins, 1.0f, 3);
    std::vector<std::vector<float>> spectra (3, std::vector<float> (SmoothVoice::numBins));
    for (int k = 0; k < SmoothVoice::numBins; ++k)
    {
        const double harmonic = std::abs (std::sin (juce::MathConstants<double>::pi * k / 7.0));
        // The spectrum falls to practically nothing at each multiple of 7 bins and peaks halfway
        // between, with the largest peaks around bin 30. The deep gaps drive the logarithm down to
        // its floor, where errors would show most.
        spectra[0][(size_t) k] = (float) (std::pow (harmonic, 8.0) * 40.0 / (1.0 + std::pow ((k - 30) / 8.0, 2.0)));
        spectra[1][(size_t) k] = std::abs (noise[(size_t) k]);
        spectra[2][(size_t) k] = 0.25f;
    }

    for (const double sampleRate : { 8000.0, 48000.0, 192000.0 })
    {
        SmoothVoiceReference reference;
        reference.prepare (sampleRate);

        for (const auto* kernels : everyKernelSet())
        {
            // One voice takes all three spectra in turn, so anything left over from the previous
            // envelope would show up as well.
            auto voice = makeVoice (1.0, 1.0, sampleRate);
            SmoothVoiceProbe::useKernels (*voice, *kernels);

            for (const auto& spectrum : spectra)
            {
                const auto fast = SmoothVoiceProbe::envelopeOf (*voice, spectrum);
                const auto expected = SmoothVoiceProbe::envelopeOf (reference, spectrum);
                double worst = 0.0;
                for (size_t k = 0; k < fast.size(); ++k)
                    worst = std::max (worst, std::abs (std::log ((double) fast[k] / (double) expected[k])));
                // The worst difference is taken between logarithms, so the limit is relative:
                // about 0.001 percent in any bin, however small the envelope is there.
                EXPECT_LT (worst, 1.0e-5)
                    << kernels->name << " " << sampleRate << " spectrum " << (&spectrum - spectra.data());
            }
        }
    }
}

TEST (SmoothVoice, KernelsKeepTheStandardFunctionsSpecialValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float parts[] = {
        0.0f, -0.0f, 1.0e-30f, -1.0e-30f, 0.7f, -0.7f, 1.3f, -1.3f, 3.0e4f, -3.0e4f, inf, -inf, nan
    };
    // Pairs each value with each other one and itself: 13 * 13 = 169 bins. That is one more than a
    // multiple of 4 and of 8, so a kernel working on such groups also has to handle a remainder.
    std::vector<float> bins;
    for (const float re : parts)
        for (const float im : parts)
            bins.insert (bins.end(), { re, im });
    const int n = (int) bins.size() / 2;

    // The values straddle the limits of float: e^88.5 is about 2.7e38 and still fits, while e^89
    // is about 4.5e38 and must become infinity. At the lower end e^-100 is below the normal range
    // and e^-200 is 0.
    const float exponents[] = { -200.0f, -100.0f, -87.0f, -1.5f, -0.0f, 0.25f, 20.0f,
                                88.5f,   89.0f,   200.0f, inf,   -inf,  nan };
    const float phases[] = { 0.0f, -0.0f, 1.0f, -3.1415927f, 3.1415927f, 100.0f, -777.7f, 3999.0f, -3999.0f, inf, nan };

    for (const auto* kernels : everyKernelSet())
    {
        std::vector<float> magnitude ((size_t) n), phase ((size_t) n), previous ((size_t) n, 0.0f),
            trueBin ((size_t) n);
        kernels->analyse (bins.data(), magnitude.data(), phase.data(), previous.data(), trueBin.data(), n);

        for (int k = 0; k < n; ++k)
        {
            const float re = bins[(size_t) (2 * k)], im = bins[(size_t) (2 * k + 1)];
            const auto where = [&] {
                return std::string (kernels->name) + " " + std::to_string (re) + " " + std::to_string (im);
            };
            // Squares in float on purpose: a part of 1e-30 squares to 0, so the expected magnitude
            // is 0 although the phase is still a proper angle. A kernel that scaled first would
            // give a different answer.
            const float m = std::sqrt (re * re + im * im);

            if (std::isfinite (re) && std::isfinite (im))
            {
                EXPECT_NEAR (phase[(size_t) k], std::atan2 (im, re), 1.0e-6f) << where();
                // The sign is checked apart because a near comparison cannot tell -0 from 0. It
                // matters on the negative real axis as well, where an imaginary part of -0 gives
                // -pi and one of +0 gives +pi.
                EXPECT_EQ (std::signbit (phase[(size_t) k]), std::signbit (std::atan2 (im, re))) << where();
                EXPECT_FLOAT_EQ (magnitude[(size_t) k], m) << where();
                // The kernel stores the new phase as the previous one for the next frame to
                // measure against; the array went in as zeros.
                EXPECT_EQ (previous[(size_t) k], phase[(size_t) k]) << where();
                EXPECT_TRUE (std::isfinite (trueBin[(size_t) k])) << where();
            }
            else
            {
                // The voice relies on a non-finite bin reaching the phase, as it does in the literal arithmetic.
                EXPECT_FALSE (std::isfinite (phase[(size_t) k])) << where();
                // No comparison with std::atan2 here: it returns finite angles for infinite parts,
                // such as 0 for a real part of infinity and an imaginary part of 0. Either
                // infinity or NaN will do.
                EXPECT_FALSE (std::isfinite (magnitude[(size_t) k])) << where();
                EXPECT_FALSE (std::isfinite (trueBin[(size_t) k])) << where();
            }
        }

        std::vector<float> complex;
        for (const float x : exponents)
            complex.insert (complex.end(), { x, 5.0f });
        // The imaginary parts were set to 5 so that a kernel that let them into the result would
        // fail; just the real parts count.
        std::vector<float> e (std::size (exponents));
        kernels->expReal (complex.data(), e.data(), (int) e.size());

        for (size_t i = 0; i < e.size(); ++i)
        {
            const float expected = std::exp (exponents[i]);
            const auto where = [&] { return std::string (kernels->name) + " exp " + std::to_string (exponents[i]); };

            if (std::isnan (expected))
            {
                EXPECT_TRUE (std::isnan (e[i])) << where();
            }
            else if (std::isinf (expected))
            {
                EXPECT_EQ (e[i], expected) << where();
            }
            else if (expected < 1.0e-37f) // below the normal range: flushed or not
            {
                // The limit of 1e-37 lies somewhat above the smallest normal float, about
                // 1.18e-38, so e^-87, about 1.6e-38, is also judged here and may come out as 0.
                EXPECT_TRUE (e[i] >= 0.0f && e[i] < 1.0e-37f) << where();
            }
            else
            {
                EXPECT_NEAR (e[i] / expected, 1.0f, 1.0e-6f) << where();
            }
        }

        const float magnitudes[] = { 0.0f, 1.0e-9f, 0.5f, 1.0f, 7.0e3f, 3.0e38f, inf, nan };
        std::vector<float> logs (2 * std::size (magnitudes));
        kernels->logMagnitude (magnitudes, logs.data(), (int) std::size (magnitudes));

        for (size_t i = 0; i < std::size (magnitudes); ++i)
        {
            // The added 0.000001 keeps the logarithm of silence finite, at about -13.8. The
            // results are written as complex pairs, hence the zero imaginary part. The tolerance
            // is absolute for logarithms near 0 and relative for larger ones, about 2.8e-5 at the
            // floor.
            const float expected = std::log (magnitudes[i] + 0.000001f);
            EXPECT_EQ (logs[2 * i + 1], 0.0f) << kernels->name;
            if (std::isfinite (expected))
                EXPECT_NEAR (logs[2 * i], expected, 2.0e-6f * std::max (1.0f, std::abs (expected)))
                    << kernels->name << " log " << magnitudes[i];
            else
                EXPECT_EQ (std::isnan (logs[2 * i]), std::isnan (expected))
                    << kernels->name << " log " << magnitudes[i];
        }

        const int np = (int) std::size (phases);
        // The magnitudes are all 2, so a kernel that ignored them would be caught. The phases go
        // up to thousands of radians because synthesis phases are not wrapped before they reach
        // this step.
        std::vector<float> ones ((size_t) np, 2.0f), polar ((size_t) (2 * np));
        kernels->polarToComplex (ones.data(), phases, polar.data(), np);

        for (int k = 0; k < np; ++k)
        {
            if (std::isfinite (phases[k]))
            {
                EXPECT_NEAR (polar[(size_t) (2 * k)], 2.0f * std::cos (phases[k]), 2.0e-6f)
                    << kernels->name << " " << phases[k];
                EXPECT_NEAR (polar[(size_t) (2 * k + 1)], 2.0f * std::sin (phases[k]), 2.0e-6f)
                    << kernels->name << " " << phases[k];
            }
            else
            {
                EXPECT_TRUE (std::isnan (polar[(size_t) (2 * k)]) && std::isnan (polar[(size_t) (2 * k + 1)]))
                    << kernels->name;
            }
        }
    }
}

// An assigned bin takes its new phase, any other advances by its own centre frequency over one
// hop: k * 2 pi * 256 / 2048, or pi / 4 per bin number. The unwrapped value goes to the synthesis
// array and the wrapped one to the accumulator.
TEST (SmoothVoice, AdvancesUnassignedBinsByTheirOwnHopOnEveryInstructionSet)
{
    constexpr int n = SmoothVoice::numBins;
    std::vector<float> newPhase ((size_t) n), start ((size_t) n);
    std::vector<uint8_t> assigned ((size_t) n);
    for (int k = 0; k < n; ++k)
    {
        newPhase[(size_t) k] = 0.37f * (float) k - 150.0f;
        start[(size_t) k] = std::sin ((float) k) * 3.0f;
        // Marks every third bin and the last one, so assigned and unassigned bins mix within any
        // group of neighbours and the odd bin at the end takes the assigned path.
        assigned[(size_t) k] = (uint8_t) (k % 3 == 0 || k == n - 1);
    }

    for (const auto* kernels : everyKernelSet())
    {
        // A fresh copy per instruction set, because the kernel overwrites the accumulator with the
        // wrapped phases.
        auto accumulator = start;
        std::vector<float> synthesis ((size_t) n);
        kernels->advancePhases (newPhase.data(), assigned.data(), accumulator.data(), synthesis.data(), n);

        for (int k = 0; k < n; ++k)
        {
            // Compared exactly below, so the kernel has to round as this line does. The factors
            // 256 and 1 / 2048 are powers of two and lose nothing; rounding happens in the product
            // with 2 pi and in the sum.
            const float own = ((float) k * 6.2831855f * 256.0f) * 0.00048828125f + start[(size_t) k];
            const float q = assigned[(size_t) k] != 0 ? newPhase[(size_t) k] : own;
            // Takes off whole turns: for q = 7 the floor gives 1 and 0.717 remains. At bin 1023
            // the phase is near 800 radians, where neighbouring floats are about 6e-5 apart, which
            // is why the check allows 1e-4.
            const float wrapped = q - std::floor ((q + 3.1415927f) / 6.2831855f) * 6.2831855f;
            ASSERT_EQ (synthesis[(size_t) k], q) << kernels->name << " " << k;
            ASSERT_NEAR (accumulator[(size_t) k], wrapped, 1.0e-4f) << kernels->name << " " << k;
            ASSERT_TRUE (accumulator[(size_t) k] >= -3.1415927f && accumulator[(size_t) k] <= 3.1415927f) << k;
        }
    }
}

TEST (SmoothVoice, TransformsRunOnFftwSimdCodelets)
{
    auto voice = makeVoice (1.5, 1.0);
    const auto plans = SmoothVoiceProbe::plans (*voice);

    // Four real plans (two of each direction); x86-64 always has SSE2 codelets to offer.
    size_t count = 0;
    // After the first hit it looks for the text at the start of a line, so that nested steps
    // inside a plan, which are indented, are not counted as plans.
    for (size_t at = plans.find ("rdft2"); at != std::string::npos; at = plans.find ("\n(rdft2", at + 1))
        ++count;
    EXPECT_EQ (count, 4u) << plans;
    EXPECT_TRUE (plans.find ("_sse2\"") != std::string::npos || plans.find ("_avx\"") != std::string::npos) << plans;
    EXPECT_EQ (plans.find ("dft-generic"), std::string::npos) << plans;
}

// FFTW's planner is not thread-safe by itself, so creating and destroying plans has to be
// serialised by the voice. The expected output is made before any thread starts.
TEST (SmoothVoice, VoicesPreparedOnSeveralThreadsAtOnceMatchOnePreparedAlone)
{
    const auto input = audio::harmonicTone (190.0, rate, 12000);
    const auto expected = run (*makeVoice (1.3, 0.9), input);

    constexpr int numThreads = 4, voicesPerThread = 6;
    std::vector<std::unique_ptr<SmoothVoice>> voices (numThreads * voicesPerThread);
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t] {
            // All threads wait here until the last one has arrived, so that their prepares really
            // overlap. Each writes its own six slots of the vector, which therefore needs no lock.
            ++ready;
            while (ready.load() < numThreads)
                std::this_thread::yield();
            for (int v = 0; v < voicesPerThread; ++v)
            {
                auto& voice = voices[(size_t) (t * voicesPerThread + v)];
                // Odd voices are first prepared at 44.1 kHz, so the second prepare must replace
                // what depends on the rate, such as the lifter. It must also keep the targets,
                // which makeVoice has already set.
                voice = makeVoice (1.3, 0.9, v % 2 == 0 ? rate : 44100.0);
                voice->prepare (rate); // a second prepare keeps the plans
                // This resets the pointer and so destroys the voice; it does not call the voice's
                // own reset. The four empty slots are skipped in the comparison, which leaves 20
                // voices.
                if (v == 0)
                    voice.reset(); // destroying plans while others plan
            }
        });

    for (auto& thread : threads)
        thread.join();

    for (auto& voice : voices)
    {
        if (voice != nullptr)
        {
            EXPECT_EQ (run (*voice, input), expected);
        }
    }
}

TEST (SmoothVoice, ExtremeRatiosRatesAndLevelsStayFinite)
{
    auto input = audio::whiteNoise (12000, 1.0f, 5);
    // A square wave of 80 samples per period, 1000 times full scale, starts and stops abruptly
    // inside the noise, so frames also see the jump in level both ways.
    for (size_t j = 4000; j < 8000; ++j)
        input[j] = (j / 40) % 2 == 0 ? 1000.0f : -1000.0f;

    for (const double sampleRate : { 8000.0, 22050.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& [pitch, formant] : { std::pair { 0.25, 0.5 }, std::pair { 4.0, 2.0 }, std::pair { 4.0, 0.5 } })
        {
            auto voice = makeVoice (pitch, formant, sampleRate);
            const auto out = run (*voice, input);
            for (size_t k = 0; k < out.size(); ++k)
                ASSERT_TRUE (std::isfinite (out[k])) << sampleRate << " " << pitch << " " << formant << " " << k;
        }
}

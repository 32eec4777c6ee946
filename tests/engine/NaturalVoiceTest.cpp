/*
 * Drives the NaturalVoice pitch and formant shifter with synthetic signals and checks it from its
 * rate-dependent constants up to bit-exact renders. A typical test takes a voice that has been
 * through prepare, sets its params, feeds it a whole signal in chunks or sample by sample, and
 * then reads the output or the voice's public tracker state. Later tests reach the same code
 * through VarnEngine or call the difference kernels and the scale search directly. Each test
 * builds its own voices, so none depends on another having run. Expected sample counts follow from
 * the decimation, lag range and mark spacing that prepare derives, so a change to those constants
 * moves numbers in several tests.
 */
#include "engine/NaturalVoice.h"
#include "engine/EngineFixture.h"

#include "common/AllocationCounter.h"
#include "common/AudioMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <memory>

namespace
{
std::unique_ptr<NaturalVoice> preparedVoice (double rate)
{
    auto voice = std::make_unique<NaturalVoice>();
    voice->prepare (rate);
    return voice;
}

// Feeds the input in consecutive chunks, the last one cut to what remains, so 1000 samples go in
// as 512 and 488. The voice is not reset first, which lets a test call this twice and carry the
// tracker's state from one signal into the next.
std::vector<float> runVoice (NaturalVoice& voice, const std::vector<float>& input, int chunk = 512)
{
    std::vector<float> output (input.size());
    for (size_t start = 0; start < input.size(); start += (size_t) chunk)
        voice.process (input.data() + start, output.data() + start,
                       (int) std::min (input.size() - start, (size_t) chunk));
    return output;
}

/** Feeds one sample at a time and calls `after` with the voice after each. */
void feedEach (NaturalVoice& voice, const std::vector<float>& input, const std::function<void (size_t)>& after)
{
    // One output sample is reused because callers look only at the voice's state. With blocks of a
    // single sample the callback sees the state after every input sample, so a change can be dated
    // exactly; on a freshly reset voice sampleCount then reads i + 1.
    float out = 0.0f;
    for (size_t i = 0; i < input.size(); ++i)
    {
        voice.process (&input[i], &out, 1);
        after (i);
    }
}

std::vector<float> tail (const std::vector<float>& signal, size_t from)
{
    return { signal.begin() + (std::ptrdiff_t) from, signal.end() };
}

double semitoneRatio (double semitones)
{
    return std::pow (2.0, semitones / 12.0);
}

// Note 69 is 440 Hz, as in MIDI, and fractions of a semitone are allowed. Note 60 is 261.63 Hz,
// which at 48 kHz gives a period of 183.47 samples.
double periodOfNote (double note, double rate)
{
    return rate / (440.0 * semitoneRatio (note - 69.0));
}

/** Magnitude of a biquad's response at frequency hz. */
double magnitude (const BiquadCoefficients& c, double rate, double hz)
{
    // This z stands for one sample of delay, z to the power -1 in the usual notation, hence the
    // minus sign in the angle. The coefficients are taken as normalised to a0 = 1, which is why
    // the denominator starts at 1.0.
    const auto z = std::polar (1.0, -2.0 * 3.14159265358979323846 * hz / rate);
    return std::abs ((c.b0 + c.b1 * z + c.b2 * z * z) / (1.0 + c.a1 * z + c.a2 * z * z));
}

/** Amplitude-weighted mean frequency of a signal's spectrum up to maxHz. */
double spectralCentroid (const std::vector<float>& signal, double rate, double maxHz)
{
    constexpr int order = 14;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    // JUCE's frequency-only transform works in place and needs twice the transform size. A signal
    // shorter than 16384 samples is padded with the zeros already here, a longer one is cut, and
    // the Hann window keeps the harmonics from leaking over the spectrum and dragging the mean.
    std::vector<float> data (2 * size, 0.0f);
    for (int i = 0; i < size && i < (int) signal.size(); ++i)
        data[(size_t) i] =
            signal[(size_t) i] * (float) (0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * i / size));
    fft.performFrequencyOnlyForwardTransform (data.data());

    double weighted = 0.0, total = 0.0;
    // Starts at bin 1 so that DC does not count, and stops below both Nyquist and maxHz. At 48 kHz
    // the bins lie 2.93 Hz apart. A silent signal would leave total at 0 and the result NaN, so
    // callers must pass something audible.
    for (int k = 1; k < size / 2 && k * rate / size < maxHz; ++k)
    {
        weighted += data[(size_t) k] * k * rate / size;
        total += data[(size_t) k];
    }
    return weighted / total;
}
} // namespace

//==============================================================================
TEST (NaturalVoicePrepare, DerivesTheConstantsFromTheRate)
{
    // The period limits in the rows are rate / 85 and rate / 900, and the unvoiced spacing is 5 ms
    // rounded to whole samples: 220.5 becomes 221 at 44.1 kHz. The latency equals two longest
    // periods rounded up plus 4, at 48 kHz 1129.41 to 1130 to 1134.
    struct Row
    {
        double rate, maxPeriod, minPeriod, unvoicedSpacing;
        int latency, ringSize, decimation;
        double decimatedRate, lowPassHz;
        int minLag, maxLag, trackerHop;
    };

    // Decimation is rate / 12000 rounded, so 44100 / 12000 = 3.675 gives 4 and a decimated rate of
    // 11025 Hz. The corner is 0.38 of that rate. The lags cover the same period limits in
    // decimated samples, the lower one rounded down and the upper one rounded up plus 2: 11025 /
    // 900 = 12.25 gives 12, and 11025 / 85 = 129.7 gives 132. The tracker's hop is 2.5 ms, 27.56
    // rounded to 28.
    for (const auto& row : { Row { 44100.0, 518.8235, 49.0, 221.0, 1042, 16384, 4, 11025.0, 4189.5, 12, 132, 28 },
                             Row { 48000.0, 564.7059, 53.3333, 240.0, 1134, 16384, 4, 12000.0, 4560.0, 13, 144, 30 },
                             Row { 96000.0, 1129.4118, 106.6667, 480.0, 2263, 32768, 8, 12000.0, 4560.0, 13, 144, 30 },
                             // Below 18 kHz nothing is decimated; 18 kHz rounds 1.5 up to 2.
                             Row { 16000.0, 188.2353, 17.7778, 80.0, 381, 16384, 1, 16000.0, 6080.0, 17, 191, 40 },
                             Row { 18000.0, 211.7647, 20.0, 90.0, 428, 16384, 2, 9000.0, 3420.0, 10, 108, 23 } })
    {
        const auto v = preparedVoice (row.rate);
        EXPECT_NEAR (v->maxPeriod, row.maxPeriod, 1.0e-4) << row.rate;
        EXPECT_NEAR (v->minPeriod, row.minPeriod, 1.0e-4) << row.rate;
        EXPECT_EQ (v->unvoicedSpacing, row.unvoicedSpacing) << row.rate;
        EXPECT_EQ (v->latencySamples, row.latency) << row.rate;
        EXPECT_EQ (v->ringSize, row.ringSize) << row.rate;
        // The mask works as a ring index only because each ring size is a power of two; 16384 - 1
        // sets the low 14 bits.
        EXPECT_EQ (v->ringMask, row.ringSize - 1) << row.rate;
        EXPECT_EQ (v->decimation, row.decimation) << row.rate;
        EXPECT_DOUBLE_EQ (v->decimatedRate, row.decimatedRate) << row.rate;
        EXPECT_EQ (v->minLag, row.minLag) << row.rate;
        EXPECT_EQ (v->maxLag, row.maxLag) << row.rate;
        EXPECT_EQ (v->lagWindow, row.maxLag) << row.rate;
        EXPECT_EQ (v->trackerHop, row.trackerHop) << row.rate;
        EXPECT_EQ (v->frame.size(), (size_t) (2 * row.maxLag + 4)) << row.rate;
        EXPECT_EQ (v->difference.size(), (size_t) (row.maxLag + 2)) << row.rate;
        EXPECT_EQ (v->decimatedRing.size(), 4096u) << row.rate;

        // The anti-alias corner shows as the -3 dB point of the two low-pass stages.
        const double atCorner = magnitude (v->lowPass1.coefficients, row.rate, row.lowPassHz)
                                * magnitude (v->lowPass2.coefficients, row.rate, row.lowPassHz);
        EXPECT_NEAR (atCorner, std::sqrt (0.5), 1.0e-3) << row.rate;
    }
}

TEST (NaturalVoicePrepare, BiquadPairsFormFourthOrderButterworthResponses)
{
    constexpr double rate = 48000.0, corner = 1000.0;
    BiquadCoefficients low1, low2, high1, high2;
    // 0.5412 and 1.3066 are the Q values of the two pole pairs of a fourth-order Butterworth
    // filter. A second-order section's gain at its corner equals its Q, so the pair gives 0.5412 x
    // 1.3066 = 0.7071, the -3 dB checked below. Neither stage is flat alone, so the two must be
    // used together.
    designLowPass (low1, rate, corner, 0.5412);
    designLowPass (low2, rate, corner, 1.3066);
    designHighPass (high1, rate, corner, 0.5412);
    designHighPass (high2, rate, corner, 1.3066);

    const auto low = [&] (double hz) { return magnitude (low1, rate, hz) * magnitude (low2, rate, hz); };
    const auto high = [&] (double hz) { return magnitude (high1, rate, hz) * magnitude (high2, rate, hz); };

    // Maximally flat: no peak in the pass band, -3 dB at the corner, 24 dB per octave beyond.
    EXPECT_NEAR (low (100.0), 1.0, 1.0e-4);
    EXPECT_NEAR (high (10000.0), 1.0, 2.0e-3);
    EXPECT_NEAR (low (corner), std::sqrt (0.5), 1.0e-3);
    EXPECT_NEAR (high (corner), std::sqrt (0.5), 1.0e-3);
    EXPECT_LT (low (700.0), 1.0);
    // 250 Hz is two octaves below the corner, so 2 x 24 dB are expected. The low-pass is checked
    // two octaves above, with a bound on one side only, so a response that falls faster than the
    // ideal slope passes as well.
    EXPECT_NEAR (20.0 * std::log10 (high (250.0)), -48.0, 1.0);
    EXPECT_LT (20.0 * std::log10 (low (4000.0)), -46.0);

    // A stage in transposed direct form II: DC through the low-pass settles at 1, through the high-pass at 0.
    BiquadStage lowStage { low1 }, highStage { high1 };
    // 4800 samples are 100 ms, or 100 periods of the corner frequency, long enough for the
    // start-up transient to die away below the 1e-9 tolerance. Only the last output of each stage
    // is kept.
    double lowOut = 0.0, highOut = 0.0;
    for (int i = 0; i < 4800; ++i)
    {
        lowOut = lowStage.process (1.0);
        highOut = highStage.process (1.0);
    }
    EXPECT_NEAR (lowOut, 1.0, 1.0e-9);
    EXPECT_NEAR (highOut, 0.0, 1.0e-9);
}

TEST (NaturalVoicePrepare, ResetClearsTheRunningStateSoAReplayIsIdentical)
{
    const auto tone = audio::harmonicTone (180.0, 48000.0, 20000);
    auto fresh = preparedVoice (48000.0);
    fresh->params.semitones = 4.0;
    const auto expected = runVoice (*fresh, tone);
    // Both asserts are preconditions of the replay. An estimate still waiting for confirmation
    // survives a reset, so the second run could turn voiced one tracker run earlier and differ
    // from the first.
    ASSERT_TRUE (fresh->voiced);
    ASSERT_EQ (fresh->pendingLog, 0.0);

    // A voice that ended voiced holds nothing pending, so after a reset it replays exactly.
    fresh->reset();
    EXPECT_EQ (fresh->sampleCount, 0);
    EXPECT_TRUE (fresh->marks.empty());
    EXPECT_FALSE (fresh->voiced);
    EXPECT_EQ (fresh->period, fresh->maxPeriod / 2.0);
    EXPECT_EQ (fresh->pitchRatio, 1.0);
    EXPECT_EQ (fresh->previousNote, -1);
    // Comparing the vectors demands equality in every sample, with no tolerance. The shift of 4
    // semitones is not set again after the reset, so this also requires reset to leave params
    // alone.
    EXPECT_EQ (runVoice (*fresh, tone), expected);
}

//==============================================================================
TEST (NaturalVoiceTracker, FirstRunAndEarliestOnsetAfterAReset)
{
    struct Row
    {
        double rate;
        int64_t firstRun, onset; // input samples after the reset
    };

    // Runs every D x trackerHop samples; the first full one needs lagWindow + maxLag decimated samples.
    for (const auto& row : { Row { 48000.0, 1200, 1320 }, Row { 44100.0, 1120, 1232 }, Row { 96000.0, 2400, 2640 } })
    {
        const auto tone = audio::harmonicTone (220.0, row.rate, (int) row.onset + 200);
        auto voice = preparedVoice (row.rate);
        // Any shift other than zero would do. The ratio stays at 1.0 until the tracker's first
        // full run updates it, so the moment it leaves 1.0 dates that run from outside.
        voice->params.semitones = 12.0;

        int64_t ratioChangedAt = -1, voicedAt = -1;
        feedEach (*voice, tone, [&] (size_t) {
            if (ratioChangedAt < 0 && voice->pitchRatio != 1.0)
                ratioChangedAt = voice->sampleCount;
            if (voicedAt < 0 && voice->voiced)
                voicedAt = voice->sampleCount;
        });

        // Runs before the first full one return at once: the shift waits for the scale update.
        EXPECT_EQ (ratioChangedAt, row.firstRun) << row.rate;
        EXPECT_EQ (voicedAt, row.onset) << row.rate;

        // An estimate pending at a reset confirms the first successful run after it.
        voice->reset();
        // Cut to end exactly on the first full run, so each replay contains one estimate and no
        // more. The first replay leaves that estimate pending and the voice unvoiced; the second
        // starts from it and can confirm at once.
        std::vector<float> start (tone.begin(), tone.begin() + row.firstRun);
        runVoice (*voice, start);
        EXPECT_FALSE (voice->voiced);
        voice->reset();
        runVoice (*voice, start);
        EXPECT_TRUE (voice->voiced) << row.rate;
    }
}

TEST (NaturalVoiceTracker, LocksOnHarmonicTonesAcrossTheRange)
{
    struct Row
    {
        double rate, fundamental;
    };

    for (const auto& row :
         { Row { 48000.0, 90.0 }, Row { 48000.0, 150.0 }, Row { 48000.0, 220.0 }, Row { 48000.0, 440.0 },
           Row { 48000.0, 900.0 }, Row { 44100.0, 130.0 }, Row { 96000.0, 310.0 }, Row { 8000.0, 200.0 } })
    {
        const double truePeriod = row.rate / row.fundamental;
        auto voice = preparedVoice (row.rate);
        const auto tone = audio::harmonicTone (row.fundamental, row.rate, (int) (0.1 * row.rate));

        // The first 50 ms are left for the lock, then the worst error of the remaining 50 ms
        // counts. An unvoiced moment is entered as 1e9, so a single dropout fails the test. The
        // limit of 0.1 samples is about 3 cents at 900 Hz, where the period is 53.3 samples, and
        // 0.3 cents at 90 Hz.
        double worst = 0.0;
        feedEach (*voice, tone, [&] (size_t i) {
            if (i > (size_t) (0.05 * row.rate))
                worst = std::max (worst, voice->voiced ? std::abs (voice->period - truePeriod) : 1.0e9);
        });

        EXPECT_LT (worst, 0.1) << row.rate << " " << row.fundamental;
    }
}

TEST (NaturalVoiceTracker, StaysUnvoicedOnQuietInputAndNoise)
{
    struct Row
    {
        const char* what;
        std::vector<float> signal;
    };

    // A tone whose band-limited rms stays under 0.0018, and loud white noise.
    const Row rows[] = { { "quiet tone", audio::harmonicTone (200.0, 48000.0, 48000, 12, 0.002f) },
                         { "noise", audio::whiteNoise (48000, 0.8f, 11) },
                         { "silence", std::vector<float> (24000, 0.0f) } };

    // The rows reach the unvoiced result by different ways: the quiet tone is periodic but under
    // the level gate, while the noise is far above the gate and has no stable period. Voicing is
    // looked at after each sample because a short false lock would be gone again by the end of the
    // signal.
    for (const auto& row : rows)
    {
        auto voice = preparedVoice (48000.0);
        bool everVoiced = false;
        feedEach (*voice, row.signal, [&] (size_t) { everVoiced = everVoiced || voice->voiced; });
        EXPECT_FALSE (everVoiced) << row.what;
    }

    // The same quiet tone ten times louder is a voice.
    auto voice = preparedVoice (48000.0);
    runVoice (*voice, audio::harmonicTone (200.0, 48000.0, 12000, 12, 0.02f));
    EXPECT_TRUE (voice->voiced);
}

TEST (NaturalVoiceTracker, HeldPeriodResistsAnOctaveJumpOfTheGlobalSearch)
{
    // 150 Hz with a weak fundamental: the first dip of the difference function is at the 300 Hz lag.
    constexpr double rate = 48000.0;
    constexpr int length = 36000, fadeStart = 12000, fadeLength = 9600;
    const auto full = audio::harmonicTone (150.0, rate, length);
    std::vector<float> weakFundamental (length), fading (length);

    for (int i = 0; i < length; ++i)
    {
        // The partials at 300 and 600 Hz both repeat every 160 samples. Only the 150 Hz part, at
        // 0.12 of the strongest partial, still has the true period of 320 samples, so the
        // difference at lag 160 is small but not zero.
        const double t = 2.0 * 3.14159265358979323846 * 150.0 * i / rate;
        weakFundamental[(size_t) i] =
            (float) (0.3 * (0.12 * std::sin (t) + std::sin (2.0 * t) + 0.4 * std::sin (4.0 * t)));
        // Crossfade weight, clamped to 0 before sample 12000 and to 1 from 21600 on; at sample
        // 16800 both tones count half. The last 14400 samples are therefore the weak tone alone,
        // the very signal on which a tracker without history settles at 160 samples.
        const float a = std::clamp ((float) (i - fadeStart) / (float) fadeLength, 0.0f, 1.0f);
        fading[(size_t) i] = (1.0f - a) * full[(size_t) i] + a * weakFundamental[(size_t) i];
    }

    // Alone, the tracker takes the octave above (the 150 Hz part leaves a little jitter).
    auto alone = preparedVoice (rate);
    runVoice (*alone, weakFundamental);
    ASSERT_TRUE (alone->voiced);
    EXPECT_NEAR (alone->period, rate / 300.0, 1.0);

    // Locked on 150 Hz while the fundamental fades, the local candidate near the held lag keeps it.
    auto held = preparedVoice (rate);
    bool keptThroughout = true;
    // The check covers each sample from the start of the fade to the end. A tolerance of 2 samples
    // around 320 leaves no room for the octave error at 160, however briefly it appears.
    feedEach (*held, fading, [&] (size_t i) {
        if (i > (size_t) fadeStart)
            keptThroughout = keptThroughout && held->voiced && std::abs (held->period - rate / 150.0) < 2.0;
    });
    EXPECT_TRUE (keptThroughout);
}

TEST (NaturalVoiceTracker, FifthFailedRunInARowEndsTheVoice)
{
    auto voice = preparedVoice (48000.0);
    runVoice (*voice, audio::harmonicTone (200.0, 48000.0, 12000));
    ASSERT_TRUE (voice->voiced);

    struct Run
    {
        bool voiced;
        int misses;
        double period;
    };

    // Silence; one record per tracker run (every 120 samples at 48 kHz).
    std::vector<Run> runs;
    // Both counters have to be zero. The hop counter moves once per decimated sample and so keeps
    // its value for four input samples at 48 kHz; adding the decimation phase picks the single
    // input sample on which a run has just finished.
    feedEach (*voice, std::vector<float> (12000, 0.0f), [&] (size_t) {
        if (voice->hopCounter == 0 && voice->decimationPhase == 0)
            runs.push_back ({ voice->voiced, voice->missCount, voice->period });
    });

    size_t first = 0;
    // The analysis window reaches 1152 input samples back, so the first runs in the silence still
    // see enough of the tone to succeed. The count starts at the first miss, and runs[first - 1]
    // is the last success, whose period the following runs must hold.
    while (first < runs.size() && runs[first].misses == 0)
        ++first;
    ASSERT_LT (first + 4, runs.size());

    // Four failures keep the voice and its period; the fifth lets go and the period stays.
    for (size_t r = first; r < first + 4; ++r)
    {
        EXPECT_TRUE (runs[r].voiced) << r - first;
        EXPECT_EQ (runs[r].misses, (int) (r - first) + 1);
        EXPECT_EQ (runs[r].period, runs[first - 1].period);
    }
    EXPECT_FALSE (runs[first + 4].voiced);
    // Reads the voice after the whole silence, about 100 tracker runs, so the period must survive
    // the many misses after the fifth as well. Keeping it means the last known pitch is still
    // there after the voice has ended.
    EXPECT_EQ (voice->period, runs[first - 1].period);
    EXPECT_NEAR (voice->period, 240.0, 0.5);
    EXPECT_EQ (voice->recentLog1, 0.0);
    EXPECT_EQ (voice->recentLog2, 0.0);
}

TEST (NaturalVoiceTracker, ALargeJumpReachesThePeriodOneRunLate)
{
    // The first estimate far from the last two is replaced by their median; the next one is taken.
    constexpr double rate = 48000.0;
    // Settling on 200 Hz fills the history with two estimates of 240 samples. The first estimate
    // of 200 then gives the median of 200, 240 and 240, which is 240; one run later the three are
    // 200, 200 and 240 and the median is 200.
    auto voice = preparedVoice (rate);
    runVoice (*voice, audio::harmonicTone (200.0, rate, 12000));
    ASSERT_NEAR (voice->period, 240.0, 0.1);

    const auto higher = audio::harmonicTone (240.0, rate, 6000);
    std::vector<double> periods, logs;
    feedEach (*voice, higher, [&] (size_t) {
        if (voice->hopCounter == 0 && voice->decimationPhase == 0)
        {
            periods.push_back (voice->period);
            logs.push_back (voice->recentLog1);
        }
    });

    const auto newLog = std::log (200.0);
    size_t firstNew = 0;
    // recentLog1 holds the newest raw estimate as a natural logarithm, before the median acts on
    // the period. A difference of 0.01 is about 1 percent, or 2 samples, while the old and new
    // pitch lie log (240 / 200) = 0.18 apart, so the two cannot be confused.
    while (firstNew < logs.size() && std::abs (logs[firstNew] - newLog) > 0.01)
        ++firstNew;

    ASSERT_LT (firstNew + 1, logs.size());
    EXPECT_GT (std::abs (periods[firstNew] - 200.0), 10.0);
    EXPECT_NEAR (periods[firstNew + 1], 200.0, 0.5);
    EXPECT_NEAR (periods.back(), 200.0, 0.1);
}

TEST (NaturalVoiceTracker, RefinePeriodReturnsItsInputUntilEnoughIsWritten)
{
    auto voice = preparedVoice (48000.0);
    EXPECT_EQ (voice->refinePeriod (218.4), 218.4);

    // After a steady 220 Hz tone a rough estimate is pulled onto the true period.
    runVoice (*voice, audio::harmonicTone (220.0, 48000.0, 6000));
    EXPECT_NEAR (voice->refinePeriod (216.0), 48000.0 / 220.0, 0.05);
    // Too narrow a lag range: hi is capped at ceil (1.05 maxPeriod).
    EXPECT_EQ (voice->refinePeriod (592.0), 592.0);
}

//==============================================================================
TEST (NaturalVoiceSynthesis, UnvoicedInputAtNoShiftComesOutDelayedByTheLatency)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto voice = preparedVoice (rate);
        // An amplitude of 0.0015 keeps the noise under the tracker's level gate, so the voice
        // remains unvoiced for certain and the grains sit at the fixed spacing. Chunks of 333
        // samples do not line up with that spacing or the tracker's hop.
        const auto input = audio::whiteNoise ((int) (0.5 * rate), 0.0015f, 21);
        const auto output = runVoice (*voice, input, 333);
        ASSERT_FALSE (voice->voiced);

        const auto latency = (size_t) voice->latencySamples;
        for (size_t k = 0; k < latency; ++k)
            ASSERT_EQ (output[k], 0.0f) << rate << " " << k;

        // Starts at the first unvoiced mark, since the input ahead of it is not yet covered by a
        // full set of grains. At 48 kHz output sample 1134 + 240 = 1374 is the first one compared,
        // with input sample 240. The tolerance admits float rounding and nothing else, so
        // overlapping windows must sum back to the input itself.
        for (size_t n = (size_t) voice->unvoicedSpacing; n + latency < output.size(); ++n)
            ASSERT_NEAR (output[n + latency], input[n], 1.0e-6f * std::abs (input[n]) + 1.0e-9f) << rate << " " << n;
    }
}

TEST (NaturalVoiceSynthesis, ShiftsByOctavesAndAFifthLandOnTheShiftedFundamental)
{
    struct Row
    {
        double semitones, expectedHz, loHz, hiHz, levelLo, levelHi;
    };

    const auto tone = audio::harmonicTone (220.0, 48000.0, 48000);

    // The spectral envelope stays, so +12 keeps the even harmonics' share of the 1/k tone (0.49 of its
    // level) once the doubled window weights are divided out; at -12 grains two periods apart only
    // touch, and the Hann weights between them (0.61 of the level) are not raised.
    for (const auto& row :
         { Row { 12.0, 440.0, 300.0, 600.0, 0.44, 0.54 }, Row { -12.0, 110.0, 80.0, 160.0, 0.55, 0.75 },
           Row { 7.0, 220.0 * semitoneRatio (7.0), 260.0, 400.0, 0.6, 0.8 } })
    {
        auto voice = preparedVoice (48000.0);
        voice->params.semitones = row.semitones;
        const auto out = tail (runVoice (*voice, tone), 8000);
        // Each search range leaves out the original 220 Hz, so an unshifted output cannot pass by
        // its own fundamental. A fifth up is expected at 220 x 1.4983 = 329.6 Hz. Dropping the
        // first 8000 samples removes the latency and the onset of the tracker.
        const double measured = audio::peakFrequency (out, 48000.0, row.loHz, row.hiHz);
        EXPECT_LT (std::abs (audio::centsBetween (measured, row.expectedHz)), 3.0) << row.semitones;

        const double level = audio::rms (out) / audio::rms (tone);
        EXPECT_GT (level, row.levelLo) << row.semitones;
        EXPECT_LT (level, row.levelHi) << row.semitones;
    }
}

TEST (NaturalVoiceSynthesis, FormantRatioMovesTheEnvelopeButNotThePitch)
{
    constexpr double rate = 48000.0;
    const auto tone = audio::harmonicTone (200.0, rate, 30000, 30);
    const double original = spectralCentroid (tail (tone, 8000), rate, 8000.0);

    struct Row
    {
        double inverseFormantRatio;
        double centroidLo, centroidHi;
    };

    // The parameter is the inverse ratio: 0.5 moves the envelope up an octave and 2.0 moves it
    // down. The centroid bounds are wide because the mean stops at 8 kHz and the tone has only 30
    // harmonics, up to 6 kHz, so it does not move by exactly a factor of two. The peak near 200 Hz
    // must stay within 3 cents in both cases.
    for (const auto& row : { Row { 0.5, 1.3, 2.5 }, Row { 2.0, 0.4, 0.8 } })
    {
        auto voice = preparedVoice (rate);
        voice->params.inverseFormantRatio = row.inverseFormantRatio;
        const auto out = tail (runVoice (*voice, tone), 8000);
        EXPECT_LT (std::abs (audio::centsBetween (audio::peakFrequency (out, rate, 150.0, 260.0), 200.0)), 3.0)
            << row.inverseFormantRatio;
        const double moved = spectralCentroid (out, rate, 8000.0) / original;
        EXPECT_GT (moved, row.centroidLo) << row.inverseFormantRatio;
        EXPECT_LT (moved, row.centroidHi) << row.inverseFormantRatio;
    }
}

TEST (NaturalVoiceSynthesis, MarksArePurgedInOneBatchOnceMoreThan256LieHalfARingBehind)
{
    // Silence: unvoiced marks every 240 samples from 240 on. Mark 256 sits at 257 x 240 = 61680
    // and falls more than 8192 samples behind at sample 69873.
    auto voice = preparedVoice (48000.0);
    // 69873 = 61680 + 8192 + 1, so the very next sample is the one that purges. Up to here marks
    // lie at 240, 480 and so on to 69840, which makes 291 of them.
    std::vector<float> silence (69873, 0.0f);
    runVoice (*voice, silence);
    ASSERT_EQ (voice->marks.size(), 291u);
    EXPECT_EQ (voice->marks.front().position, 240.0);
    EXPECT_EQ (voice->marks[256].position, 61680.0);

    const auto cursor = voice->markCursor;
    // The cursor is an index into marks, so erasing 257 entries in front of it must lower it by
    // 257 to keep it on the same mark. That works only while it is past the erased block, as this
    // assert makes sure.
    ASSERT_GT (cursor, 257u);
    const auto capacity = voice->marks.capacity();
    float in = 0.0f, out = 0.0f;
    voice->process (&in, &out, 1);

    ASSERT_EQ (voice->marks.size(), 291u - 257u);
    EXPECT_EQ (voice->marks.front().position, 258.0 * 240.0);
    EXPECT_EQ (voice->markCursor, cursor - 257u);
    // Erasing from the front of the vector keeps its storage, so later marks go into memory
    // already reserved. Swapping in a new, shorter vector would pass the other checks but allocate
    // in the audio path.
    EXPECT_EQ (voice->marks.capacity(), capacity);
}

TEST (NaturalVoiceSynthesis, ProcessAllocatesNothingOnceMarksHaveTheirCapacity)
{
    if (! AllocationCounter::available())
        GTEST_SKIP() << "a sanitizer owns malloc in this build";

    // The densest marks: the shortest periods at a low rate, then unvoiced spans.
    for (const double rate : { 8000.0, 48000.0, 192000.0 })
    {
        auto voice = preparedVoice (rate);
        voice->params.semitones = 19.0;
        voice->params.inverseFormantRatio = 0.5;
        // The fundamental is 0.99 x 900 = 891 Hz, just inside the tracked range, and therefore
        // gives nearly the densest voiced marks. The signal is two seconds of tone, one of noise
        // and three of tone, so voicing has to end and start again during the count.
        auto input = audio::harmonicTone (0.99 * rate / voice->minPeriod, rate, (int) (6.0 * rate), 3);
        const auto noise = audio::whiteNoise ((int) rate, 0.5f, 31);
        std::copy (noise.begin(), noise.end(), input.begin() + (std::ptrdiff_t) (2.0 * rate));
        std::vector<float> output (input.size());

        // Created after the buffers and the input, so that only process is counted. The first
        // block is included: there is no warm-up, and prepare must have reserved all that is
        // needed.
        AllocationCounter counter;
        for (size_t start = 0; start < input.size(); start += 512)
            voice->process (input.data() + start, output.data() + start,
                            (int) std::min<size_t> (512, input.size() - start));
        EXPECT_EQ (counter.count(), 0) << rate;
    }
}

//==============================================================================
TEST (NaturalVoiceScale, NearestScaleNoteFindsTheClosestAllowedNote)
{
    struct Row
    {
        double note;
        uint16_t mask;
        int expected;
    };

    // Bit k allows pitch class k, with C as bit 0; this mask has bits 0, 2, 4, 5, 7, 9 and 11 set.
    constexpr uint16_t cMajor = 0b101010110101;
    constexpr uint16_t onlyB = 1 << 11;

    // Bits above 11 are ignored, so 0xF000 counts as an empty mask and gives -1. A tie goes to the
    // lower note: 66.0 lies 6 from both 60 and 72 and yields 60, while 66.01 yields 72. Negative
    // notes need a true modulo: -13 is a B, as it is 11 above -24.
    for (const auto& row : { Row { 64.3, 0, -1 }, Row { 64.3, 0xF000, -1 }, Row { 66.0, 1, 60 }, Row { 66.01, 1, 72 },
                             Row { 61.0, cMajor, 60 }, Row { 61.2, cMajor, 62 }, Row { 66.5, cMajor, 67 },
                             Row { 70.0, cMajor, 69 }, Row { 63.5, 0xF001, 60 }, Row { -6.5, 1, -12 },
                             Row { -13.2, onlyB, -13 }, Row { 40.0, onlyB, 35 }, Row { 57.0, 0xFFF, 57 } })
        EXPECT_EQ (nearestScaleNote (row.note, row.mask), row.expected) << row.note << " " << row.mask;
}

TEST (NaturalVoiceScale, RobotKeepsItsCUntilAnotherIsClearlyNearer)
{
    struct Row
    {
        int previous;
        double note;
        int expected;
    };

    // Between C4 and C5 a rising voice leaves 60 from 66.06 up, a falling one leaves 72 from 65.94 down.
    for (const auto& row : { Row { 60, 66.05, 60 }, Row { 60, 66.07, 72 }, Row { 72, 65.95, 72 }, Row { 72, 65.93, 60 },
                             Row { -1, 66.0, 60 }, Row { 60, 59.0, 60 }, Row { 48, 58.0, 60 } })
    {
        auto voice = preparedVoice (48000.0);
        voice->params.scaleMask = 1;
        voice->params.semitones = 3.0;
        // The tracker's results are written straight into the voice, since no audio could place
        // the note to a hundredth of a semitone. snapToScale turns the period back into a note and
        // compares it with the held one. At 66.05 the held 60 is 6.05 away and 72 only 5.95, yet
        // that lead is too small to switch; at 66.07 it is enough.
        voice->voiced = true;
        voice->period = periodOfNote (row.note, 48000.0);
        voice->previousNote = row.previous;
        voice->snapToScale();

        EXPECT_EQ (voice->previousNote, row.expected) << row.previous << " " << row.note;
        // The ratio contains the user's shift and the correction together: for the first row 3 +
        // 60 - 66.05 = -3.05 semitones. The tolerance covers the way from note to period and back
        // through logarithms.
        EXPECT_NEAR (voice->pitchRatio, semitoneRatio (3.0 + row.expected - row.note), 1.0e-9) << row.note;
    }
}

TEST (NaturalVoiceScale, TheTotalShiftIsClampedAndAnUnvoicedVoiceIgnoresTheScale)
{
    auto voice = preparedVoice (48000.0);
    voice->params.scaleMask = 1;
    voice->voiced = true;
    voice->period = periodOfNote (62.0, 48000.0); // corrected by -2 towards 60
    // The limit applies to the sum, not to the user's shift: 27 - 2 = 25 semitones is cut to 24, a
    // ratio of 4, and -23 - 2 = -25 to -24, a ratio of 0.25.
    voice->params.semitones = 27.0;
    voice->snapToScale();
    EXPECT_DOUBLE_EQ (voice->pitchRatio, 4.0);
    voice->params.semitones = -23.0;
    voice->snapToScale();
    EXPECT_DOUBLE_EQ (voice->pitchRatio, 0.25);

    // An unvoiced voice has no current pitch to correct, so the shift alone sets the ratio. The
    // held note stays at 48, which lets the voice return to the same note after a short unvoiced
    // gap.
    voice->voiced = false;
    voice->previousNote = 48;
    voice->params.semitones = 5.0;
    voice->snapToScale();
    EXPECT_DOUBLE_EQ (voice->pitchRatio, semitoneRatio (5.0));
    EXPECT_EQ (voice->previousNote, 48);

    // With no scale the note is dropped even while voiced.
    voice->voiced = true;
    voice->params.scaleMask = 0;
    voice->snapToScale();
    EXPECT_DOUBLE_EQ (voice->pitchRatio, semitoneRatio (5.0));
    EXPECT_EQ (voice->previousNote, -1);
}

//==============================================================================
TEST (NaturalEngine, RobotSingsAMonotoneOnTheNearestC)
{
    // 220 Hz (note 57) and 290 Hz (note 62.2) both snap to C4; a shift of +2 lands on D4.
    for (const double fundamental : { 220.0, 290.0 })
    {
        EngineRig rig;
        rig.settings().robot = true;
        rig.settings().engineType = EngineType::smooth; // Robot runs the natural voices whatever the engine
        rig.settings().pitchSemitones = 2.0f;
        rig.settings().lowCutHz = 20.0f;
        const auto tone = audio::harmonicTone (fundamental, 48000.0, 36000);
        const auto out = tail (rig.process (tone, tone).first, 12000);
        // C4 is note 60, and the shift of 2 semitones makes it 62, or 293.66 Hz. Correction and
        // shift must add up; with either one missing the peak would be off by far more than the 3
        // cents allowed.
        const double expected = 440.0 * semitoneRatio (62.0 - 69.0);
        EXPECT_LT (std::abs (audio::centsBetween (audio::peakFrequency (out, 48000.0, 250.0, 330.0), expected)), 3.0)
            << fundamental;
    }
}

TEST (NaturalEngine, BadInputNeverLeavesTheOutputBroken)
{
    constexpr double rate = 48000.0;
    const auto tone = audio::harmonicTone (200.0, rate, 48000);

    struct Row
    {
        const char* what;
        float value;
    };

    for (const auto& row : { Row { "NaN", std::numeric_limits<float>::quiet_NaN() },
                             Row { "infinity", std::numeric_limits<float>::infinity() }, Row { "huge", 3.0e38f },
                             Row { "large", 1.0e6f } })
    {
        for (const float lowCut : { 20.0f, 100.0f })
        {
            EngineRig rig (rate);
            rig.settings().lowCutHz = lowCut;
            rig.settings().pitchSemitones = 3.0f;
            // With no dry level the output should be the shifted signal alone, yet the burst can
            // still show: zero times NaN or infinity is NaN. That is why the loop below exempts
            // exactly 50 samples, one latency after the burst.
            rig.settings().dry = 0.0f;

            auto input = tone;
            for (size_t k = 10000; k < 10050; ++k)
                input[k] = row.value;

            const auto out = rig.process (input, input).first;

            // Only the burst itself, arriving through the dry delay, may come out non-finite.
            const auto burstOut = (size_t) (10000 + rig.engine->latencySamples);
            for (size_t k = 0; k < out.size(); ++k)
            {
                if (k < burstOut || k >= burstOut + 50)
                {
                    ASSERT_TRUE (std::isfinite (out[k]) && std::abs (out[k]) <= 4.0f) << row.what << " " << k;
                }
            }

            // Once the burst has left every ring the wet signal is back, shifted as before.
            const auto after = tail (out, 30000);
            EXPECT_GT (audio::rms (after), 0.5 * audio::rms (tone)) << row.what << " " << lowCut;
            EXPECT_LT (std::abs (audio::centsBetween (audio::peakFrequency (after, rate, 200.0, 300.0),
                                                      200.0 * semitoneRatio (3.0))),
                       5.0)
                << row.what << " " << lowCut;
        }
    }
}

//==============================================================================
namespace
{
/** About 2.6 s of voice-like input: a gliding, vibrato-laden vowel, silence, loud noise, a low
    breathy vowel, a whisper and a fade. Noise from an integer generator, so the data depend on
    nothing but std::sin. */
std::vector<float> referenceInput (double rate)
{
    std::vector<float> x ((size_t) (2.6 * rate));
    uint32_t seed = 12345u;
    // The unsigned product wraps modulo 2^32, which is well defined and the same everywhere. Read
    // as a signed number and divided by 2^31, it gives values from -1 up to just below 1.
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (double) (int32_t) seed / 2147483648.0;
    };

    // Phase is summed in cycles instead of computed from t, so the waveform stays continuous while
    // the pitch glides. In the silent and noisy spans it stands still, and taking off the whole
    // cycles keeps its precision. Halfway through the glide the pitch without vibrato is the
    // geometric mean of 150 and 260 Hz, 197.5 Hz.
    double phase = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = (double) i / rate;
        double f = 0.0, voice = 0.0, breath = 0.0;

        if (t < 1.0)
            f = 150.0 * std::pow (260.0 / 150.0, t) * (1.0 + 0.02 * std::sin (2.0 * 3.141592653589793 * 5.5 * t)),
            voice = 0.45;
        else if (t < 1.3)
            voice = 0.0;
        else if (t < 1.6)
            breath = 0.8;
        else if (t < 2.2)
            f = 98.0, voice = 0.35, breath = 0.05;
        else if (t < 2.4)
            breath = 0.01;
        else
            f = 420.0, voice = 0.3 * (2.6 - t) / 0.2;

        double v = 0.0;
        if (f > 0.0)
        {
            phase += f / rate;
            phase -= std::floor (phase);
            for (int h = 1; h <= 8 && f * h < 0.45 * rate; ++h)
                v += std::sin (2.0 * 3.141592653589793 * h * phase) / h;
        }

        // The noise generator is called for every sample, also where breath is 0. Skipping it
        // there would shift the noise of later spans, and with it every recorded hash.
        x[i] = (float) (voice * v + breath * noise());
    }

    return x;
}

/** FNV-1a over the bytes of a value. */
template <typename T>
void hashInto (uint64_t& hash, const T& value)
{
    // Hashes the stored bytes, so 0.0 and -0.0 count as different and the result depends on the
    // machine's byte order. It suits plain numbers and bool; a struct with padding would bring
    // undefined bytes into the hash.
    unsigned char bytes[sizeof (T)];
    std::memcpy (bytes, &value, sizeof (T));
    for (const auto b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
}
} // namespace

// Golden hashes of the voice's output and tracker state, recorded before its arithmetic was
// vectorised: any changed bit fails. Depends on glibc's libm (sin, cos, log, exp, pow).
TEST (NaturalVoiceReference, RendersAreBitIdenticalToTheRecordedOnes)
{
    struct Row
    {
        double rate, semitones, formantSemitones;
        uint16_t scaleMask;
        uint64_t expected;
    };

    const Row rows[] = {
        { 44100.0, 7.0, 0.0, 0, 0x9297689ecee4b0a7ull },    { 44100.0, -5.0, 3.0, 0, 0x0c0cf47c9a0731a5ull },
        { 44100.0, 2.0, 0.0, 1, 0xcde8b84004426320ull },    { 48000.0, 7.0, 0.0, 0, 0x616f908da5ccab43ull },
        { 48000.0, -5.0, 3.0, 0, 0x338c7bc546c4cfd0ull },   { 48000.0, 2.0, 0.0, 1, 0xe506088d2669dbe6ull },
        { 48000.0, -12.0, -6.0, 0, 0xac85ea1a78943720ull }, { 48000.0, 12.0, 12.0, 0, 0xf3e2739460eff48eull },
        { 96000.0, 7.0, 0.0, 0, 0xb61e1bade46da01eull },    { 96000.0, -5.0, 3.0, 0, 0xf6b23f9f63b3de37ull },
        { 96000.0, 2.0, 0.0, 1, 0x876c6311f62ced1bull },
    };

    // Odd chunk sizes too: the tracker and the grains run across chunk boundaries.
    constexpr int chunks[] = { 512, 1, 37, 480, 129, 2048 };

    // Both kernel sets are held to the same recorded hash, so the faster one may not differ from
    // the baseline even in rounding. The six chunk sizes add up to 3207 samples, an odd number, so
    // each pass through the list meets the tracker's hops at another offset.
    for (const auto& row : rows)
        for (const auto& kernels : { SquaredDifferenceKernels::fastest(), SquaredDifferenceKernels::baseline() })
        {
            const auto input = referenceInput (row.rate);
            auto voice = preparedVoice (row.rate);
            // Set after preparedVoice has returned, so that nothing done in prepare can replace
            // the choice. The formant shift is turned into the inverse ratio the voice expects: 3
            // semitones up give 2^(-0.25) = 0.841.
            voice->kernels = kernels;
            voice->params.semitones = row.semitones;
            voice->params.inverseFormantRatio = std::pow (2.0, -row.formantSemitones / 12.0);
            voice->params.scaleMask = row.scaleMask;

            std::vector<float> output (input.size());
            uint64_t hash = 14695981039346656037ull;
            bool wasVoiced = false;
            size_t start = 0;

            for (int c = 0; start < input.size(); ++c)
            {
                const auto count = std::min ((size_t) chunks[c % std::size (chunks)], input.size() - start);
                voice->process (input.data() + start, output.data() + start, (int) count);
                start += count;
                // Tracker state goes into the hash after each chunk, so a deviation shows even if
                // it never reaches the output. It also ties the hash to the chunk list: other
                // sizes sample the state at other moments and need new recorded values.
                hashInto (hash, voice->period);
                hashInto (hash, voice->pitchRatio);
                hashInto (hash, voice->voiced);
                wasVoiced = wasVoiced || voice->voiced;
            }

            for (const float y : output)
                hashInto (hash, y);

            const auto what = testing::Message() << row.rate << " Hz, " << row.semitones << " st, formant "
                                                 << row.formantSemitones << ", mask " << row.scaleMask
                                                 << (kernels.doubles == SquaredDifferenceKernels::baseline().doubles
                                                         ? ", baseline kernels"
                                                         : ", fastest kernels");
            // A broken voice could render silence with a perfectly stable hash. These two asserts
            // make sure that the recorded runs exercise the tracker and the voiced grains.
            ASSERT_TRUE (wasVoiced) << what;
            ASSERT_GT (audio::rms (output), 0.05) << what;
            EXPECT_EQ (hash, row.expected) << what << std::hex << ", hash 0x" << hash;
        }
}

TEST (NaturalVoiceReference, EveryDifferenceKernelGivesThePlainLoopsBits)
{
    // Values of every size, tiny and huge, so that each rounding step shows; every block size and
    // tail of the kernels, for both element types.
    uint32_t seed = 99u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        const double unit = (double) (int32_t) seed / 2147483648.0;
        // The top four bits of the seed choose a power of ten from -6 to 9. They are also the top
        // bits of unit: when they are 0, unit lies between 0 and 0.125 and is scaled by 1e-6.
        return unit * std::pow (10.0, (double) (seed >> 28) - 6.0);
    };

    std::vector<double> a (400), b (400);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = next(), b[i] = next();
    // A subnormal lies below the smallest normal double, about 2.2e-308, and a kernel that flushes
    // such values to zero would be exposed. The 1e200 squares to 1e400, beyond the range of
    // double, so infinities have to match too.
    b[17] = 1.0e-310; // subnormal
    a[3] = 1.0e200;

    std::vector<float> af (a.begin(), a.end()), bf (b.begin(), b.end());
    bf[5] = 1.0e-42f;

    const auto reference = SquaredDifferenceKernels::reference();
    // One slot more than the largest count, to hold a marker behind the last result. Results are
    // double for both element types, so the same two buffers serve both kernels.
    std::vector<double> expected (64), actual (65);

    for (const auto& kernels : { SquaredDifferenceKernels::baseline(), SquaredDifferenceKernels::fastest() })
    {
        for (const int length : { 1, 2, 7, 144, 300 })
        {
            for (int count = 1; count <= 64; ++count)
            {
                reference.doubles (a.data(), b.data(), length, count, expected.data());
                // A sum of squares cannot be negative, so -1 marks a slot that was not written.
                // Refilling before each call keeps results of the previous, shorter count from
                // passing as new ones.
                std::fill (actual.begin(), actual.end(), -1.0);
                kernels.doubles (a.data(), b.data(), length, count, actual.data());
                // Compares bytes instead of values, so a result that differs only in the last bit,
                // or in the sign of a zero, fails. Running every count from 1 to 64 covers full
                // vector blocks as well as each possible remainder.
                ASSERT_EQ (std::memcmp (expected.data(), actual.data(), sizeof (double) * (size_t) count), 0)
                    << "doubles, length " << length << ", count " << count;
                ASSERT_EQ (actual[(size_t) count], -1.0) << "doubles wrote past count " << count;

                reference.floats (af.data(), bf.data(), length, count, expected.data());
                std::fill (actual.begin(), actual.end(), -1.0);
                kernels.floats (af.data(), bf.data(), length, count, actual.data());
                ASSERT_EQ (std::memcmp (expected.data(), actual.data(), sizeof (double) * (size_t) count), 0)
                    << "floats, length " << length << ", count " << count;
                ASSERT_EQ (actual[(size_t) count], -1.0) << "floats wrote past count " << count;
            }
        }
    }

    // The float kernels difference in float: a difference that float cannot hold becomes infinite.
    const float big[] = { 3.0e38f, 0.0f }, small[] = { -3.0e38f, 0.0f };
    double sum = 0.0;
    // 3e38 - (-3e38) = 6e38 is past the float limit of about 3.4e38. Worked out in double it would
    // be finite and square to 3.6e77, so an infinite sum proves that the subtraction happens in
    // float.
    SquaredDifferenceKernels::fastest().floats (big, small, 1, 1, &sum);
    EXPECT_TRUE (std::isinf (sum));
}

TEST (NaturalVoiceBadInput, HardSignalsStayFiniteAndBoundedAtEveryRateAndBlockSize)
{
    // The voice alone, before any guard of the engine: a grain is a Catmull-Rom read (at most 1.25
    // times the input's peak) weighted by a window, divided by the weights where they pass 1.
    for (const double rate : { 8000.0, 11025.0, 12345.0, 16000.0, 18000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0,
                               96000.0, 176400.0, 191999.0, 192000.0 })
    {
        const int segment = (int) (0.4 * rate);
        std::vector<float> input ((size_t) segment, 0.0f);
        // Only the newly added second half takes the value 0.7; the silence before it stays. The
        // input is thus five spans of 0.4 s: silence, a constant, a square wave, noise and a tone,
        // with hard steps between some of them.
        input.resize ((size_t) (2 * segment), 0.7f);
        // The integer division counts half periods of rate / 220 samples, cut to whole samples. At
        // 48 kHz that is 218, a full period of 436 samples and a pitch of 110.1 Hz. Its jumps from
        // -1 to 1 are the hardest case for the interpolation.
        for (int i = 0; i < segment; ++i)
            input.push_back ((i / (int) (rate / 220.0)) % 2 == 0 ? 1.0f : -1.0f);
        const auto noise = audio::whiteNoise (segment, 1.0f, (uint32_t) rate);
        input.insert (input.end(), noise.begin(), noise.end());
        const auto tone = audio::harmonicTone (150.0, rate, segment, 12, 0.9f);
        input.insert (input.end(), tone.begin(), tone.end());

        struct Setting
        {
            double semitones, formantSemitones;
            uint16_t scaleMask;
        };

        // Shift and formant go to opposite sides in each row. 24 semitones is the highest shift
        // the voice allows, and the formant shifts of -12 and 12 give inverse ratios of 2 and 0.5.
        // The middle row adds the scale correction on top.
        for (const auto& setting : { Setting { 5.0, -4.0, 0 }, Setting { -12.0, 12.0, 1 }, Setting { 24.0, -12.0, 0 } })
        {
            auto voice = preparedVoice (rate);
            voice->params.semitones = setting.semitones;
            voice->params.inverseFormantRatio = std::pow (2.0, -setting.formantSemitones / 12.0);
            voice->params.scaleMask = setting.scaleMask;

            // Every block size from 1 to 512 in turn.
            std::vector<float> output (input.size());
            size_t start = 0;
            // After 512 the size returns to 1, since 512 % 512 + 1 = 1. A full pass takes 131328
            // samples, which the two seconds of input contain from 88.2 kHz up; at 48 kHz the
            // 96000 samples end with the block of size 438.
            for (int size = 1; start < input.size(); size = size % 512 + 1)
            {
                const auto count = std::min ((size_t) size, input.size() - start);
                voice->process (input.data() + start, output.data() + start, (int) count);
                start += count;
            }

            const auto what = testing::Message() << rate << " Hz, " << setting.semitones << " st";
            // Halfway between two samples the Catmull-Rom weights are -1/16, 9/16, 9/16 and -1/16.
            // Neighbours of 1 with outer samples of -1 therefore read as 1.25, the most a read can
            // exceed a peak of 1. The factor 1.001 leaves room for rounding.
            for (size_t k = 0; k < output.size(); ++k)
                ASSERT_TRUE (std::isfinite (output[k]) && std::abs (output[k]) <= 1.25f * 1.001f)
                    << what << ", sample " << k;

            // The last half span, 0.2 s, lies well inside the closing tone even after the latency.
            // Requiring some level there shows that the voice recovers from the earlier spans and
            // does not meet the bound by staying silent.
            const auto voicedTail = tail (output, output.size() - (size_t) segment / 2);
            EXPECT_GT (audio::rms (voicedTail), 0.1) << what;
        }
    }
}

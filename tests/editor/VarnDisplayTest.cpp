/*
 * Checks a spectrum display from the sample ring to the pixels. The analysis tests put known
 * signals into a ring, run analyseSpectrum and compare 120 band levels, spaced by equal ratios
 * from 80 Hz to 10 kHz with a floor of -90 dB. The sample rate and write counter belong to the
 * processor, so a test sets them there first. A pass blends into the levels it is given, so tests
 * divide the blend out or repeat passes until it settles. Geometry goes through VarnDisplayProbe;
 * the paint tests set the two spectra directly and read pixels.
 */
#include "editor/VarnDisplay.h"
#include "editor/ValueTexts.h"
#include "engine/SmoothTransforms.h"
#include "kit/SharedGfx.h"
#include "kit/TrackedText.h"
#include "kit/WidgetFixture.h"
#include "processor/ParameterIds.h"
#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

// The display's private drawing maths.
struct VarnDisplayProbe
{
    // The probe has to stay outside the unnamed namespace below, where a friend declaration in a
    // header could not name it.
    static std::vector<float> smooth (const std::vector<float>& v) { return VarnDisplay::smoothSpectrum (v); }
    static juce::Rectangle<float> plot (float w, float h) { return VarnDisplay::plotArea (w, h); }
    static float xForFrequency (juce::Rectangle<float> p, float f) { return VarnDisplay::xForFrequency (p, f); }
    static float xForBin (juce::Rectangle<float> p, int band) { return VarnDisplay::xForBin (p, band); }
    static float yForLevel (juce::Rectangle<float> p, float top, float v) { return VarnDisplay::yForLevel (p, top, v); }
    static juce::Path curve (juce::Rectangle<float> p, float top, const std::vector<float>& v)
    {
        return VarnDisplay::buildCurvePath (p, top, v);
    }
};

namespace
{
using Ring = std::array<std::atomic<float>, DisplayBuffer::ringSize>;
constexpr double twoPi = 6.283185307179586;

// Every slot a sine of the given amplitude centred on FFT bin k (2048 points): periodic in the ring.
void fillBinSine (Ring& ring, int k, float amplitude)
{
    // Bin k makes k whole cycles in 2048 samples, so the sine joins up where the ring wraps. Any
    // 2048 consecutive slots then hold the same tone in another phase, and the measured magnitude
    // does not depend on the write counter.
    for (int j = 0; j < DisplayBuffer::ringSize; ++j)
        ring[(size_t) j].store (amplitude * (float) std::sin (twoPi * k * j / 2048.0));
}

// The band whose frequency range holds the frequency.
int bandOf (double frequency)
{
    // 125 is 10000 / 80, the span of the axis. Bin 50 at 48 kHz is 1171.875 Hz: 120 * ln (14.65) /
    // ln (125) = 66.7, so band 66. Callers index with the result, so the frequency must be at
    // least 80 Hz and below 10 kHz; 10 kHz itself would give 120, one past the last band.
    return (int) std::floor (120.0 * std::log (frequency / 80.0) / std::log (125.0));
}

struct VarnDisplayTest : ::testing::Test
{
    VarnDisplayTest() { display.setBounds (0, 0, 426, 280); }

    // One pass into levels that start at 0 dB: the pass's own level is what the blend added / 0.35.
    std::vector<float> onePassLevels (const Ring& source)
    {
        // A pass stores 0.35 * level + 0.65 * old. With old at 0 the second term vanishes, and
        // dividing by 0.35 gives the level itself.
        std::vector<float> spectrum (120, 0.0f);
        display.analyseSpectrum (source.data(), spectrum);
        for (auto& v : spectrum)
            v /= 0.35f;
        return spectrum;
    }

    // Only records the rate and block size on the processor; nothing is prepared, which keeps the
    // analysis tests free of the engine.
    void setRate (double rate) { processor.setRateAndBufferSizeDetails (rate, 512); }

    // Must be declared before display, which is constructed from it.
    VarnProcessor processor;
    VarnDisplay display { processor };
    // Not filled by the fixture; each test that analyses it writes all its slots first.
    Ring ring;
};

// lo and last are the first and last FFT bins of the band: the lower edge rounded down and the
// upper edge rounded up. At 48 kHz a bin is 23.44 Hz wide, so band 119, from about 9606 Hz to
// 10000 Hz, spans 409.8 to 426.7 and takes bins 409 to 427. Low bands are narrower than a bin,
// which is why bands 0 to 2 share bins 3 and 4.
struct BandCase
{
    double rate;
    int band, lo, last;
};
} // namespace

TEST_F (VarnDisplayTest, StartsSilentAndLetsClicksThrough)
{
    EXPECT_EQ (display.inputSpectrum, std::vector<float> (120, -90.0f));
    EXPECT_EQ (display.outputSpectrum, std::vector<float> (120, -90.0f));

    // Both start as true so that the call has to change them for the test to pass.
    bool selfClicks = true, childClicks = true;
    display.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_FALSE (childClicks);
}

TEST_F (VarnDisplayTest, BandsTakeTheLargestOfTheirBins)
{
    // A bin-centred sine under the periodic Hann window lights its bin (0 dB) and both neighbours
    // (-6.02 dB) only, so sines just inside and just outside a band show its first and last bin.
    const BandCase cases[] = {
        { 48000.0, 0, 3, 4 },      { 48000.0, 1, 3, 4 },       { 48000.0, 2, 3, 4 },
        { 48000.0, 59, 36, 39 },   { 48000.0, 119, 409, 427 }, { 44100.0, 119, 446, 465 },
        { 44100.0, 0, 3, 4 },      { 0.0, 0, 3, 4 }, // unprepared: 48 kHz
        { 1000.0, 119, 409, 427 },
    };
    // The Hann window gives each neighbour of a bin-centred sine half its amplitude: 20 * log10
    // (0.5) = -6.02 dB.
    const float halfBin = 20.0f * std::log10 (0.5f);

    for (const auto& c : cases)
    {
        setRate (c.rate);
        const auto levelWithSineAt = [&] (int bin) {
            fillBinSine (ring, bin, 1.0f);
            return onePassLevels (ring)[(size_t) c.band];
        };
        const auto where = ::testing::Message() << c.rate << " Hz, band " << c.band;

        // Two bins below lo, the sine reaches no further than lo - 1 and the band stays at its
        // floor. One bin below, its upper neighbour falls on lo at half amplitude. The last three
        // checks mirror this at the other end, so a band that is one bin too wide or too narrow
        // fails.
        EXPECT_NEAR (levelWithSineAt (c.lo - 2), -90.0f, 1e-3f) << where;
        EXPECT_NEAR (levelWithSineAt (c.lo - 1), halfBin, 0.01f) << where;
        EXPECT_NEAR (levelWithSineAt (c.lo), 0.0f, 0.01f) << where;
        EXPECT_NEAR (levelWithSineAt (c.last), 0.0f, 0.01f) << where;
        EXPECT_NEAR (levelWithSineAt (c.last + 1), halfBin, 0.01f) << where;
        EXPECT_NEAR (levelWithSineAt (c.last + 2), -90.0f, 1e-3f) << where;
    }
}

TEST_F (VarnDisplayTest, BinsFromNyquistUpAreLeftOut)
{
    // At 16 kHz bands 115 to 119 lie above 8 kHz: no bin below 1024, so they read the floor even
    // with a full-scale sine on bin 1023, which band 114 shows at 0 dB.
    setRate (16000.0);
    // Band 114 straddles the limit: its edges, 7855 Hz and 8178 Hz, ask for bins 1005 to 1047 at
    // 7.8125 Hz each, and those from 1024 up are dropped.
    fillBinSine (ring, 1023, 1.0f);
    const auto levels = onePassLevels (ring);

    EXPECT_NEAR (levels[114], 0.0f, 0.01f);
    for (int band = 115; band < 120; ++band)
        EXPECT_NEAR (levels[(size_t) band], -90.0f, 1e-3f) << band;
}

TEST_F (VarnDisplayTest, WindowIsTheNewest2048SamplesByTheWriteCounter)
{
    setRate (48000.0);
    // At 2048 the counter is below the ring's size, so looking further back wraps the unsigned
    // subtraction; 5000 puts the newest sample in the middle, at slot 4999 & 4095 = 903;
    // 4294967000 does not fit a signed int.
    const uint32_t counts[] = { 2048u, 5000u, 4294967000u };

    for (const auto count : counts)
    {
        // The newest 2048 slots hold bin 100, the older half a loud bin 300.
        processor.display.writeCount.store (count);
        for (uint32_t i = 0; i < 4096; ++i)
        {
            const uint32_t age = (count - 1u - i) & DisplayBuffer::ringMask; // 0 is the newest
            const uint32_t slot = (count - 1u - age) & DisplayBuffer::ringMask;
            const int k = age < 2048 ? 100 : 300;
            // Runs from 0 for the oldest sample of a half to 2047 for its newest, so each half
            // holds whole cycles of its own tone.
            const int n = (int) (2047 - (age % 2048));
            ring[slot].store ((k == 100 ? 1.0f : 4.0f) * (float) std::sin (twoPi * k * n / 2048.0));
        }

        // The old tone is four times as loud, so a window reaching well into the older half would
        // lift the band of bin 300 off the floor.
        const auto levels = onePassLevels (ring);
        EXPECT_NEAR (levels[(size_t) bandOf (100 * 48000.0 / 2048.0)], 0.0f, 0.01f) << count;
        EXPECT_NEAR (levels[(size_t) bandOf (300 * 48000.0 / 2048.0)], -90.0f, 1e-3f) << count;
    }
}

TEST_F (VarnDisplayTest, BinCentredSineSettlesAtItsLevel)
{
    struct SineCase
    {
        double rate;
        int bin;
        float amplitude, decibels;
    };
    // Bins 426 at 48 kHz and 464 at 44.1 kHz lie at 9984 Hz and 9991 Hz, just under the axis' end.
    // Halving the amplitude costs 6.02 dB and a tenth costs 20 dB.
    const SineCase cases[] = {
        { 48000.0, 4, 1.0f, 0.0f },       { 48000.0, 50, 1.0f, 0.0f },    { 48000.0, 200, 1.0f, 0.0f },
        { 48000.0, 426, 1.0f, 0.0f },     { 44100.0, 4, 1.0f, 0.0f },     { 44100.0, 464, 1.0f, 0.0f },
        { 48000.0, 100, 0.5f, -6.0206f }, { 44100.0, 300, 0.1f, -20.0f },
    };

    for (const auto& c : cases)
    {
        setRate (c.rate);
        fillBinSine (ring, c.bin, c.amplitude);
        std::vector<float> spectrum (120, -90.0f);
        // What is left of the starting level shrinks by 0.65 per pass; after 60 passes it is far
        // below the tolerance.
        for (int pass = 0; pass < 60; ++pass)
            display.analyseSpectrum (ring.data(), spectrum);

        const int band = bandOf (c.bin * c.rate / 2048.0);
        EXPECT_NEAR (spectrum[(size_t) band], c.decibels, 0.02f) << c.rate << " Hz, bin " << c.bin;
    }
}

TEST_F (VarnDisplayTest, StoredLevelsFollowAStepByTheBlend)
{
    setRate (48000.0);
    const int band = bandOf (50 * 48000.0 / 2048.0);
    const auto covered = [&] (float from, float to) {
        return (display.inputSpectrum[(size_t) band] - from) / (to - from);
    };

    fillBinSine (ring, 50, 1.0f);
    // After n passes the level has covered 1 - 0.65^n of the step: 0.35, then 1 - 0.4225 = 0.5775,
    // then 1 - 0.1160 = 0.8840. The passes add up over the rows, so the second row runs one more
    // pass, not two.
    const std::pair<int, float> steps[] = { { 1, 0.35f }, { 2, 0.5775f }, { 5, 0.8839709f }, { 40, 1.0f } };
    int passes = 0;
    for (const auto& [n, fraction] : steps)
    {
        for (; passes < n; ++passes)
            display.analyseSpectrum (ring.data(), display.inputSpectrum);
        EXPECT_NEAR (covered (-90.0f, 0.0f), fraction, 1e-4f) << n << " passes up";
    }

    // Back to silence: the same first-order fall, nothing else decays the levels.
    fillBinSine (ring, 50, 0.0f);
    display.analyseSpectrum (ring.data(), display.inputSpectrum);
    EXPECT_NEAR (covered (0.0f, -90.0f), 0.35f, 1e-4f);
    display.analyseSpectrum (ring.data(), display.inputSpectrum);
    EXPECT_NEAR (covered (0.0f, -90.0f), 0.5775f, 1e-4f);
}

TEST_F (VarnDisplayTest, SilenceKeepsEveryBandAtTheFloor)
{
    for (int pass = 0; pass < 3; ++pass)
    {
        display.analyseSpectrum (processor.display.input.data(), display.inputSpectrum);
        display.analyseSpectrum (processor.display.output.data(), display.outputSpectrum);
    }
    // Compared exactly: blending -90 with -90 must give -90 again, without rounding drift from
    // pass to pass.
    EXPECT_EQ (display.inputSpectrum, std::vector<float> (120, -90.0f));
    EXPECT_EQ (display.outputSpectrum, std::vector<float> (120, -90.0f));
}

TEST_F (VarnDisplayTest, AnOverflowingInputLeavesNoBandStuck)
{
    // A host's absurdly loud input makes the magnitude overflow a float: those bands read the
    // floor for that pass, and the display recovers once the signal is sane again.
    setRate (48000.0);
    const int band = bandOf (50 * 48000.0 / 2048.0);

    // The two amplitudes overflow at different points. A sine's peak magnitude is 512 times its
    // amplitude: 2.0e35 gives 1.02e38, which a float holds until it is multiplied by 4 for
    // scaling, while 1.0e36 gives 5.12e38, already above the limit of about 3.4e38.
    for (const float amplitude : { 2.0e35f, 1.0e36f })
    {
        display.inputSpectrum.assign (120, -90.0f);
        fillBinSine (ring, 50, amplitude);
        display.analyseSpectrum (ring.data(), display.inputSpectrum);
        // An infinity or NaN stored here would never leave, because the next pass blends 0.65 of
        // the old level into the new one.
        for (const float v : display.inputSpectrum)
            ASSERT_TRUE (std::isfinite (v)) << amplitude;

        fillBinSine (ring, 50, 0.5f);
        for (int pass = 0; pass < 40; ++pass)
            display.analyseSpectrum (ring.data(), display.inputSpectrum);
        EXPECT_NEAR (display.inputSpectrum[(size_t) band], -6.0206f, 0.02f) << amplitude;
    }
}

namespace
{
// One pass written out plainly: the window formed per sample and the magnitudes of every
// frequency. The display keeps its window and asks for the lower half of the spectrum only.
void plainAnalysis (const Ring& ring, uint32_t count, double rate, std::vector<float>& spectrum)
{
    // FFTW's planner is not thread-safe, so the plan is made under the shared lock; running it
    // further down needs none. Order 11 means 2^11 = 2048 points.
    auto fft = [] {
        const std::lock_guard<std::mutex> guard (fftwPlannerLock());
        return std::make_unique<juce::dsp::FFT> (11);
    }();
    // Twice the FFT size, as performFrequencyOnlyForwardTransform needs that much room to work in
    // place.
    std::vector<float> buffer (4096, 0.0f);

    // Goes from the oldest sample to the newest. With count 77 the subtraction wraps and the mask
    // still fits: it starts at slot 2125 and ends at slot 76. The arithmetic stays in float and in
    // this order, because the result is compared bit for bit.
    for (int i = 0; i < 2048; ++i)
        buffer[(size_t) i] = (0.5f - 0.5f * cosf ((float) i * 6.2831855f * (1.0f / 2048.0f)))
                             * ring[(count - 2048u + (uint32_t) i) & 4095u].load();

    fft->performFrequencyOnlyForwardTransform (buffer.data());
    const float bw = (rate > 1000.0 ? (float) rate : 48000.0f) / 2048.0f;

    for (int i = 0; i < 120; ++i)
    {
        const int lo = (int) floorf (powf (125.0f, (float) i / 120.0f) * 80.0f / bw);
        const int hi = (int) ceilf (powf (125.0f, (float) (i + 1) / 120.0f) * 80.0f / bw);
        float m = 0.0f;
        for (int bin = lo; bin <= std::max (lo, hi); ++bin)
            if (bin < 1024)
                m = std::max (m, buffer[(size_t) bin]);

        // A full-scale sine peaks at 2048 / 4 = 512 under the Hann window, so the factor 4 / 2048
        // brings it to 1, or 0 dB. A magnitude of zero takes the floor directly instead of going
        // through the logarithm.
        const float level = m * 4.0f / 2048.0f > 0.0f ? std::max (20.0f * log10f (m * 4.0f / 2048.0f), -90.0f) : -90.0f;
        spectrum[(size_t) i] = 0.35f * level + 0.65f * spectrum[(size_t) i];
    }

    // Destroying a plan also needs the planner lock. The guard is destroyed before fft, so leaving
    // the deletion to the unique_ptr would run it unlocked; hence the explicit release and delete.
    const std::lock_guard<std::mutex> guard (fftwPlannerLock());
    delete fft.release();
}
} // namespace

TEST_F (VarnDisplayTest, KeptWindowAndHalfSpectrumMatchThePlainPassBitForBit)
{
    // A fixed seed gives the same noise on each run, so a mismatch can be reproduced.
    juce::Random random (20261226);
    const std::pair<double, uint32_t> runs[] = {
        { 48000.0, 4096u }, { 44100.0, 123457u }, { 0.0, 4294967001u }, { 16000.0, 77u }
    };

    for (const auto& [rate, count] : runs)
    {
        setRate (rate);
        processor.display.writeCount.store (count);
        std::vector<float> kept (120, -90.0f), plain (120, -90.0f);

        for (int pass = 0; pass < 4; ++pass)
        {
            // Noise over a few tones at different levels, so that every band sees a signal.
            for (int j = 0; j < DisplayBuffer::ringSize; ++j)
                ring[(size_t) j].store (0.3f * (float) std::sin (twoPi * (7 + pass) * j / 2048.0)
                                        + 0.01f * (float) std::sin (twoPi * 311.5 * j / 2048.0)
                                        + 0.001f * (random.nextFloat() * 2.0f - 1.0f));

            display.analyseSpectrum (ring.data(), kept);
            plainAnalysis (ring, count, rate, plain);
            // Both spectra carry over from pass to pass while the signal changes, so the blend is
            // compared as well as the level. Stops at the first mismatch, since later passes would
            // only inherit it.
            ASSERT_EQ (kept, plain) << rate << " Hz, pass " << pass;
        }
    }
}

TEST (VarnDisplayGeometry, PlotAreaAndAxes)
{
    const auto plot = VarnDisplayProbe::plot (426.0f, 280.0f);
    EXPECT_EQ (plot, juce::Rectangle<float> (2.0f, 26.0f, 422.0f, 224.0f));
    // A component too small for the margins gets an empty plot, not a negative size: 3 - 4 and 40
    // - 56 both become 0.
    EXPECT_EQ (VarnDisplayProbe::plot (3.0f, 40.0f), juce::Rectangle<float> (2.0f, 26.0f, 0.0f, 0.0f));

    EXPECT_NEAR (VarnDisplayProbe::xForFrequency (plot, 80.0f), 2.0f, 1e-4f);
    EXPECT_NEAR (VarnDisplayProbe::xForFrequency (plot, 10000.0f), 424.0f, 1e-3f);
    // The axis is logarithmic, so its middle is the geometric mean: sqrt (80 * 10000) = 894.427
    // Hz, at 2 + 422 / 2 = 213.
    EXPECT_NEAR (VarnDisplayProbe::xForFrequency (plot, 894.427f), 213.0f, 1e-3f); // the axis' middle
    EXPECT_NEAR (VarnDisplayProbe::xForBin (plot, 0), 2.0f + 422.0f * 0.5f / 120.0f, 1e-4f);
    EXPECT_NEAR (VarnDisplayProbe::xForBin (plot, 119), 2.0f + 422.0f * 119.5f / 120.0f, 1e-3f);

    // A 60 dB window whose top sits at 92 % of the height; levels outside it are clamped.
    struct LevelCase
    {
        float top, level, heightAboveBottom;
    };
    // The full window is 0.92 * 224 = 206.08 px high. With the top at -20, a level of -60 is 20 dB
    // above the window's bottom: 20 / 60 * 206.08 = 68.69 px.
    const LevelCase cases[] = {
        { -60.0f, -90.0f, 103.04f },  { -60.0f, -60.0f, 206.08f }, { -60.0f, 0.0f, 206.08f },
        { -60.0f, -120.0f, 0.0f },    { -60.0f, -130.0f, 0.0f },   { -20.0f, -50.0f, 103.04f },
        { -20.0f, -60.0f, 68.6933f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (plot.getBottom() - VarnDisplayProbe::yForLevel (plot, c.top, c.level), c.heightAboveBottom, 1e-3f)
            << c.top << " / " << c.level;

    // The curve runs through every band centre at its level; flat levels give a flat open path.
    const auto path = VarnDisplayProbe::curve (plot, -60.0f, std::vector<float> (120, -90.0f));
    const auto bounds = path.getBounds();
    EXPECT_NEAR (bounds.getX(), VarnDisplayProbe::xForBin (plot, 0), 1e-3f);
    EXPECT_NEAR (bounds.getRight(), VarnDisplayProbe::xForBin (plot, 119), 1e-3f);
    EXPECT_NEAR (bounds.getY(), plot.getBottom() - 103.04f, 1e-3f);
    // A height of 0 also shows that the path is not closed down to the plot's bottom.
    EXPECT_EQ (bounds.getHeight(), 0.0f);
    EXPECT_FALSE (path.isEmpty());
}

TEST (VarnDisplayGeometry, SmoothingAveragesAmplitudesOverThirteenBands)
{
    std::vector<float> single (120, -90.0f);
    single[60] = 0.0f;
    std::vector<float> edge (120, -90.0f);
    edge[0] = 0.0f;
    const float floorAmplitude = std::pow (10.0f, -4.5f);

    struct SmoothCase
    {
        const std::vector<float>* input;
        int band;
        float expected;
    };
    const auto db = [] (float amplitude) { return 20.0f * std::log10 (amplitude); };
    // The weights fall from 1 at the centre to 1/7 six bands away and add up to 7. They apply to
    // amplitudes, not decibels: the lone 0 dB band comes out near 20 * log10 (1/7) = -16.9 dB,
    // where averaging decibels would give -77.1. Bands 53 and 67 are seven away and see nothing of
    // it.
    const SmoothCase cases[] = {
        { &single, 60, db ((1.0f + 6.0f * floorAmplitude) / 7.0f) },
        { &single, 66, db ((1.0f / 7.0f + (7.0f - 1.0f / 7.0f) * floorAmplitude) / 7.0f) },
        { &single, 67, -90.0f },
        { &single, 53, -90.0f },
        // The end band repeats beyond the edge: its weights 1 + 6/7 + ... + 1/7 = 4.
        { &edge, 0, db ((4.0f + 3.0f * floorAmplitude) / 7.0f) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (VarnDisplayProbe::smooth (*c.input)[(size_t) c.band], c.expected, 1e-3f) << c.band;

    const auto flat = VarnDisplayProbe::smooth (std::vector<float> (120, -40.0f));
    for (const float v : flat)
        EXPECT_NEAR (v, -40.0f, 1e-3f);
    EXPECT_EQ (single[60], 0.0f) << "the input is left unchanged";
}

namespace
{
struct DisplayPaintTest : VarnDisplayTest
{
    juce::Image paint() { return render (display, background); }

    // Band 60 starts at 2 + 422 * 60 / 120 = 213 and is about 3.5 px wide.
    static constexpr int barColumn = 214; // inside band 60's bars, clear of the grid lines
    juce::Colour background = juce::Colour (0xff101418);
};
} // namespace

TEST_F (DisplayPaintTest, SilentSpectraDrawFlatCurvesAndBarsAt46Percent)
{
    using namespace zeb::zeb_default;

    for (const bool light : { false, true })
    {
        ScopedTheme theme (light);
        const auto& accents = getAccents();
        const auto image = paint();
        // A bar is two translucent layers of the primary colour, so the expected value depends on
        // the background and has to be composed over it in the same order.
        const auto bar = background.overlaidWith (accents.primary.withAlpha ((juce::uint8) 64))
                             .overlaidWith (accents.primary.withAlpha ((juce::uint8) 217));
        const auto where = light ? "light" : "dark";

        // Bars from the plot's bottom (y 250) up to 103.04 px, the output curve on their tops.
        EXPECT_COLOUR_NEAR (image.getPixelAt (barColumn, 249), bar, 4) << where;
        EXPECT_COLOUR_NEAR (image.getPixelAt (barColumn, 200), bar, 4) << where;
        EXPECT_COLOUR_NEAR (image.getPixelAt (barColumn, 147), accents.secondary, 3) << where;
        EXPECT_COLOUR_NEAR (image.getPixelAt (barColumn, 140), background, 2) << where;
        EXPECT_COLOUR_NEAR (image.getPixelAt (barColumn, 252), background, 2) << where;

        // The curve is flat: the same row is the curve at both ends of the axis.
        EXPECT_COLOUR_NEAR (image.getPixelAt (10, 147), accents.secondary, 3) << where;
        EXPECT_COLOUR_NEAR (image.getPixelAt (415, 147), accents.secondary, 3) << where;
    }
}

TEST_F (DisplayPaintTest, LevelWindowFollowsTheLoudestBandOfEitherSpectrum)
{
    using namespace zeb::zeb_default;
    ScopedTheme theme (false);
    const auto primary = getAccents().primary;
    // Tells a bar from bare background with wide margins, as the translucent bar is not exactly
    // the primary colour.
    const auto isBar = [&] (juce::Colour c) {
        return kittest::colourDistance (c, background) > 60 && kittest::colourDistance (c, primary) < 60;
    };

    // Output at -60 dB under a -90 input: its bars reach the top of the window (y 43.9).
    display.outputSpectrum.assign (120, -60.0f);
    display.inputSpectrum.assign (120, -90.0f);
    auto image = paint();
    EXPECT_TRUE (isBar (image.getPixelAt (barColumn, 120)));
    EXPECT_TRUE (isBar (image.getPixelAt (barColumn, 195)));

    // A louder input raises the window: the same output bars fall to 68.7 px (top y 181.3).
    display.inputSpectrum.assign (120, -20.0f);
    image = paint();
    EXPECT_FALSE (isBar (image.getPixelAt (barColumn, 120)));
    EXPECT_COLOUR_NEAR (image.getPixelAt (barColumn, 120), background, 2);
    EXPECT_TRUE (isBar (image.getPixelAt (barColumn, 195)));
}

TEST_F (DisplayPaintTest, BarsShorterThanTwoPixelsAreSkipped)
{
    // Input at 0 dB puts the window at -60..0; band 60 alone rises above the floor.
    display.inputSpectrum.assign (120, 0.0f);
    const auto withBand = [&] (float level) {
        display.outputSpectrum.assign (120, -90.0f);
        display.outputSpectrum[60] = level;
        // Cuts out only the foot of band 60's bar, down to the plot's last row, 249, so that the
        // comparison covers little else.
        return paint().getClippedImage ({ barColumn - 2, 200, 5, 50 });
    };

    const auto none = withBand (-90.0f);
    // One decibel is 206.08 / 60 = 3.43 px in this window, so half a decibel above its bottom
    // stays under the 2 px limit.
    EXPECT_EQ (kittest::maxDifference (withBand (-59.5f), none), 0) << "1.72 px: no bar";
    EXPECT_GT (kittest::maxDifference (withBand (-59.0f), none), 40) << "3.43 px: a bar";
}

TEST_F (DisplayPaintTest, LegendThirdRowShowsThePitchText)
{
    using namespace zeb::zeb_default;
    const std::pair<float, juce::String> cases[] = { { 7.0f, "NOTAS +7 st" },
                                                     { -12.0f, "NOTAS " + minusSign() + "12 st" },
                                                     { 0.0f, "NOTAS 0 st" } };

    for (const bool light : { false, true })
    {
        ScopedTheme theme (light);
        const auto primary = getAccents().primary;
        const auto colour = light ? primary.interpolatedWith (juce::Colours::black, 0.42f) : primary;
        const juce::Rectangle<int> box (2 + 422 - 186 + 16, 26 + 4 + 32, 170, 16);

        for (const auto& [pitch, text] : cases)
        {
            setPlain (processor, ParameterIds::pitch, pitch);
            const auto image = paint();
            // Draws the text alone, so a pixel's alpha tells how much of it the glyphs cover. The
            // init-capture is needed because, before C++20, a lambda cannot capture a structured
            // binding directly.
            const auto expected = kittest::render (426, 280, [&, t = text] (juce::Graphics& g) {
                g.setColour (colour);
                zeb::drawTrackedText (g, t, box.toFloat(), zeb::makeFont (9.5f, 2), 1.6f,
                                      juce::Justification::centredLeft);
            });

            int inked = 0, wrong = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                {
                    const auto ink = expected.getPixelAt (x, y).getAlpha();
                    const auto actual = image.getPixelAt (x, y);
                    // Text is drawn last: where the glyphs cover a pixel, the pixel is mostly text.
                    if (ink >= 128)
                    {
                        ++inked;
                        // The less ink a pixel has, the more of the background may show through:
                        // full cover allows a distance of 6, half cover (128) allows 133. Pixels
                        // with an ink of 1 to 127 are not judged.
                        wrong += kittest::colourDistance (actual, colour) > 255 - ink + 6;
                    }
                    else if (ink == 0)
                    {
                        wrong += kittest::colourDistance (actual, colour) < 40;
                    }
                }

            // Without this an empty rendering would pass, as it has no covered pixels to get
            // wrong.
            EXPECT_GT (inked, 30) << text;
            EXPECT_EQ (wrong, 0) << text << (light ? " light" : " dark");
        }
    }
}

TEST (VarnDisplayOnTheProcessor, ToneThroughTheProcessorShowsInBothSpectra)
{
    VarnProcessor processor;
    VarnDisplay display (processor);
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    // Bin 100 (2343.75 Hz) at half scale, pitch 0, fully wet.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Counts on across the blocks, so the tone has no phase jump at a block's edge.
    int n = 0;
    for (int block = 0; block < 200; ++block)
    {
        for (int i = 0; i < 512; ++i, ++n)
        {
            const float s = 0.5f * (float) std::sin (twoPi * 100.0 * n / 2048.0);
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, s);
        }
        processor.processBlock (buffer, midi);
    }

    // No new audio arrives here; the repeated passes over the same ring only let the blend settle.
    for (int tick = 0; tick < 60; ++tick)
    {
        display.analyseSpectrum (processor.display.input.data(), display.inputSpectrum);
        display.analyseSpectrum (processor.display.output.data(), display.outputSpectrum);
    }

    const int band = bandOf (100 * 48000.0 / 2048.0);
    EXPECT_NEAR (display.inputSpectrum[(size_t) band], -6.02f, 0.1f);
    const auto loudest = std::max_element (display.outputSpectrum.begin(), display.outputSpectrum.end());
    EXPECT_EQ ((int) (loudest - display.outputSpectrum.begin()), band);
    // The output gets a looser check than the input: its peak must be in the tone's band, but the
    // engine may change its level by some decibels.
    EXPECT_GT (*loudest, -12.0f);
}

// A host may prepare the engine on its own thread while the user opens and closes editors: FFTW's
// planner must never run twice at once.
TEST (VarnDisplayOnTheProcessor, OpensAndClosesWhileEnginesPrepareOnOtherThreads)
{
    VarnProcessor processor;
    std::atomic<bool> done { false };
    std::vector<std::thread> preparers;
    for (int t = 0; t < 3; ++t)
        preparers.emplace_back ([&done, t] {
            while (! done.load())
            {
                // Each round builds, prepares and destroys an engine of its own, so these threads
                // share no engine with the processor under test.
                VarnEngine engine;
                engine.prepare (t == 0 ? 44100.0 : 48000.0, 2, 512);
            }
        });

    std::vector<float> expected;
    for (int round = 0; round < 40; ++round)
    {
        VarnDisplay display (processor);
        for (int j = 0; j < DisplayBuffer::ringSize; ++j)
            processor.display.input[(size_t) j].store ((float) std::sin (twoPi * 37.0 * j / 2048.0));
        processor.display.writeCount.store (DisplayBuffer::ringSize);
        display.analyseSpectrum (processor.display.input.data(), display.inputSpectrum);
        // The ring's content is the same in each round, so the first result serves as the
        // reference and must come back exactly.
        if (round == 0)
            expected = display.inputSpectrum;
        EXPECT_EQ (display.inputSpectrum, expected) << round;
    }

    // Must be set before the joins, or the loops never end. Nothing above may leave the test
    // early, as a failed ASSERT would: destroying a thread that is still joinable terminates the
    // program.
    done = true;
    for (auto& thread : preparers)
        thread.join();
}

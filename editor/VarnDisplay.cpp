/*
 * Measures and draws a comparison of two spectra. analyseSpectrum turns the newest ring samples
 * into band levels and blends them into the vector it is given; paint reads inputSpectrum and
 * outputSpectrum, showing the raw output levels as bars and both spectra as smoothed curves. paint
 * runs no analysis itself, so it shows what the last passes left, or the floor before the first.
 * Passes share one work buffer and must not overlap. Bars and curves use the same window top, so
 * their heights can be compared.
 */
#include "editor/VarnDisplay.h"

#include "editor/ValueTexts.h"
#include "engine/SmoothTransforms.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/TrackedText.h"
#include "processor/ParameterIds.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int fftOrder = 11;
constexpr int fftSize = 1 << fftOrder;   // 2048
constexpr int usableBins = fftSize / 2;  // bins below Nyquist
constexpr float windowRangeDb = 60.0f;   // the level window's height
constexpr float lowestFrequency = 80.0f; // band 0 starts here
// Band edges lie at 80 * 125^(band / 120) Hz, which makes a band about 4.1 % wide.
constexpr float frequencySpan = 125.0f;  // 80 Hz x 125 = 10 kHz

// JUCE's FFT plans FFTW under a lock of its own, which the voices' planning does not take; a host
// may prepare the engine on another thread while an editor opens or closes.
juce::dsp::FFT makePlannedFft()
{
    // The returned FFT is built before the guard is released, so planning lies wholly under the
    // lock.
    const std::lock_guard<std::mutex> guard (fftwPlannerLock());
    return juce::dsp::FFT (fftOrder);
}
} // namespace

VarnDisplay::VarnDisplay (VarnProcessor& processorToUse)
    : processor (processorToUse),
      fft (makePlannedFft()),
      fftBuffer ((size_t) (2 * fftSize), 0.0f),
      window ((size_t) fftSize),
      inputSpectrum ((size_t) numBands, floorDb),
      outputSpectrum ((size_t) numBands, floorDb)
{
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = 0.5f - 0.5f * cosf ((float) i * 6.2831855f * (1.0f / (float) fftSize));

    setInterceptsMouseClicks (false, false);
}

VarnDisplay::~VarnDisplay()
{
    // Its plans are destroyed under the same lock as they were made.
    const std::lock_guard<std::mutex> guard (fftwPlannerLock());
    // Members are destroyed after this body, when the guard is gone. Moving the FFT into a local
    // declared after the guard frees its plans first, while the lock is still held.
    juce::dsp::FFT released (std::move (fft));
}

void VarnDisplay::analyseSpectrum (const std::atomic<float>* ring, std::vector<float>& spectrum)
{
    jassert (spectrum.size() >= (size_t) numBands);

    // Samples written after this load land outside the window unless more than 2048 arrive.
    const uint32_t count = processor.display.writeCount.load (std::memory_order_relaxed);

    // The loop below refills just the first half; this also clears what the previous pass left in
    // the second.
    std::fill (fftBuffer.begin(), fftBuffer.end(), 0.0f);

    // The newest 2048 samples, oldest first, under the window.
    for (int i = 0; i < fftSize; ++i)
    {
        // Unsigned wrap-around keeps this right for small counts and past 2^32, because the ring
        // size is a power of two. With count 100, i = 0 gives slot 2148 and i = 2047 gives slot
        // 99, the newest sample.
        const uint32_t slot = (count - (uint32_t) fftSize + (uint32_t) i) & DisplayBuffer::ringMask;
        fftBuffer[(size_t) i] = window[(size_t) i] * ring[slot].load (std::memory_order_relaxed);
    }

    // Only bins below 1024 are read, so the magnitudes of the mirrored half are not computed.
    fft.performFrequencyOnlyForwardTransform (fftBuffer.data(), true);

    // Before the first prepare the rate is 0: band edges then assume 48 kHz.
    const double rate = processor.getSampleRate();
    const float binWidth = (rate > 1000.0 ? (float) rate : 48000.0f) / (float) fftSize;

    for (int band = 0; band < numBands; ++band)
    {
        // Rounding outwards gives even a band narrower than one bin something to read. At 48 kHz a
        // bin is 23.4 Hz wide: band 0 reads bins 3 and 4, band 119 reads 409 to 427, and
        // neighbouring low bands share bins.
        const int lo =
            (int) floorf (powf (frequencySpan, (float) band / (float) numBands) * lowestFrequency / binWidth);
        const int hi =
            (int) ceilf (powf (frequencySpan, (float) (band + 1) / (float) numBands) * lowestFrequency / binWidth);
        // At low sample rates the upper bands pass Nyquist. At 16 kHz band 119 starts near bin
        // 1229, above the limit of 1023, so the loop below does not run and the band reads the
        // floor.
        const int last = juce::jmin (juce::jmax (lo, hi), usableBins - 1);

        float magnitude = 0.0f;
        for (int bin = juce::jmax (lo, 0); bin <= last; ++bin)
            magnitude = juce::jmax (magnitude, fftBuffer[(size_t) bin]);

        // A full-scale sine centred on a bin reads 0 dB: the Hann window's gain is 1/2. An
        // input loud enough to overflow reads the floor: an infinite level would never blend away.
        const float amplitude = magnitude * 4.0f / (float) fftSize;
        // Testing for a positive amplitude also keeps silence away from the logarithm of zero.
        const float level =
            amplitude > 0.0f && std::isfinite (amplitude) ? juce::jmax (20.0f * log10f (amplitude), floorDb) : floorDb;

        // The blend works on decibels and advances once per call, so its speed depends on how
        // often passes run. A steady 0 dB tone starting from the -90 dB floor reads -58.5 after
        // one pass and about -38 after two.
        spectrum[(size_t) band] = 0.35f * level + 0.65f * spectrum[(size_t) band];
    }
}

std::vector<float> VarnDisplay::smoothSpectrum (const std::vector<float>& v)
{
    jassert (v.size() >= (size_t) numBands);
    std::vector<float> result ((size_t) numBands);

    for (int i = 0; i < numBands; ++i)
    {
        float sum = 0.0f, weights = 0.0f;

        for (int k = -6; k <= 6; ++k)
        {
            // Past either end the edge band is repeated, so the weights still total 7. For band 0
            // it carries 4 of those 7.
            const int j = juce::jlimit (0, numBands - 1, i + k);
            const float weight = 1.0f - (float) std::abs (k) / 7.0f;
            // Averaging amplitudes lets peaks survive: a lone 0 dB band among bands at the floor
            // comes out near -16.9 dB, where averaging decibels would give about -77.
            sum += weight * powf (10.0f, 0.05f * v[(size_t) j]);
            weights += weight;
        }

        const float mean = sum / weights;
        result[(size_t) i] = mean > 0.0f ? juce::jmax (20.0f * log10f (mean), floorDb) : floorDb;
    }

    return result;
}

juce::Rectangle<float> VarnDisplay::plotArea (float width, float height)
{
    // The nested limits stop a very small view from producing a negative size: a height of 40
    // leaves 14 below the top margin, then 0.
    return { 2.0f, 26.0f, juce::jmax (width - 4.0f, 0.0f),
             juce::jmax (juce::jmax (height - 26.0f, 0.0f) - 30.0f, 0.0f) };
}

float VarnDisplay::xForFrequency (juce::Rectangle<float> plot, float frequency)
{
    // The logarithm needs a frequency above zero. 80 Hz lands on the left edge, 10 kHz on the
    // right and 1 kHz at about 52 % of the width.
    return plot.getX() + plot.getWidth() * logf (frequency / lowestFrequency) / logf (frequencySpan);
}

float VarnDisplay::xForBin (juce::Rectangle<float> plot, int band)
{
    return plot.getX() + plot.getWidth() * ((float) band + 0.5f) / (float) numBands;
}

float VarnDisplay::yForLevel (juce::Rectangle<float> plot, float top, float level)
{
    // With top at -12 dB the window runs from -72 to -12, so a level of -42 gives position 0.5 and
    // is drawn 46 % of the plot height above the bottom.
    const float position = juce::jlimit (0.0f, 1.0f, (level - (top - windowRangeDb)) / windowRangeDb);
    return plot.getY() + plot.getHeight() - plot.getHeight() * position * 0.92f;
}

juce::Path VarnDisplay::buildCurvePath (juce::Rectangle<float> plot, float top, const std::vector<float>& v)
{
    juce::Path path;
    // The vector needs at least numBands entries; no size check is made here.
    path.startNewSubPath (xForBin (plot, 0), yForLevel (plot, top, v[0]));

    for (int i = 1; i < numBands; ++i)
        path.lineTo (xForBin (plot, i), yForLevel (plot, top, v[(size_t) i]));

    return path;
}

void VarnDisplay::paint (juce::Graphics& g)
{
    using namespace zeb::zeb_default;
    const auto& palette = getPalette();
    const auto& accents = getAccents();
    const bool light = lightTheme.load();
    const auto plot = plotArea ((float) getWidth(), (float) getHeight());
    const float bottom = plot.getBottom();

    g.setColour (palette.grid.withMultipliedAlpha (2.0f));
    for (const float f : { 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 3000.0f, 5000.0f, 8000.0f })
        g.fillRect (juce::Rectangle<float> (xForFrequency (plot, f), plot.getY(), 1.0f, plot.getHeight()));

    g.setColour (palette.textSecondary);
    g.setFont (zeb::makeFont (11.0f, 1));
    const std::pair<float, const char*> labels[] = {
        { 100.0f, "100" }, { 500.0f, "500" }, { 1000.0f, "1k" }, { 3000.0f, "3k" }, { 8000.0f, "8k" }
    };
    for (const auto& [f, text] : labels)
        g.drawText (text, juce::Rectangle<float> (xForFrequency (plot, f) - 20.0f, bottom + 8.0f, 40.0f, 16.0f),
                    juce::Justification::centred, true);

    const auto smoothedInput = smoothSpectrum (inputSpectrum);
    const auto smoothedOutput = smoothSpectrum (outputSpectrum);

    // The window follows the loudest stored band of either spectrum.
    float top = -windowRangeDb;
    // The raw levels suffice for this maximum: smoothing is a weighted average, so neither curve
    // can rise above the loudest band.
    for (int i = 0; i < numBands; ++i)
        top = juce::jmax (top, inputSpectrum[(size_t) i], outputSpectrum[(size_t) i]);

    for (int i = 0; i < numBands; ++i)
    {
        const float t = yForLevel (plot, top, outputSpectrum[(size_t) i]);
        const float height = bottom - t;
        if (height < 2.0f)
            continue;

        const float x = xForBin (plot, i);
        // A faint 3 px bar goes down first and a stronger 1.5 px bar over its middle, which gives
        // a bright core with soft edges.
        g.setColour (accents.primary.withAlpha ((juce::uint8) 64));
        g.fillRect (juce::Rectangle<float> (x - 1.5f, t, 3.0f, height));
        g.setColour (accents.primary.withAlpha ((juce::uint8) 217));
        g.fillRect (juce::Rectangle<float> (x - 0.75f, t, 1.5f, height));
    }

    {
        juce::Path dashed;
        const float dashes[] = { 5.0f, 5.0f };
        juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (dashed, buildCurvePath (plot, top, smoothedInput), dashes, 2);
        g.setColour (palette.textSecondary.withAlpha ((juce::uint8) 230));
        // createDashedStroke has already turned the 2 px line into dash outlines, so the path is
        // filled, not stroked.
        g.fillPath (dashed);
    }

    const auto outputCurve = buildCurvePath (plot, top, smoothedOutput);
    // The same path is stroked twice: the wide translucent stroke must come first so that the 3 px
    // line lies on top of its glow.
    g.setColour (accents.secondary.withAlpha ((juce::uint8) 76));
    g.strokePath (outputCurve,
                  juce::PathStrokeType (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (accents.secondary);
    g.strokePath (outputCurve,
                  juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The offset is the 16 px text indent plus the 170 px text width, so the rows end at the
    // plot's right edge.
    const float lx = plot.getRight() - 186.0f, ly = plot.getY() + 4.0f;
    const auto legendFont = zeb::makeFont (9.5f, 2);
    const auto legendText = [&] (const juce::String& text, float rowTop) {
        zeb::drawTrackedText (g, text, { lx + 16.0f, rowTop, 170.0f, 16.0f }, legendFont, 1.6f,
                              juce::Justification::centredLeft);
    };

    g.setColour (accents.secondary);
    g.fillRect (juce::Rectangle<float> (lx, ly + 7.0f, 10.0f, 2.0f));
    // Just the text is darkened on the light theme; the swatch above keeps the curve's own colour.
    g.setColour (light ? accents.secondary.interpolatedWith (juce::Colours::black, 0.3f) : accents.secondary);
    legendText ("FORMANT NUEVO", ly);

    g.setColour (palette.textSecondary);
    g.fillRect (juce::Rectangle<float> (lx, ly + 23.0f, 4.0f, 2.0f));
    g.fillRect (juce::Rectangle<float> (lx + 6.0f, ly + 23.0f, 4.0f, 2.0f));
    legendText ("ORIGINAL", ly + 16.0f);

    g.setColour (accents.primary);
    g.fillRect (juce::Rectangle<float> (lx + 4.0f, ly + 34.0f, 2.0f, 12.0f));
    g.setColour (light ? accents.primary.interpolatedWith (juce::Colours::black, 0.42f) : accents.primary);
    // The value is read during painting, so the legend follows a parameter change at the next
    // repaint. The pointer is used unchecked, so the parameter must exist.
    const float pitch = processor.parameters.getRawParameterValue (ParameterIds::pitch)->load();
    legendText ("NOTAS " + pitchText (pitch), ly + 32.0f);
}

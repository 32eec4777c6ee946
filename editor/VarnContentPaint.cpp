/*
 * Words the current shift and formant in Spanish and paints the content's own surface beneath its
 * child components. paint splits the work: paintBackground normally goes through a cached image
 * that is redrawn when its key changes, while paintReadouts runs on every paint because its texts
 * follow live parameters. The readouts must come second, since the background fills the whole
 * area.
 */
#include "editor/VarnContent.h"

#include "editor/ValueTexts.h"
#include "engine/VarnEngine.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/TrackedText.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Indexed by the semitones above whole octaves, 1 to 11.
const char* const intervalNames[12] = {
    "",        "SEGUNDA MENOR", "SEGUNDA",     "TERCERA MENOR", "TERCERA MAYOR", "CUARTA",
    "TRITONO", "QUINTA",        "SEXTA MENOR", "SEXTA",         "SEPTIMA MENOR", "SEPTIMA MAYOR",
};
} // namespace

juce::String pitchReadoutText (float pitch, float mode)
{
    const auto n = juce::roundToInt (pitch);
    const auto m = juce::roundToInt (mode);

    // The octaver text is fixed, so this test comes before pitch is looked at.
    if (m == VoiceMode::octaver)
        return "OCTAVA ABAJO + ARRIBA";

    // Returning here keeps the zero case out of the interval logic below. It also applies to
    // harmony mode, where a pitch that rounds to 0 gets no "+ " prefix.
    if (n == 0)
        return "VOZ ORIGINAL";

    const auto k = std::abs (n);
    // q counts whole octaves and r the semitones left over: 19 gives q = 1 and r = 7, so "QUINTA +
    // OCTAVA ARRIBA", and -12 gives q = 1 and r = 0, so "OCTAVA ABAJO".
    const auto q = k / 12;
    const auto r = k % 12;

    juce::String text;

    // The wording fits shifts of up to 24 semitones either way. A wider pitch range would need new
    // texts, as two or more whole octaves share one name and a remainder mentions a single octave.
    if (r == 0)
        text = q == 1 ? "OCTAVA" : "2 OCTAVAS";
    else
        text = juce::String (intervalNames[r]) + (q >= 1 ? " + OCTAVA" : "");

    text << (n > 0 ? " ARRIBA" : " ABAJO");

    return m == VoiceMode::harmony ? "+ " + text : text;
}

juce::String formantReadoutText (float formant, float link)
{
    // Link is tested first, so the formant value has no influence on the text while it is on.
    if (link > 0.5f)
        return "SIGUE AL TONO";

    if (formant > 0.05f)
        return fromUtf8 ("VOZ M\xc3\x81S FINA");

    if (formant < -0.05f)
        return fromUtf8 ("VOZ M\xc3\x81S GRUESA");

    return "VOZ NATURAL";
}

void VarnContent::paint (juce::Graphics& g)
{
    using namespace zeb::zeb_default;

    // The full-size glows and panels cost most of a paint; they are drawn once per theme and
    // scale into an image of device pixels, which is then copied pixel for pixel.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The key must hold everything paintBackground depends on. If that method starts to use
    // another changing value, add it here, or the old image stays on screen after a change.
    const BackgroundKey key { scale,      lightTheme.load(), getAccents().primary, getAccents().secondary,
                              getWidth(), getHeight() };

    // The scale sizes the image and is later inverted, so zero, infinite or NaN scales and empty
    // bounds take the direct path below.
    if (scale > 0.0f && std::isfinite (scale) && getWidth() > 0 && getHeight() > 0)
    {
        if (backgroundImage.isNull() || ! (key == backgroundKey))
        {
            // Opaque, so that it is copied rather than blended; the pixels a fractional edge
            // covers in part lie over the background the editor fills beneath the content.
            backgroundImage =
                juce::Image (juce::Image::RGB, (int) std::ceil ((float) getWidth() * scale),
                             (int) std::ceil ((float) getHeight() * scale), false, juce::SoftwareImageType());
            juce::Graphics cache (backgroundImage);
            // The image is created without clearing and its size is rounded up, so the fill runs
            // before the transform to reach every pixel. At scale 1.33 the 1100 px width needs
            // 1463 columns, and the scaled drawing does not quite fill a partial edge column.
            cache.fillAll (getPalette().background);
            cache.addTransform (juce::AffineTransform::scale (scale));
            paintBackground (cache);
            backgroundKey = key;
        }

        juce::Graphics::ScopedSaveState state (g);
        // Cancels the device scale: at scale 2 the 2200 px image is drawn at half size and lands
        // one to one on the physical pixels. The saved state ends with this block, so the readouts
        // are drawn in normal coordinates again.
        g.addTransform (juce::AffineTransform::scale (1.0f / scale));
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageAt (backgroundImage, 0, 0);
    }
    else
    {
        paintBackground (g);
    }

    paintReadouts (g);
}

void VarnContent::paintBackground (juce::Graphics& g) const
{
    using namespace zeb::zeb_default;

    const auto& palette = getPalette();
    const auto& accents = getAccents();
    const bool light = lightTheme.load();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Rectangle<float> all (0.0f, 0.0f, w, h);

    g.setColour (palette.background);
    g.fillRect (all);

    // A radial glow whose second point sets the radius: at w = 1100 it is centred on x = 132 at
    // the top edge and fades out after about 710 px. Both glows are translucent, so they follow
    // the background fill and precede the panels.
    g.setGradientFill (juce::ColourGradient (accents.primary.withAlpha ((juce::uint8) (light ? 41 : 33)), 0.12f * w,
                                             0.0f, accents.primary.withAlpha (0.0f), 0.12f * w + 700.0f, 120.0f, true));
    g.fillRect (all);

    g.setGradientFill (juce::ColourGradient (accents.secondary.withAlpha ((juce::uint8) 41), 0.92f * w, h,
                                             accents.secondary.withAlpha (0.0f), 0.92f * w + 800.0f, h - 120.0f, true));
    g.fillRect (all);

    // The panels frame the controls placed by resized; this middle pair of edges, 22 to 322, holds
    // the pitch knob, the engine switch and the pitch readout.
    drawPanel (g, { 22.0f, 110.0f, 300.0f, 370.0f }, 14.0f);
    drawPanel (g, { 335.0f, 110.0f, 430.0f, 370.0f }, 14.0f);
    drawPanel (g, { 778.0f, 110.0f, 300.0f, 370.0f }, 14.0f);
    drawPanel (g, { 22.0f, 494.0f, 1056.0f, 148.0f }, 14.0f);

    const auto captionFont = zeb::makeFont (10.0f, 2);
    g.setColour (palette.textSecondary);
    zeb::drawTrackedText (g, "VOICE SHAPE", { 354.0f, 124.0f, 200.0f, 14.0f }, captionFont, 3.0f,
                          juce::Justification::centredLeft);
    zeb::drawTrackedText (g, "CHARACTER", { 44.0f, 510.0f, 200.0f, 14.0f }, captionFont, 3.0f,
                          juce::Justification::centredLeft);

    // The footer lies clear of the readouts, so drawing it before them changes no pixel.
    g.setColour (palette.outline);
    g.fillRect (0.0f, 664.0f, w, 1.0f);

    const auto footerFont = zeb::makeFont (10.5f, 0);
    // Both footer texts share this strip, 26 px in from either side, and differ only in
    // justification.
    const juce::Rectangle<float> footer (26.0f, 664.0f, juce::jmax (w - 52.0f, 0.0f), 36.0f);
    g.setColour (palette.textSecondary);
    zeb::drawTrackedText (g, "ZEB-VARN   v1.0.0", footer, footerFont, 3.5f, juce::Justification::centredLeft);
    zeb::drawTrackedText (g, "BE ANY VOICE.", footer, footerFont, 3.5f, juce::Justification::centredRight);
}

void VarnContent::paintReadouts (juce::Graphics& g) const
{
    using namespace zeb::zeb_default;

    const auto& accents = getAccents();
    const bool light = lightTheme.load();
    const auto readoutFont = zeb::makeFont (11.0f, 2);

    // The light theme mixes the accent 42 % towards black, so an opaque channel of 200 becomes
    // about 116; the formant colour below is darkened by 30 %.
    g.setColour (light ? accents.primary.interpolatedWith (juce::Colours::black, 0.42f) : accents.primary);
    zeb::drawTrackedText (g,
                          pitchReadoutText (parameterValue (ParameterIds::pitch), parameterValue (ParameterIds::mode)),
                          { 22.0f, 404.0f, 300.0f, 16.0f }, readoutFont, 3.5f, juce::Justification::centred);

    g.setColour (light ? accents.secondary.interpolatedWith (juce::Colours::black, 0.3f) : accents.secondary);
    zeb::drawTrackedText (
        g, formantReadoutText (parameterValue (ParameterIds::formant), parameterValue (ParameterIds::link)),
        { 778.0f, 404.0f, 300.0f, 16.0f }, readoutFont, 3.5f, juce::Justification::centred);
}

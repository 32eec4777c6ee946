/*
 * Lays out and paints the bar across the top of the editor. The controls are child components
 * pinned to the right edge, while the backdrop, logo, wordmark and subtitle are drawn straight
 * into the bar. Painting reads the shared lightTheme flag, the palette and the accents afresh, so
 * a theme change needs only a repaint here. The wordmark step sets the font and baseline members
 * before anything else, because the measuring and outlining helpers read them.
 */
#include "kit/Header.h"

#include "BinaryData.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/TrackedText.h"

namespace zeb::zeb_default
{
namespace
{
// The kit's family prefix: the wordmark's head and hinge always come from it, never from the title.
const juce::String familyPrefix ("ZEB");

// Same hue, saturation raised by 40 %, brightness down to 55 %: the logo for light backgrounds.
juce::Image makeTintedCopy (const juce::Image& source)
{
    // Copies of a juce::Image share their pixels, so a deep copy is needed to leave the source
    // logo unchanged.
    auto tinted = source.createCopy();
    juce::Image::BitmapData pixels (tinted, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            float hue, saturation, brightness;
            c.getHSB (hue, saturation, brightness);
            // The cap matters because the boost can overshoot: a saturation of 0.8 becomes 1.12
            // and is cut to 1. Pure greys have no saturation and only darken.
            pixels.setPixelColour (
                x, y, juce::Colour (hue, juce::jmin (1.0f, 1.4f * saturation), 0.55f * brightness, c.getAlpha()));
        }
    }

    return tinted;
}
} // namespace

Header::Header (juce::String titleToUse, juce::String subtitleToUse)
    : title (std::move (titleToUse)),
      subtitle (std::move (subtitleToUse))
{
    for (auto* child :
         std::initializer_list<juce::Component*> { &presetBox, &prevButton, &nextButton, &themeToggle, &menuButton })
        addAndMakeVisible (child);
}

Header::~Header() = default;

void Header::resized()
{
    // Offsets count back from the right edge and leave 8 px between neighbours: the preset box
    // ends at w - 218 and the previous button starts at w - 210. Widening one control means moving
    // those to its left.
    const int w = getWidth();
    menuButton.setBounds (w - 56, 28, 34, 34);
    themeToggle.setBounds (w - 126, 28, 62, 34);
    nextButton.setBounds (w - 168, 28, 34, 34);
    prevButton.setBounds (w - 210, 28, 34, 34);
    presetBox.setBounds (w - presetBoxWidth - 218, 28, presetBoxWidth, 34);
}

float Header::measureWidth (const juce::String& text) const
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (wordmarkFont, text, 0.0f, 0.0f);
    // Passing true counts whitespace too. An empty text measures 0, which the wordmark relies on
    // when the title has no tail.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

juce::Path Header::glyphPath (const juce::String& text, float x) const
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (wordmarkFont, text, x, baseline);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

void Header::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto m = w / 2.0f;
    const bool light = lightTheme.load();
    const auto& palette = getPalette();
    const auto& accents = getAccents();

    if (light)
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.85f), 0.0f, 0.0f,
                                                 juce::Colours::white.withAlpha (0.35f), 0.0f, h, false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.35f), 0.0f, 0.0f,
                                                 juce::Colours::black.withAlpha (0.0f), 0.0f, h, false));
    g.fillRect (0.0f, 0.0f, w, h);

    g.setColour (palette.outline);
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);

    juce::Path trapezoid;
    trapezoid.startNewSubPath (m - 220.0f, 0.0f);
    trapezoid.lineTo (m + 220.0f, 0.0f);
    trapezoid.lineTo (m + 189.0f, h);
    trapezoid.lineTo (m - 189.0f, h);
    trapezoid.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (light ? 0x0a141e46u : 0x09ffffffu), 0.0f, 0.0f,
                                             juce::Colour (0x00000000u), 0.0f, h, false));
    g.fillPath (trapezoid);

    // Transparent at both ends and at full strength from m - 76 to m + 76 (30 % and 70 % of 380
    // px). It is drawn after the outline, so it covers that line in the middle of the bar.
    juce::ColourGradient separator (accents.primary.withAlpha (0.0f), m - 190.0f, 0.0f,
                                    accents.secondary.withAlpha (0.0f), m + 190.0f, 0.0f, false);
    separator.addColour (0.3, accents.primary);
    separator.addColour (0.7, accents.secondary);
    g.setGradientFill (separator);
    g.fillRect (m - 190.0f, h - 2.0f, 380.0f, 2.0f);

    paintLogo (g);
    paintWordmark (g, m);

    g.setColour (light ? accents.primary.interpolatedWith (juce::Colours::black, 0.35f) : accents.primary);
    drawTrackedText (g, subtitle, { m - 217.0f, 62.0f, 440.0f, 16.0f }, makeFont (11.5f, 1), 6.0f,
                     juce::Justification::centred);
}

void Header::paintLogo (juce::Graphics& g)
{
    auto* gfx = SharedGfx::getInstance();

    if (gfx == nullptr)
        return;

    // Loaded and recoloured once per process; a failed load is retried on the next paint.
    if (gfx->logoImage.isNull())
    {
        gfx->logoImage =
            juce::ImageCache::getFromMemory (BinaryData::qorvist_logo_png, BinaryData::qorvist_logo_pngSize);

        if (gfx->logoImage.isValid())
            gfx->tintedLogoImage = makeTintedCopy (gfx->logoImage);
    }

    const auto& image = lightTheme.load() ? gfx->tintedLogoImage : gfx->logoImage;

    if (! image.isValid())
        return;

    // Fixes the height at 36 px and keeps the aspect ratio: a 200 x 100 image is drawn 72 px wide.
    const auto width = (float) image.getWidth() * 36.0f / (float) image.getHeight();
    g.drawImage (image, { 26.0f, 27.0f, width, 36.0f }, juce::RectanglePlacement::centred);
}

void Header::paintWordmark (juce::Graphics& g, float centreX)
{
    wordmarkFont = makeFont (46.0f, 2);
    // Places the middle of the ascent-to-descent box at y = 34, whatever the font's metrics are.
    baseline = 34.0f + (wordmarkFont.getAscent() - wordmarkFont.getDescent()) / 2.0f;

    const auto head = familyPrefix.dropLastCharacters (1);
    const auto hingeLetter = familyPrefix.getLastCharacters (1);
    const auto hinge = hingeLetter + "-";

    // Only what follows the first dash of the title is used: "X-ONE-TWO" gives the tail "ONE-TWO",
    // and a title without a dash leaves just the prefix and its dash.
    const auto dash = title.indexOf ("-");
    const auto tail = dash >= 0 ? title.substring (dash + 1) : juce::String();

    const auto wHead = measureWidth (head);
    const auto wHinge = measureWidth (hingeLetter) + measureWidth ("-");
    const auto wTail = measureWidth (tail);

    // The 1 px taken off is the total overlap: the hinge starts 0.5 px early and the tail 1 px
    // early, so neighbouring parts overlap by half a pixel and the whole stays centred.
    const auto x0 = centreX - (wHead + wHinge + wTail - 1.0f) / 2.0f;
    const auto tailX = x0 + wHead + wHinge - 1.0f;
    const bool light = lightTheme.load();
    const auto textColour = light ? getPalette().text : juce::Colour (0xffe6e9f0);
    const auto& accents = getAccents();

    const auto headPath = glyphPath (head, x0);
    const auto tailPath = glyphPath (tail, tailX);

    if (! light)
    {
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillPath (headPath, juce::AffineTransform::translation (0.0f, 2.0f));
        g.fillPath (tailPath, juce::AffineTransform::translation (0.0f, 2.0f));
    }

    g.setColour (textColour);
    g.fillPath (headPath);

    const auto hingePath = glyphPath (hinge, x0 + wHead - 0.5f);
    const auto hingeBounds = hingePath.getBounds();
    juce::DropShadow (accents.primary.withAlpha ((juce::uint8) 140), 14, {}).drawForPath (g, hingePath);
    g.setGradientFill (juce::ColourGradient (accents.primary, 0.0f, hingeBounds.getY(), accents.secondary, 0.0f,
                                             hingeBounds.getBottom(), false));
    g.fillPath (hingePath);

    // Filled after the hinge so that the hinge's glow lies behind the tail's letters.
    g.setColour (textColour);
    g.fillPath (tailPath);
}
} // namespace zeb::zeb_default

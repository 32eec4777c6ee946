#include "kit/Header.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/WidgetFixture.h"

#include <gtest/gtest.h>

#include <optional>

using zeb::zeb_default::Header;

TEST (Header, ControlsRowFromTheRightEdge)
{
    const struct
    {
        int width;
        int presetX;
    } cases[] = { { 1100, 732 }, { 600, 232 }, { 368, 0 }, { 300, -68 } };

    for (const auto& c : cases)
    {
        Header header ("ZEB-VARN", "SUBTITLE");
        header.setBounds (0, 0, c.width, 92);
        const int w = c.width;
        SCOPED_TRACE (w);

        EXPECT_EQ (header.presetBox.getBounds(), juce::Rectangle<int> (c.presetX, 28, 150, 34));
        EXPECT_EQ (header.prevButton.getBounds(), juce::Rectangle<int> (w - 210, 28, 34, 34));
        EXPECT_EQ (header.nextButton.getBounds(), juce::Rectangle<int> (w - 168, 28, 34, 34));
        EXPECT_EQ (header.themeToggle.getBounds(), juce::Rectangle<int> (w - 126, 28, 62, 34));
        EXPECT_EQ (header.menuButton.getBounds(), juce::Rectangle<int> (w - 56, 28, 34, 34));
    }

    // Children in z-order: the preset box at the bottom, the menu button on top.
    Header header ("ZEB-VARN", "SUBTITLE");
    ASSERT_EQ (header.getNumChildComponents(), 5);
    EXPECT_EQ (header.getChildComponent (0), &header.presetBox);
    EXPECT_EQ (header.getChildComponent (3), &header.themeToggle);
    EXPECT_EQ (header.getChildComponent (4), &header.menuButton);
    EXPECT_TRUE (header.menuButton.isVisible());
}

namespace
{
juce::Image renderHeader (const juce::String& title, bool light, std::optional<juce::Colour> backdrop = {})
{
    ScopedTheme theme (light);
    Header header (title, "PITCH & FORMANT SHIFTER");
    header.setBounds (0, 0, 1100, 92);
    // The bar alone, without the controls row.
    return kittest::render (
        1100, 92, [&] (juce::Graphics& g) { header.paint (g); },
        backdrop.value_or (zeb::zeb_default::getPalette().background));
}

// Pixels in the area that stand out from the same row at x 200, where only the bar's
// vertical background gradient lies.
int inkedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), image.getPixelAt (200, y)) > 40)
                ++count;
    return count;
}

// Leftmost and rightmost inked columns of the wordmark's band (y 14 to 54).
juce::Range<int> wordmarkExtent (const juce::Image& image)
{
    int first = -1, last = -1;
    for (int x = 150; x < 950; ++x)
        if (inkedPixels (image, { x, 14, 1, 40 }) > 0)
        {
            if (first < 0)
                first = x;
            last = x;
        }
    return { first, last + 1 };
}

// First and last columns of the wordmark holding strongly blue pixels: the hinge's accent fill.
juce::Range<int> accentColumns (const juce::Image& image, juce::Range<int> extent)
{
    int first = -1, last = -1;
    for (int y = 14; y < 54; ++y)
        for (int x = extent.getStart(); x < extent.getEnd(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getBlue() > 200 && c.getBlue() > c.getRed() + 60)
            {
                first = first < 0 ? x : juce::jmin (first, x);
                last = juce::jmax (last, x);
            }
    return { first, last + 1 };
}
} // namespace

TEST (Header, DrawsLogoWordmarkAndSubtitleInBothThemes)
{
    const juce::Rectangle<int> logo (26, 27, 90, 36), wordmark (350, 14, 400, 40), subtitle (333, 62, 434, 16);

    for (bool light : { false, true })
    {
        const auto image = renderHeader ("ZEB-VARN", light);
        SCOPED_TRACE (light ? "light" : "dark");
        EXPECT_GT (inkedPixels (image, logo), 200);
        EXPECT_GT (inkedPixels (image, wordmark), 2000);
        EXPECT_GT (inkedPixels (image, subtitle), 100);

        // Nothing is drawn between the logo and the wordmark.
        EXPECT_EQ (inkedPixels (image, { 130, 10, 60, 70 }), 0);

        // The wordmark is centred on the bar within a couple of pixels.
        const auto extent = wordmarkExtent (image);
        EXPECT_NEAR ((extent.getStart() + extent.getEnd()) / 2.0, 550.0, 3.0);

        // Only the hinge is inked in the accents: strongly blue pixels lie between the head and the tail.
        const auto accent = accentColumns (image, extent);
        EXPECT_GT (accent.getStart(), extent.getStart() + 25);
        EXPECT_LT (accent.getEnd(), extent.getEnd() - 60);
        EXPECT_GT (accent.getLength(), 20);
    }
}

TEST (Header, WordmarkHeadAndHingeComeFromThePrefix)
{
    for (bool light : { false, true })
    {
        SCOPED_TRACE (light ? "light" : "dark");
        const auto full = renderHeader ("ZEB-VARN", light);

        // Only the text after the first "-" is taken from the title.
        EXPECT_EQ (kittest::maxDifference (full, renderHeader ("XYZ-VARN", light)), 0);
        EXPECT_EQ (kittest::maxDifference (renderHeader ("ZEB", light), renderHeader ("ZEB-", light)), 0);

        // Without a tail the shorter mark is still centred, and narrower.
        const auto fullExtent = wordmarkExtent (full);
        const auto headOnly = wordmarkExtent (renderHeader ("ZEB", light));
        EXPECT_LT (headOnly.getLength() + 60, fullExtent.getLength());
        EXPECT_NEAR ((headOnly.getStart() + headOnly.getEnd()) / 2.0, 550.0, 3.0);
    }
}

TEST (Header, LogoIsLoadedOnceAndTintedForTheLightTheme)
{
    renderHeader ("ZEB-VARN", false);
    auto* gfx = zeb::SharedGfx::getInstance();
    ASSERT_NE (gfx, nullptr);
    ASSERT_TRUE (gfx->logoImage.isValid());
    ASSERT_TRUE (gfx->tintedLogoImage.isValid());
    const auto logo = gfx->logoImage;
    const auto tinted = gfx->tintedLogoImage;

    renderHeader ("ZEB-VARN", true);
    EXPECT_TRUE (gfx->logoImage == logo); // same pixel data: not loaded again
    EXPECT_TRUE (gfx->tintedLogoImage == tinted);
    EXPECT_FALSE (tinted == logo);

    // Every opaque pixel keeps its hue, gains 40 % saturation (at most 1) and keeps 55 % of its brightness.
    int checked = 0;
    for (int y = 0; y < logo.getHeight(); y += 3)
        for (int x = 0; x < logo.getWidth(); x += 3)
        {
            const auto a = logo.getPixelAt (x, y), b = tinted.getPixelAt (x, y);
            ASSERT_EQ (a.getAlpha(), b.getAlpha());
            if (a.getAlpha() != 255)
                continue;

            ++checked;
            EXPECT_NEAR (b.getBrightness(), 0.55f * a.getBrightness(), 0.01f) << x << ", " << y;
            if (a.getSaturation() > 0.2f && a.getBrightness() > 0.3f)
            {
                EXPECT_NEAR (b.getSaturation(), juce::jmin (1.0f, 1.4f * a.getSaturation()), 0.04f) << x << ", " << y;
                EXPECT_NEAR (b.getHue(), a.getHue(), 0.02f) << x << ", " << y;
            }
        }
    EXPECT_GT (checked, 100);
}

TEST (Header, DarkThemeShadowsHeadAndTailButNotTheHinge)
{
    // Over a white backdrop the black shadow stands out just below the baseline, where the glyphs end.
    const auto font = zeb::makeFont (46.0f, 2);
    const auto row = (int) std::floor (34.0f + (font.getAscent() - font.getDescent()) / 2.0f) + 1;

    for (bool light : { false, true })
    {
        SCOPED_TRACE (light ? "light" : "dark");
        const auto image = renderHeader ("ZEB-VARN", light, juce::Colours::white);
        const auto extent = wordmarkExtent (image);
        const auto accent = accentColumns (image, extent);
        ASSERT_FALSE (accent.isEmpty());

        const auto shadowed = [&] (int from, int to) {
            int count = 0;
            for (int x = from; x < to; ++x)
                if (const auto c = image.getPixelAt (x, row); juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) < 0x70)
                    ++count;
            return count;
        };

        const int head = shadowed (extent.getStart(), accent.getStart() - 3);
        const int hinge = shadowed (accent.getStart() + 3, accent.getEnd() - 3);
        const int tail = shadowed (accent.getEnd() + 3, extent.getEnd());

        EXPECT_EQ (hinge, 0);
        EXPECT_EQ (head > 5, ! light) << head;
        EXPECT_EQ (tail > 10, ! light) << tail;
        if (light)
        {
            EXPECT_EQ (head + tail, 0);
        }
    }
}

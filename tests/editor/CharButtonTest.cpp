/*
 * Drives a character button without a window, by handing it made-up mouse events and by painting
 * it into an image. The click tests look at the calls onClick receives and at the state left
 * behind, and the hover test counts repaints. The look tests go through CharButtonProbe, which
 * passes the hover state in as an argument, then compare single pixels with colours composed from
 * the current palette and accents. Those colours depend on the theme, so each look test sets its
 * theme before it reads the palette.
 */
#include "editor/CharButton.h"
#include "kit/WidgetFixture.h"

#include <gtest/gtest.h>

#include <vector>

// Paints a button as if the mouse were or were not over it: headless, JUCE has no mouse to ask.
struct CharButtonProbe
{
    // The image has the button's own size, so pixel coordinates in the tests are the button's
    // local coordinates. The background lies under the translucent parts, which lets a test
    // predict a pixel by overlaying the same layers on it.
    static juce::Image render (CharButton& button, bool mouseOver, juce::Colour background)
    {
        return kittest::render (
            button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) { button.paintPill (g, mouseOver); },
            background);
    }
};

namespace
{
struct ClickCase
{
    float x, y;
    bool calls;
};
} // namespace

TEST (CharButton, ReleaseInsideCallsOnClickWithItsIndexAndKeepsActive)
{
    // The button is 66 by 28 and its far edges are exclusive: (65, 27) still counts as inside,
    // while x = 66 or y = 28 is outside, as is any negative coordinate.
    const ClickCase cases[] = {
        { 0.0f, 0.0f, true },    { 65.0f, 27.0f, true },  { 33.0f, 14.0f, true },  { 66.0f, 14.0f, false },
        { 33.0f, 28.0f, false }, { -1.0f, 14.0f, false }, { 33.0f, -3.0f, false },
    };

    for (const bool active : { false, true })
        for (const auto& c : cases)
        {
            CharButton button (3, "DEMON");
            button.setBounds (0, 0, 66, 28);
            button.active = active;
            std::vector<int> calls;
            button.onClick = [&] (int index) { calls.push_back (index); };

            button.mouseUp (mouseAt (button, c.x, c.y));

            // Comparing the whole list catches a second call as well as a missing or wrong one: an
            // inside release must leave exactly one entry, the index 3.
            EXPECT_EQ (calls, c.calls ? std::vector<int> { 3 } : std::vector<int> {}) << c.x << ", " << c.y;
            EXPECT_EQ (button.active, active) << "the tick alone changes active";
        }
}

TEST (CharButton, WithoutOnClickAReleaseDoesNothing)
{
    CharButton button (1, "KID");
    button.setBounds (0, 0, 44, 28);
    // The point is inside the bounds, so this release reaches the click path while onClick is
    // still unset.
    button.mouseUp (mouseAt (button, 10.0f, 10.0f));
    EXPECT_FALSE (button.active);
    EXPECT_EQ (button.index, 1);
    EXPECT_EQ (button.label, "KID");
}

TEST (CharButton, EnterAndExitRepaint)
{
    CharButton button (2, "GIANT");
    button.setBounds (0, 0, 62, 28);
    // Attached after setBounds, so repaints caused by sizing the button are not in the count.
    auto& counter = RepaintCounter::attachTo (button);

    button.mouseEnter (mouseAt (button, 5.0f, 5.0f));
    EXPECT_EQ (counter.count, 1);
    button.mouseExit (mouseAt (button, -5.0f, 5.0f));
    EXPECT_EQ (counter.count, 2);
}

TEST (CharButton, BorderShowsActiveHoverAndRestingLooks)
{
    using namespace zeb::zeb_default;

    for (const bool light : { false, true })
    {
        ScopedTheme theme (light);
        const auto& palette = getPalette();
        const auto primary = getAccents().primary;
        const auto background = palette.background;

        // The left edge at mid height: pixel column 1 holds the border (x 1 to 2 for 1 px, 0.5 to
        // 2.5 for 2 px) over half of the body's fill (from x 1.5) and, when active, the glow.
        const auto edge = [&] (juce::Colour glow, juce::Colour fill, juce::Colour border) {
            // The layers go on in painting order. The hover border has alpha 153 of 255, so 40% of
            // what lies beneath shows through, and the half-covered fill has to be part of the
            // expected colour.
            return background.overlaidWith (glow).overlaidWith (fill.withMultipliedAlpha (0.5f)).overlaidWith (border);
        };

        struct LookCase
        {
            const char* name;
            bool active, mouseOver;
            juce::Colour edge, centreFill;
        };

        const auto hoverFill = palette.controlFill.interpolatedWith (primary, 0.08f);
        // The two active cases expect identical colours: once a button is active, hovering changes
        // neither its border nor its fill.
        const LookCase cases[] = {
            { "active", true, false, edge (primary.withAlpha ((juce::uint8) 56), palette.controlFill, primary),
              palette.controlFill },
            { "active under the mouse", true, true,
              edge (primary.withAlpha ((juce::uint8) 56), palette.controlFill, primary), palette.controlFill },
            { "hovered", false, true,
              edge (juce::Colours::transparentBlack, hoverFill, primary.withAlpha ((juce::uint8) 153)), hoverFill },
            { "resting", false, false, edge (juce::Colours::transparentBlack, palette.controlFill, palette.outline),
              palette.controlFill },
        };

        for (const auto& c : cases)
        {
            CharButton button (4, "CHIPMUNK");
            button.setBounds (0, 0, 88, 28);
            button.active = c.active;
            const auto image = CharButtonProbe::render (button, c.mouseOver, background);

            EXPECT_COLOUR_NEAR (image.getPixelAt (1, 14), c.edge, 4) << c.name << (light ? " light" : " dark");
            // Body well inside, left of the caption.
            EXPECT_COLOUR_NEAR (image.getPixelAt (6, 14), background.overlaidWith (c.centreFill), 2) << c.name;
            // Pixel column 0: the glow of the whole bounds and the outer half pixel of the 2 px border.
            const auto outside = image.getPixelAt (0, 14);
            // Only the 2 px border reaches column 0, covering x 0.5 to 1. The 1 px border starts
            // at x 1, so an inactive button leaves plain background here.
            if (c.active)
                EXPECT_COLOUR_NEAR (outside,
                                    background.overlaidWith (primary.withAlpha ((juce::uint8) 56))
                                        .overlaidWith (primary.withMultipliedAlpha (0.5f)),
                                    4)
                    << c.name;
            else
                EXPECT_COLOUR_NEAR (outside, background, 2) << c.name;
        }
    }
}

TEST (CharButton, ActiveCaptionIsTheTextColour)
{
    using namespace zeb::zeb_default;
    ScopedTheme theme (false);
    const auto& palette = getPalette();

    // The caption's darkest or brightest ink, compared with the two caption colours.
    const auto captionInk = [&] (bool active) {
        CharButton button (6, "FEMALE");
        button.setBounds (0, 0, 66, 28);
        button.active = active;
        const auto image = CharButtonProbe::render (button, false, palette.background);
        const auto fill = palette.background.overlaidWith (palette.controlFill);
        // Glyph edges are blends of text and fill, so the pixel farthest from the fill is the
        // nearest to the pure caption colour. If no caption were drawn, the result would stay the
        // fill itself.
        juce::Colour best = fill;
        for (int y = 8; y < 20; ++y)
            for (int x = 12; x < 54; ++x)
                if (kittest::colourDistance (image.getPixelAt (x, y), fill) > kittest::colourDistance (best, fill))
                    best = image.getPixelAt (x, y);
        return best;
    };

    EXPECT_COLOUR_NEAR (captionInk (true), palette.text, 24);
    EXPECT_COLOUR_NEAR (captionInk (false), palette.textSecondary, 24);
}

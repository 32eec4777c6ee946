/*
 * Exercises the header's small controls without opening a window: mouse releases are passed
 * straight to mouseUp, and drawing goes into images whose pixels are compared with the palette.
 * The theme is a process-wide flag that both the toggle and the drawing code use, so tests that
 * depend on it first select one through ScopedTheme. Click tests count callbacks and read the
 * saved theme file, while drawing tests probe single pixels chosen to lie clearly on or off a
 * shape.
 */
#include "kit/HeaderControls.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/WidgetFixture.h"

#include <gtest/gtest.h>

using namespace zeb::zeb_default;

namespace
{
juce::File themeFile()
{
    return getThemeFile();
}
} // namespace

TEST (HeaderControls, ReleaseRules)
{
    ScopedTheme dark (false);

    // IconButton tests the release position; ThemeToggle and PresetBox take every mouse-up.
    const struct
    {
        float x, y;
        // Applies to IconButton alone. Bounds include 0 but exclude 34, so a release at (33, 33)
        // counts and one at (34, 10) does not.
        bool inside;
    } releases[] = { { 0, 0, true },    { 33, 33, true },  { 34, 10, false },
                     { 10, 34, false }, { -1, 10, false }, { 10, -5, false } };

    for (const auto& r : releases)
    {
        SCOPED_TRACE (juce::String (r.x) + ", " + juce::String (r.y));
        int clicks = 0, changes = 0, opens = 0;

        IconButton button (IconButton::next);
        button.setBounds (0, 0, 34, 34);
        button.onClick = [&] { ++clicks; };
        button.mouseUp (mouseAt (button, r.x, r.y));
        EXPECT_EQ (clicks, r.inside ? 1 : 0);

        ThemeToggle toggle;
        toggle.setBounds (0, 0, 34, 34);
        toggle.onChange = [&] { ++changes; };
        // Read afresh on each pass, because every release flips the shared flag and the starting
        // theme alternates from one row to the next.
        const bool before = lightTheme.load();
        toggle.mouseUp (mouseAt (toggle, r.x, r.y));
        EXPECT_EQ (changes, 1);
        EXPECT_NE (lightTheme.load(), before);

        PresetBox box;
        box.setBounds (0, 0, 34, 34);
        box.onClick = [&] { ++opens; };
        box.mouseUp (mouseAt (box, r.x, r.y));
        EXPECT_EQ (opens, 1);
    }
}

TEST (HeaderControls, ThemeToggleFlipsAndWritesTheWord)
{
    ScopedTheme dark (false);
    ThemeToggle toggle; // no onChange: still flips and writes
    toggle.setBounds (0, 0, 62, 34);

    toggle.mouseUp (mouseAt (toggle, 5, 5));
    EXPECT_TRUE (lightTheme.load());
    EXPECT_EQ (themeFile().loadFileAsString(), "light");
    // Five bytes means the bare word, with no line break or byte order mark. The shorter word
    // below also proves that the file is replaced: leftovers would make it longer than four bytes.
    EXPECT_EQ (themeFile().getSize(), 5);

    int changes = 0;
    toggle.onChange = [&] {
        ++changes;
        // Checked inside the callback to pin the order: the file already holds the new word when
        // listeners are told.
        EXPECT_EQ (themeFile().loadFileAsString(), "dark");
    };
    toggle.mouseUp (mouseAt (toggle, 5, 5));
    EXPECT_FALSE (lightTheme.load());
    EXPECT_EQ (themeFile().getSize(), 4);
    EXPECT_EQ (changes, 1);
}

TEST (HeaderControls, ButtonsWithoutHooksIgnoreClicks)
{
    IconButton button (IconButton::menu);
    PresetBox box;
    button.setBounds (0, 0, 34, 34);
    box.setBounds (0, 0, 150, 34);
    // Calling an empty std::function would throw.
    EXPECT_NO_THROW (button.mouseUp (mouseAt (button, 5, 5)));
    EXPECT_NO_THROW (box.mouseUp (mouseAt (box, 5, 5)));
}

TEST (HeaderControls, PresetBoxRepaintsOnlyOnANewName)
{
    PresetBox box;
    box.setBounds (0, 0, 150, 34);
    auto& repaints = RepaintCounter::attachTo (box);
    // The preset name and the component's own name are separate. This one is kept to show that
    // setName on the box leaves it alone.
    const auto componentName = box.juce::Component::getName();

    // The box already starts out with this name, so setting it changes nothing and must not
    // repaint.
    box.setName ("Default");
    EXPECT_EQ (repaints.count, 0);

    box.setName ("Chipmunk");
    EXPECT_EQ (repaints.count, 1);
    EXPECT_EQ (box.getPresetName(), "Chipmunk");
    EXPECT_EQ (box.juce::Component::getName(), componentName);

    box.setName ("Chipmunk");
    EXPECT_EQ (repaints.count, 1);
}

TEST (HeaderControls, HoverBorderIsTheAccent)
{
    for (bool light : { false, true })
    {
        ScopedTheme theme (light);
        const auto& p = getPalette();
        const auto primary = getAccents().primary;

        // The middle of the top edge: the 1 px border covers row 0 fully, the body half of it.
        const auto edgePixel = [&] (bool hovered) {
            juce::Image image (juce::Image::ARGB, 34, 34, true);
            juce::Graphics g (image);
            g.fillAll (p.background);
            drawControlFrame (g, 34, 34, hovered);
            return image.getPixelAt (17, 0);
        };

        // Built up in painting order: background and body mixed equally for the half-covered row,
        // then the border colour laid on top.
        const auto underBorder = p.background.interpolatedWith (p.controlFill, 0.5f);
        SCOPED_TRACE (light ? "light" : "dark");
        // An alpha of 178 out of 255 is about 70 % of the accent. The tolerance of 4 absorbs
        // rounding in the blending.
        EXPECT_LE (colourDistance (edgePixel (true), underBorder.overlaidWith (primary.withAlpha ((juce::uint8) 178))),
                   4);
        EXPECT_LE (colourDistance (edgePixel (false), underBorder.overlaidWith (p.outline)), 4);

        // The body stays controlFill either way.
        juce::Image image (juce::Image::ARGB, 34, 34, true);
        juce::Graphics g (image);
        drawControlFrame (g, 34, 34, true);
        EXPECT_EQ (image.getPixelAt (17, 17), p.controlFill);
    }
}

TEST (HeaderControls, IconsAreDrawnInTheThemeColour)
{
    for (bool light : { false, true })
    {
        ScopedTheme theme (light);
        // Written out rather than read from the palette, so a change to the icon colour in either
        // theme fails here.
        const juce::Colour iconColour (light ? 0xff3b4458 : 0xffc9d1df);
        const auto fill = getPalette().controlFill;

        // At 34 x 34 the centre is (17, 17): a chevron's tip sits 2.5 px from it, the gear has a hole there.
        const struct
        {
            IconButton::Kind kind;
            // One pixel that the icon must cover and one that it must leave bare. The tips lie at
            // 17 - 2.5 = 14.5 and 17 + 2.5 = 19.5, hence columns 14 and 19; each chevron's bare
            // pixel is on the other side.
            juce::Point<int> ink, clear;
        } cases[] = {
            { IconButton::previous, { 14, 17 }, { 20, 17 } },
            { IconButton::next, { 19, 17 }, { 14, 17 } },
            { IconButton::menu, { 17, 11 }, { 17, 17 } }, // a tooth straight up, the hole in the middle
        };

        for (const auto& c : cases)
        {
            IconButton button (c.kind);
            button.setBounds (0, 0, 34, 34);
            const auto image = render (button);
            SCOPED_TRACE (juce::String ((int) c.kind) + (light ? " light" : " dark"));
            // Thin strokes are antialiased, so the inked pixel only has to come close, while the
            // bare one must match the fill exactly.
            EXPECT_LE (colourDistance (image.getPixelAt (c.ink.x, c.ink.y), iconColour), 40);
            EXPECT_EQ (image.getPixelAt (c.clear.x, c.clear.y), fill);
        }
    }
}

TEST (HeaderControls, ThemeToggleThumbSitsOnTheActiveSide)
{
    for (bool light : { false, true })
    {
        ScopedTheme theme (light);
        ThemeToggle toggle;
        toggle.setBounds (0, 0, 62, 34);
        const auto image = render (toggle);
        const auto fill = getPalette().controlFill;

        // Probe each half well away from its symbol: (8, 28) in L, (36, 28) in R.
        const auto left = image.getPixelAt (8, 28), right = image.getPixelAt (36, 28);
        SCOPED_TRACE (light ? "light" : "dark");
        // In the light theme the thumb covers the right half and leaves the left at the plain
        // fill; in the dark theme it is the reverse. Testing both halves rules out a thumb drawn
        // on both sides or on neither.
        EXPECT_EQ (light ? left : right, fill);
        EXPECT_GT (colourDistance (light ? right : left, fill), 100);
    }
}

TEST (HeaderControls, PresetBoxMarkIsARealGlyph)
{
    // JUCE 7 has no glyph fallback: a character the font lacks comes out as an empty box.
    const juce::String mark (juce::CharPointer_UTF8 ("\xe2\x96\xbe"));
    const auto font = zeb::makeSymbolFont (12.0f);
    juce::Array<int> glyphNumbers;
    juce::Array<float> offsets;
    font.getTypefacePtr()->getGlyphPositions (mark, glyphNumbers, offsets);
    ASSERT_EQ (glyphNumbers.size(), 1);
    // Glyph 0 is the one that fonts reserve for missing characters.
    EXPECT_NE (glyphNumbers[0], 0);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, mark, 0.0f, 0.0f);

    juce::Path outline;
    // The outline is examined as well, since a valid glyph number does not tell what shape the
    // font draws.
    glyphs.createPath (outline);
    const auto bounds = outline.getBounds();
    EXPECT_GT (bounds.getWidth(), 3.0f);
    // A downward triangle: widest at the top, ink at the centre of its bounds.
    EXPECT_TRUE (outline.contains (bounds.getCentreX(), bounds.getY() + 0.25f * bounds.getHeight()));
    // Half a pixel in from the lower left corner, a shape narrowing to a point has no ink, but a
    // filled rectangle would.
    EXPECT_FALSE (outline.contains (bounds.getX() + 0.5f, bounds.getBottom() - 0.5f));
}

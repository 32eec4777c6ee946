/*
 * Draws tracked text into images and compares them with references whose glyph positions are
 * worked out here. tracked() runs the function under test and passes on the width it returns,
 * while plain() puts each piece at a given x with no tracking. Both use the same font, colour and
 * image size, so a difference in pixels points to placement. The width is checked as well, since
 * the returned number and the drawn line could disagree.
 */
#include "kit/TrackedText.h"
#include "kit/KitFixture.h"
#include "kit/SharedGfx.h"

namespace
{
constexpr int imageWidth = 320;
constexpr int imageHeight = 60;
// Glyph edges may land a hair apart when the same text is placed by two different sums.
constexpr int tolerance = 8;

juce::Font testFont()
{
    // baselineFor() depends on this size: a different height needs a different offset there.
    return zeb::makeFont (20.0f, 0);
}

// Poppins at 20 px: ascent 15, descent 5, so the baseline sits 5 px below the area's centre.
float baselineFor (juce::Rectangle<float> area)
{
    // The 20 px line is centred, so its top is 10 above the centre and the baseline 15 below that
    // top. An area from y 10 to 50 has its centre at 30 and its baseline at 35.
    return area.getCentreY() + 5.0f;
}

juce::Image tracked (const juce::String& text, juce::Rectangle<float> area, float tracking,
                     juce::Justification justification, float* width = nullptr)
{
    return kittest::render (imageWidth, imageHeight, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::white);
        const auto w = zeb::drawTrackedText (g, text, area, testFont(), tracking, justification);

        if (width != nullptr)
            *width = w;
    });
}

// Reference drawing: each piece laid out on its own at its x, untracked.
juce::Image plain (const juce::StringArray& pieces, const juce::Array<float>& xs, float baseline)
{
    return kittest::render (imageWidth, imageHeight, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::white);
        juce::GlyphArrangement glyphs;

        // The two arrays run in parallel. A missing x would not fail: juce::Array returns 0 for an
        // index out of range, and the piece would land at the left edge.
        for (int i = 0; i < pieces.size(); ++i)
            glyphs.addLineOfText (testFont(), pieces[i], xs[i], baseline);

        glyphs.draw (g);
    });
}
} // namespace

TEST (TrackedText, ZeroTrackingPlacesTheLineByJustification)
{
    const juce::Rectangle<float> area (40.0f, 10.0f, 200.0f, 40.0f);
    const juce::String text ("PITCH 42");
    const auto natural = testFont().getStringWidthFloat (text);

    // The area runs from x 40 to 240, so lines start at 40, end at 240 or centre on 140. The top
    // and bottom flags are there to show that only the horizontal part matters: all six cases
    // expect the same baseline.
    const struct
    {
        juce::Justification justification;
        float expectedX;
    } cases[] = {
        { juce::Justification::centred, area.getCentreX() - natural / 2.0f },
        { juce::Justification::centredRight, area.getRight() - natural },
        { juce::Justification::centredLeft, area.getX() },
        { juce::Justification::topLeft, area.getX() },
        { juce::Justification::bottomRight, area.getRight() - natural },
        { juce::Justification::centredTop, area.getCentreX() - natural / 2.0f },
    };

    for (const auto& c : cases)
    {
        float width = 0.0f;
        const auto image = tracked (text, area, 0.0f, c.justification, &width);
        EXPECT_NEAR (width, natural, 0.01f) << "justification " << c.justification.getFlags();
        EXPECT_LE (kittest::maxDifference (image, plain ({ text }, { c.expectedX }, baselineFor (area))), tolerance)
            << "justification " << c.justification.getFlags();
    }
}

TEST (TrackedText, TrackingWidensTheLineAndMovesEachGlyph)
{
    const juce::Rectangle<float> area (20.0f, 10.0f, 280.0f, 40.0f);
    const auto font = testFont();
    // Measured separately: wH tells where the second letter starts, and wHI is the full untracked
    // line with any kerning in it.
    const auto wH = font.getStringWidthFloat ("H");
    const auto wHI = font.getStringWidthFloat ("HI");

    float width = 0.0f;
    const auto image = tracked ("HI", area, 2.0f, juce::Justification::centredLeft, &width);
    // Tracking goes between letters, so two letters get one gap.
    EXPECT_NEAR (width, wHI + 2.0f, 0.01f);
    EXPECT_LE (kittest::maxDifference (
                   image, plain ({ "H", "I" }, { area.getX(), area.getX() + wH + 2.0f }, baselineFor (area))),
               tolerance);

    // Right-justified, the tracked line still ends at the area's right edge.
    const auto right = tracked ("HI", area, 6.0f, juce::Justification::centredRight, &width);
    EXPECT_NEAR (width, wHI + 6.0f, 0.01f);
    // If a gap were also added after the last letter, the line would end 6 px short of the edge
    // and the images would differ.
    const auto x0 = area.getRight() - width;
    EXPECT_LE (kittest::maxDifference (right, plain ({ "H", "I" }, { x0, x0 + wH + 6.0f }, baselineFor (area))),
               tolerance);
}

TEST (TrackedText, EmptyAndSingleCharacterTextsGetNoTracking)
{
    const juce::Rectangle<float> area (20.0f, 10.0f, 200.0f, 40.0f);

    // Starts at -1 so that the 0 expected below must have been written by the call.
    float width = -1.0f;
    const auto empty = tracked ("", area, 5.0f, juce::Justification::centred, &width);
    EXPECT_EQ (width, 0.0f);
    EXPECT_TRUE (kittest::inkBounds (empty).isEmpty());

    const auto single = tracked ("W", area, 5.0f, juce::Justification::centred, &width);
    EXPECT_NEAR (width, testFont().getStringWidthFloat ("W"), 0.01f);
    // No tolerance here: without a gap to add, tracking 5 and tracking 0 must place the letter
    // identically.
    EXPECT_EQ (kittest::maxDifference (single, tracked ("W", area, 0.0f, juce::Justification::centred)), 0);
}

TEST (TrackedText, WideLineOverhangsBothSidesWhenCentred)
{
    // Only 40 px wide, from x 140 to 180, with plenty of image on both sides to catch the
    // overhang.
    const juce::Rectangle<float> area (140.0f, 10.0f, 40.0f, 40.0f);
    const juce::String text ("OVERHANG");

    float width = 0.0f;
    const auto image = tracked (text, area, 3.0f, juce::Justification::centred, &width);
    // The checks below mean something only if the line really is wider than its area.
    ASSERT_GT (width, area.getWidth());

    const auto ink = kittest::inkBounds (image);
    // The 10 px margin rules out a stray soft edge; the letters themselves have to stick out on
    // each side.
    EXPECT_LT ((float) ink.getX(), area.getX() - 10.0f);
    EXPECT_GT ((float) ink.getRight(), area.getRight() + 10.0f);
    // Not curtailed: all eight letters are there, so the ink is about as wide as the tracked line.
    EXPECT_NEAR ((float) ink.getWidth(), width, 6.0f);
}

TEST (TrackedText, CountsCodePointsForTheWidth)
{
    // A letter and a combining mark: two code points, so one gap of tracking in the width.
    const juce::String text = juce::String::charToString (0x65) + juce::String::charToString (0x301);
    const juce::Rectangle<float> area (20.0f, 10.0f, 200.0f, 40.0f);

    // Taking the difference of two widths cancels the natural width, so it doesn't matter how wide
    // the font makes the mark.
    float untracked = 0.0f, trackedWidth = 0.0f;
    tracked (text, area, 0.0f, juce::Justification::centredLeft, &untracked);
    tracked (text, area, 4.0f, juce::Justification::centredLeft, &trackedWidth);
    // Two code points give (2 - 1) * 4 = 4. Counting visible characters would give 0, and counting
    // the 3 UTF-8 bytes would give 8.
    EXPECT_NEAR (trackedWidth - untracked, 4.0f, 1.0e-4f);
}

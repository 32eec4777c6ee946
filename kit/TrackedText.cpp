/*
 * Lays the line out twice: first at the origin to measure it, then at its final position, where
 * the glyphs are spread apart before drawing.
 */
#include "kit/TrackedText.h"

namespace zeb
{

namespace
{
constexpr float unlimitedWidth = 1.0e10f;
}

float drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                       float tracking, juce::Justification justification)
{
    juce::GlyphArrangement measured;
    measured.addCurtailedLineOfText (font, text, 0.0f, 0.0f, unlimitedWidth, false);
    const auto measuredWidth = measured.getBoundingBox (0, -1, true).getWidth();

    const auto n = text.length();
    // Spacing goes between characters: four with a tracking of 2 add 6. jmax stops an empty text
    // from counting -1 gaps.
    const auto width = measuredWidth + tracking * (float) juce::jmax (0, n - 1);

    auto x = area.getX();

    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getX() + area.getWidth() / 2.0f - width / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getX() + area.getWidth() - width;

    // Centres the ascent-to-descent box: height 20, ascent 8 and descent 2 put the baseline at 10
    // + 3 = 13.
    const auto baseline = area.getY() + area.getHeight() / 2.0f + (font.getAscent() - font.getDescent()) / 2.0f;

    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, x, baseline, unlimitedWidth, false);

    for (int j = 0; j < glyphs.getNumGlyphs(); ++j)
        glyphs.moveRangeOfGlyphs (j, 1, (float) j * tracking, 0.0f);

    glyphs.draw (g, juce::AffineTransform());
    return width;
}

} // namespace zeb

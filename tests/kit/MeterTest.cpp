#include "kit/Meter.h"
#include "kit/Theme.h"
#include "kit/WidgetFixture.h"

#include <gtest/gtest.h>

using zeb::zeb_default::Meter;

TEST (Meter, SetLevelsClampsAndIgnoresSmallMoves)
{
    Meter meter ("IN");
    meter.setBounds (0, 0, 26, 116);
    auto& repaints = RepaintCounter::attachTo (meter);

    struct Step
    {
        float level, peak;
        float storedLevel, storedPeak;
        bool repaint;
    };

    const Step steps[] = {
        { 1.5f, -3.0f, 1.0f, -1.0f, true },    // both clamped
        { 0.998f, -1.0f, 1.0f, -1.0f, false }, // within the step
        { 0.9965f, -1.0f, 1.0f, -1.0f, false },
        { 0.99f, -1.0f, 0.99f, -1.0f, true },
        { 0.99f, -0.99f, 0.99f, -0.99f, true }, // peak hold alone
        { -2.0f, 5.0f, 0.0f, 1.0f, true },
        { 0.003f, 0.997f, 0.0f, 1.0f, false }, // accumulated small moves never add up
    };

    for (const auto& s : steps)
    {
        const int before = repaints.count;
        meter.setLevels (s.level, s.peak);
        SCOPED_TRACE (juce::String (s.level) + ", " + juce::String (s.peak));
        EXPECT_FLOAT_EQ (meter.getLevel(), s.storedLevel);
        EXPECT_FLOAT_EQ (meter.getPeakHold(), s.storedPeak);
        EXPECT_EQ (repaints.count > before, s.repaint);
    }
}

TEST (Meter, LevelToPosition)
{
    const struct
    {
        float gain, expected;
    } cases[] = {
        { 1.0f, 1.0f },
        { 0.5f, (48.0f + 20.0f * std::log10 (0.5f)) / 48.0f }, // about 0.875
        { std::pow (10.0f, -24.0f / 20.0f), 0.5f },
        { std::pow (10.0f, -48.0f / 20.0f), 0.0f },
        { 0.001f, 0.0f }, // -60 dB, below the floor
        { 0.0f, 0.0f },
        { -0.5f, 0.0f },
        { 4.0f, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Meter::levelToPosition (c.gain, -48.0f), c.expected, 1.0e-5f) << c.gain;
}

namespace
{
// Centre pixel of segment i (0 at the bottom) of an editor-sized meter: 18 segments, rows 90 down to 5.
juce::Colour segmentPixel (const juce::Image& image, int i)
{
    const auto x = (image.getWidth() - 16) / 2 + 8;
    const auto top = 94 - 5 * (i + 1) + 1;
    return image.getPixelAt (x, top + 1);
}
} // namespace

TEST (Meter, LightsSegmentsUpToTheLevel)
{
    ScopedTheme dark (false);
    const auto& accents = zeb::zeb_default::getAccents();
    const juce::Colour unlit (0xff161d29), red (0xffff4d6d);

    Meter meter ("OUT");
    meter.setBounds (0, 0, 30, 116);

    const struct
    {
        float level;
        int lit;
    } cases[] = {
        { 0.0f, 0 },           { 0.0015f, 1 }, // anything above 0.001 lights the bottom segment
        { 0.5f, 9 },                           // thresholds i / 17: 0 .. 8 / 17
        { 16.0f / 17.0f, 17 }, { 1.0f, 18 },
    };

    for (const auto& c : cases)
    {
        meter.setLevels (1.0f, -1.0f); // from far enough away for any level to be stored
        meter.setLevels (c.level, -1.0f);
        const auto image = render (meter);

        for (int i = 0; i < 18; ++i)
        {
            SCOPED_TRACE ("level " + juce::String (c.level) + ", segment " + juce::String (i));
            const auto t = (float) i / 17.0f;
            const auto expected = i >= c.lit  ? unlit
                                  : t > 0.88f ? red
                                              : accents.primary.interpolatedWith (accents.secondary, t);
            EXPECT_LE (colourDistance (segmentPixel (image, i), expected), 1);
        }
    }

    // The top three segments are the red ones; the fourth from the top still follows the gradient.
    meter.setLevels (1.0f, -1.0f);
    const auto full = render (meter);
    EXPECT_EQ (segmentPixel (full, 15), red);
    EXPECT_NE (segmentPixel (full, 14), red);
    EXPECT_EQ (segmentPixel (full, 0), accents.primary);
}

TEST (Meter, ShortMetersHaveNoOrOneUnlitSegment)
{
    ScopedTheme light (true);

    for (int height : { 26, 27, 31 })
    {
        Meter meter ("IN");
        meter.setBounds (0, 0, 26, height);
        meter.setLevels (1.0f, -1.0f);
        const auto image = render (meter);
        const auto y = height - 22 - 4 + 1; // where a bottom segment would be

        SCOPED_TRACE (height);
        if (height < 27)
            EXPECT_EQ (image.getPixelAt (13, juce::jmax (0, y + 1)).getAlpha(), 0);
        else
            EXPECT_EQ (image.getPixelAt (13, y + 1), juce::Colour (0xffdfe4ed));
    }
}

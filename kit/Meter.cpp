/*
 * Draws a level as a stack of small bars that fill from the bottom, with a caption underneath.
 * Levels arrive through setLevels already as positions from 0 to 1, which levelToPosition can work
 * out from a linear gain, and a large enough change triggers the repaint that shows them.
 */
#include "kit/Meter.h"

#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/TrackedText.h"

#include <cmath>

namespace zeb::zeb_default
{
Meter::Meter (juce::String captionToUse)
    : caption (std::move (captionToUse))
{
    setInterceptsMouseClicks (false, false);
}

Meter::~Meter() = default;

void Meter::setLevels (float newLevel, float newPeakHold)
{
    const auto l = juce::jlimit (0.0f, 1.0f, newLevel);
    const auto p = juce::jlimit (-1.0f, 1.0f, newPeakHold);

    // The comparison is with the last stored values, so a slow drift still adds up until it passes
    // the threshold.
    if (std::abs (l - level) > 0.004f || std::abs (p - peakHold) > 0.004f)
    {
        level = l;
        peakHold = p;
        repaint();
    }
}

float Meter::levelToPosition (float gain, float floorDb)
{
    // The zero test keeps log10 away from 0. floorDb must be negative, as it is also the divisor:
    // gain 0.1 with a floor of -60 gives -20 dB, then 40 / 60 = 0.667.
    const auto dB = gain > 0.0f ? juce::jmax (20.0f * std::log10 (gain), floorDb) : floorDb;
    return juce::jlimit (0.0f, 1.0f, (dB - floorDb) / -floorDb);
}

void Meter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const bool light = lightTheme.load();
    const auto& accents = getAccents();

    const auto x = (w - 16.0f) / 2.0f;
    const auto usable = h - 22.0f;
    // A height of 122 leaves 100 px for bars, so 20 bars at a 5 px pitch.
    const auto count = (int) (usable / 5.0f);
    const auto unlit = juce::Colour (light ? 0xffdfe4ed : 0xff161d29);

    for (int i = 0; i < count; ++i)
    {
        // A one-segment meter has no defined threshold (0 / 0) and stays unlit.
        const bool hasThreshold = count > 1;
        const auto t = hasThreshold ? (float) i / (float) (count - 1) : 0.0f;
        // The lowest bar has t = 0, so the extra 0.001 test keeps it dark in silence.
        const bool lit = hasThreshold && level >= t && level > 0.001f;

        if (lit)
            g.setColour (t > 0.88f
                             ? juce::Colour (0xffff4d6d)
                             : accents.primary.interpolatedWith (accents.secondary, juce::jlimit (0.0f, 1.0f, t)));
        else
            g.setColour (unlit);

        const auto y = usable - 5.0f * (float) (i + 1) + 1.0f;
        g.fillRoundedRectangle ({ x, y, 16.0f, 3.2f }, 1.0f);
    }

    g.setColour (getPalette().textSecondary);
    drawTrackedText (g, caption, { 0.0f, usable + 6.0f, w, 14.0f }, makeFont (10.0f, 2), 1.5f,
                     juce::Justification::centred);
}
} // namespace zeb::zeb_default

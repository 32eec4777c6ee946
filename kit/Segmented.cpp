/*
 * Shows the choices of one parameter as a row of segments and turns clicks into parameter changes.
 * A click only sends the new index to the attachment; the parameter's answer comes back through
 * parameterChanged, which moves the light and repaints. Host automation takes the same path, so
 * the display follows the parameter whatever changed it.
 */
#include "kit/Segmented.h"

#include "kit/Geometry.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/TrackedText.h"

namespace zeb::zeb_default
{
Segmented::Segmented (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                      juce::StringArray itemsToUse)
    : items (std::move (itemsToUse))
{
    // With an unknown id the attachment stays null: the segments are still drawn, with the first
    // one lit, but clicks do nothing.
    if (auto* parameter = state.getParameter (parameterId))
    {
        attachment =
            std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float v) { parameterChanged (v); });
        // Runs parameterChanged with the current value; without it the first segment would stay
        // lit until the next change.
        attachment->sendInitialUpdate();
    }

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Segmented::~Segmented()
{
    // The callback captures this, so the attachment goes first, while the other members still
    // exist.
    attachment.reset();
}

void Segmented::parameterChanged (float plainValue)
{
    // The attachment delivers the plain value, not the 0 to 1 one, so for a choice it is the index
    // itself.
    selectedIndex = juce::roundToInt (plainValue);
    repaint();
}

void Segmented::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const int n = items.size();

    if (attachment == nullptr || n == 0 || ! releasedInside (*this, e))
        return;

    // Each item owns an equal share of the full width, gaps included: x = 150 of 300 with three
    // items gives 1.5, so index 1. The upper limit covers a position at the right edge, which
    // would give 3.
    const auto index = juce::jmin ((int) ((float) p.x / (float) getWidth() * (float) n), n - 1);
    // The attachment sends nothing when the choice is already selected.
    attachment->setValueAsCompleteGesture ((float) index);
}

void Segmented::paint (juce::Graphics& g)
{
    const auto& palette = getPalette();
    // One pixel less, with a half pixel offset, puts the 1 px outline on pixel centres.
    const auto W = juce::jmax ((float) getWidth() - 1.0f, 0.0f);
    const auto H = juce::jmax ((float) getHeight() - 1.0f, 0.0f);
    const juce::Rectangle<float> frame (0.5f, 0.5f, W, H);

    g.setColour (palette.controlFill);
    g.fillRoundedRectangle (frame, 10.0f);
    g.setColour (palette.outline);
    g.drawRoundedRectangle (frame, 10.0f, 1.0f);

    const int n = items.size();

    if (n < 1)
        return;

    const auto iw = juce::jmax (W - 6.0f, 0.0f);
    const auto ih = juce::jmax (H - 6.0f, 0.0f);
    // At width 307 with three items, iw is 300 and sw is (300 - 6) / 3 = 98, so segments start at
    // 3.5, 104.5 and 205.5.
    const auto sw = (iw - 3.0f * (float) (n - 1)) / (float) n;
    const auto font = makeFont (11.0f, 2);

    for (int i = 0; i < n; ++i)
    {
        const auto x = (sw + 3.0f) * (float) i + 3.5f;
        const juce::Rectangle<float> segment (x, 3.5f, sw, ih);

        // An index outside the items lights nothing.
        if (i == selectedIndex)
        {
            drawSelectedSegment (g, segment);
            g.setColour (juce::Colours::white);
        }
        else
        {
            g.setColour (palette.textSecondary);
        }

        drawTrackedText (g, items[i], segment, font, 2.0f, juce::Justification::centred);
    }
}

void drawSelectedSegment (juce::Graphics& g, juce::Rectangle<float> segment)
{
    const auto& accents = getAccents();
    const float x = segment.getX(), y = segment.getY(), w = segment.getWidth(), h = segment.getHeight();

    g.setColour (accents.primary.withAlpha ((juce::uint8) 76));
    // The glow is painted first so that the body covers its middle. Its 2 px reach stays inside
    // the 3 px gap between segments.
    g.fillRoundedRectangle ({ x - 2.0f, y - 2.0f, juce::jmax (w + 4.0f, 0.0f), juce::jmax (h + 4.0f, 0.0f) }, 9.0f);
    g.setGradientFill (juce::ColourGradient (accents.primary, x, y, accents.secondary, x + w, y + h, false));
    g.fillRoundedRectangle (segment, 8.0f);
}
} // namespace zeb::zeb_default

/*
 * Draws a caption pill and reports clicks on it through a callback. Hover is not stored: entering
 * and leaving just request a repaint, and paint asks for the mouse state and passes it to
 * paintPill, which picks the look from that and active. Nothing here watches active, so whoever
 * sets it must also repaint.
 */
#include "editor/CharButton.h"

#include "kit/Geometry.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/TrackedText.h"

CharButton::CharButton (int indexToUse, juce::String caption)
    : index (indexToUse),
      label (std::move (caption))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

CharButton::~CharButton() = default;

void CharButton::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void CharButton::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void CharButton::mouseUp (const juce::MouseEvent& event)
{
    if (zeb::zeb_default::releasedInside (*this, event) && onClick)
        onClick (index);
}

void CharButton::paint (juce::Graphics& g)
{
    paintPill (g, isMouseOver (false));
}

void CharButton::paintPill (juce::Graphics& g, bool mouseOver)
{
    using namespace zeb::zeb_default;
    const auto& palette = getPalette();
    const auto& accents = getAccents();
    const float w = (float) getWidth(), h = (float) getHeight();
    // The 2 px active outline straddles this edge and reaches 1 px outwards, so the 1.5 px inset
    // keeps it from being clipped. A 44 x 28 pill gets a 41 x 25 body.
    const juce::Rectangle<float> body (1.5f, 1.5f, juce::jmax (w - 3.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f));
    const bool hover = ! active && mouseOver;

    if (active)
    {
        // Filled before the body, which covers all but a thin rim of it.
        g.setColour (accents.primary.withAlpha ((juce::uint8) 56));
        g.fillRoundedRectangle ({ 0.0f, 0.0f, w, h }, 10.0f);
    }

    g.setColour (hover ? palette.controlFill.interpolatedWith (accents.primary, 0.08f) : palette.controlFill);
    g.fillRoundedRectangle (body, 9.0f);

    if (active)
    {
        g.setColour (accents.primary);
        g.drawRoundedRectangle (body, 9.0f, 2.0f);
    }
    else
    {
        g.setColour (hover ? accents.primary.withAlpha ((juce::uint8) 153) : palette.outline);
        g.drawRoundedRectangle (body, 9.0f, 1.0f);
    }

    g.setColour (active ? palette.text : palette.textSecondary);
    zeb::drawTrackedText (g, label, body, zeb::makeFont (11.0f, 2), 2.6f, juce::Justification::centred);
}

/*
 * Paints the header's controls and turns their mouse-ups into calls of the owner's hooks. Each
 * paint starts with drawControlFrame and then recomputes the frame's size (W, H), so the contents
 * sit against the same half-pixel inset. The theme lives in the shared lightTheme flag, which the
 * switch writes and the paint code reads; a flip shows only after a repaint, which the switch
 * leaves to onChange.
 */
#include "kit/HeaderControls.h"

#include "kit/Geometry.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/TrackedText.h"

namespace zeb::zeb_default
{
void drawControlFrame (juce::Graphics& g, float w, float h, bool hovered)
{
    const auto& p = getPalette();
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    g.setColour (p.controlFill);
    g.fillRoundedRectangle (r, 9.0f);
    // The cast picks the withAlpha overload that takes 0 to 255, so 178 is about 70 % opaque; the
    // float overload expects 0 to 1.
    g.setColour (hovered ? getAccents().primary.withAlpha ((juce::uint8) 178) : p.outline);
    g.drawRoundedRectangle (r, 9.0f, 1.0f);
}

//==============================================================================
IconButton::IconButton (Kind kindToUse)
    : kind (kindToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

IconButton::~IconButton() = default;

// No hover flag is kept: paint asks isMouseOver, so entering and leaving need only a repaint.
void IconButton::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}
void IconButton::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void IconButton::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the mouse-up to the component that took the press, wherever the pointer is by
    // then, hence the position check. Calling an empty std::function would throw.
    if (releasedInside (*this, e) && onClick)
        onClick();
}

void IconButton::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    drawControlFrame (g, w, h, isMouseOver (false));

    const auto W = juce::jmax (w - 1.0f, 0.0f);
    const auto H = juce::jmax (h - 1.0f, 0.0f);
    const auto cx = 0.5f + W / 2.0f;
    const auto cy = 0.5f + H / 2.0f;

    g.setColour (juce::Colour (lightTheme.load() ? 0xff3b4458 : 0xffc9d1df));

    if (kind == menu)
    {
        juce::Path gear;
        constexpr float twoPi = juce::MathConstants<float>::twoPi;

        // Sixteen steps alternate between two radii, giving eight teeth. Each step adds a flat
        // 0.34 rad wide out of the 0.39 rad between steps; the rest forms the steep flank.
        for (int i = 0; i < 16; ++i)
        {
            const auto a = (float) i * twoPi / 16.0f;
            const auto radius = (i % 2 == 0) ? 8.0f : 6.2f;
            const auto first = pointAt (cx, cy, radius, a - 0.17f);
            const auto second = pointAt (cx, cy, radius, a + 0.17f);

            if (i == 0)
                gear.startNewSubPath (first);
            else
                gear.lineTo (first);

            gear.lineTo (second);
        }

        gear.closeSubPath();
        gear.addEllipse (cx - 2.8f, cy - 2.8f, 5.6f, 5.6f);
        // Even-odd filling turns the inner circle into a hole, whichever way the two outlines
        // wind.
        gear.setUsingNonZeroWinding (false);
        g.fillPath (gear);
        return;
    }

    const auto d = (kind == previous) ? -2.5f : 2.5f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - d, cy - 5.0f);
    chevron.lineTo (cx + d, cy);
    chevron.lineTo (cx - d, cy + 5.0f);
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
ThemeToggle::ThemeToggle()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ThemeToggle::~ThemeToggle() = default;

void ThemeToggle::mouseUp (const juce::MouseEvent&)
{
    const bool nowLight = ! lightTheme.load();
    lightTheme.store (nowLight);

    // A failed write is ignored: the flag stays flipped for this run.
    writeThemeFile (nowLight);

    if (onChange)
        onChange();
}

void ThemeToggle::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    drawControlFrame (g, w, h, false);

    const bool light = lightTheme.load();
    const auto& accents = getAccents();
    const auto W = juce::jmax (w - 1.0f, 0.0f);
    const auto H = juce::jmax (h - 1.0f, 0.0f);
    const auto iw = juce::jmax (W - 6.0f, 0.0f);
    const auto ih = juce::jmax (H - 6.0f, 0.0f);

    // The halves mirror each other inside the frame: at w = 61, iw is 54, so left runs from 4.5 to
    // 29.5 and right from 31.5 to 56.5.
    const juce::Rectangle<float> left (4.5f, 3.5f, juce::jmax (iw / 2.0f - 2.0f, 0.0f), ih);
    const juce::Rectangle<float> right (iw / 2.0f + 4.5f, 3.5f, juce::jmax (iw - iw / 2.0f - 2.0f, 0.0f), ih);
    const auto cy = 3.5f + ih / 2.0f;
    const auto lcx = left.getCentreX();
    const auto rcx = right.getCentreX();

    const auto thumb = light ? right : left;
    g.setGradientFill (
        juce::ColourGradient (accents.primary, thumb.getTopLeft(), accents.secondary, thumb.getBottomRight(), false));
    g.fillRoundedRectangle (thumb, 7.0f);

    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path disc;
        disc.addEllipse (lcx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
        g.reduceClipRegion (disc);

        // Even-odd filling cuts the offset circle out of the disc, but would also fill the part of
        // that circle outside it; the clip removes that part, and is lifted again before the sun
        // is drawn.
        juce::Path moon (disc);
        moon.addEllipse (lcx - 2.2f, cy - 8.6f, 11.0f, 11.0f);
        moon.setUsingNonZeroWinding (false);
        g.setColour (light ? juce::Colour (0xff8a93a6) : juce::Colours::white);
        g.fillPath (moon);
    }

    g.setColour (light ? juce::Colours::white : juce::Colour (0xff6b7487));
    g.fillEllipse (rcx - 3.3f, cy - 3.3f, 6.6f, 6.6f);

    for (int k = 0; k < 8; ++k)
    {
        const auto theta = (float) k * juce::MathConstants<float>::pi / 4.0f;
        g.drawLine (juce::Line<float> (pointAt (rcx, cy, 5.2f, theta), pointAt (rcx, cy, 7.2f, theta)), 1.5f);
    }
}

//==============================================================================
PresetBox::PresetBox()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PresetBox::~PresetBox() = default;

void PresetBox::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}
void PresetBox::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void PresetBox::mouseUp (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

// Does not call the Component version it overrides, so getName() does not follow the preset, and a
// call through a Component reference changes the preset shown.
void PresetBox::setName (const juce::String& newName)
{
    if (newName == presetName)
        return;

    presetName = newName;
    repaint();
}

void PresetBox::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    drawControlFrame (g, w, h, isMouseOver (false));

    const auto& p = getPalette();
    const auto W = juce::jmax (w - 1.0f, 0.0f);
    const auto H = juce::jmax (h - 1.0f, 0.0f);
    // At w = 151 the inner box runs from 12.5 to 138.5 and the name from 66.5 to 122.5, leaving 16
    // px at the right for the mark.
    const juce::Rectangle<float> inner (12.5f, 0.5f, juce::jmax (W - 24.0f, 0.0f), H);
    const auto nameX = 12.5f + captionWidth;
    const juce::Rectangle<float> nameArea (nameX, 0.5f,
                                           juce::jmax (juce::jmax (inner.getRight() - nameX, 0.0f) - 16.0f, 0.0f), H);

    g.setFont (makeFont (12.0f, 0));

    g.setColour (p.textSecondary);
    g.drawText (caption, inner, juce::Justification::centredLeft, true);

    g.setColour (p.text);
    g.setFont (makeFont (12.0f, 0, presetName));
    g.drawText (presetName, nameArea, juce::Justification::centredLeft, true);

    g.setColour (p.textSecondary);
    g.setFont (makeSymbolFont (12.0f));
    // CharPointer_UTF8 is needed because juce::String's plain char constructor expects ASCII.
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xbe")), inner, juce::Justification::centredRight, true);
}
} // namespace zeb::zeb_default

/*
 * Draws the kit's buttons, popup menus and rotary knobs and picks their fonts, as overrides of
 * JUCE's look-and-feel callbacks. Palette, accents and theme flag are read afresh in each draw, so
 * a repaint is enough to pick up a new theme. Widgets choose their variant through component
 * properties: "primary" and "dark" on buttons, "bipolar" on sliders. A slider reaches drawKnob
 * through drawRotarySlider; drawKnob takes plain values only and paints its layers from back to
 * front, so the order of its blocks matters.
 */
#include "kit/LookAndFeel.h"

#include "kit/Geometry.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"
#include "kit/TrackedText.h"

namespace zeb::zeb_default
{

namespace
{
// The travel is symmetric about 12 o'clock: start plus span equals -knobStart. The track arc and
// the value gradient use -knobStart as the end angle, so the two constants must change together.
constexpr float knobStart = -0.75f * juce::MathConstants<float>::pi; // -135 degrees
constexpr float knobSpan = 1.5f * juce::MathConstants<float>::pi;    // 270 degrees

const juce::Colour white (0xffffffff);
const juce::Colour black (0xff000000);

enum class ButtonStyle
{
    accent,
    dark,
    plain
};

// Accent wins: a "primary" or toggled-on button ignores "dark". "primary" must hold a true value,
// while "dark" counts as soon as the property exists, whatever its value.
ButtonStyle styleOf (const juce::Button& button)
{
    const auto& properties = button.getProperties();

    if ((bool) properties.getWithDefault ("primary", false) || button.getToggleState())
        return ButtonStyle::accent;

    return properties.contains ("dark") ? ButtonStyle::dark : ButtonStyle::plain;
}

float angleOf (float proportion)
{
    return proportion * knobSpan + knobStart;
}

juce::Rectangle<float> circle (float cx, float cy, float radius)
{
    return { cx - radius, cy - radius, 2.0f * radius, 2.0f * radius };
}

juce::Path arc (float cx, float cy, float radius, float from, float to)
{
    juce::Path path;
    path.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    return path;
}

juce::PathStrokeType stroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// Tells whether the tick at t is lit for the value p. A bipolar knob fills from the centre: p =
// 0.7 lights 0.5 to 0.7, and p = 0.3 lights 0.3 to 0.5. The 0.0001 margin keeps a tick lit when
// rounding puts it just past the value.
bool tickLit (float t, float p, bool bipolar)
{
    if (! bipolar)
        return t <= p + 0.0001f;

    if (p >= 0.5f)
        return t >= 0.5f && t <= p + 0.0001f;

    return t <= 0.5f && t >= p - 0.0001f;
}
} // namespace

LookAndFeel::~LookAndFeel() = default;

// While SharedGfx exists, only the bold flag matters and the font's typeface name is ignored;
// without it, JUCE's own lookup answers.
juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto* gfx = SharedGfx::getInstance())
        return font.isBold() ? gfx->boldTypeface : gfx->regularTypeface;

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                        bool down)
{
    const auto& p = getPalette();
    const auto& a = getAccents();
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const juce::Rectangle<float> r (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));
    const auto style = styleOf (button);

    if (style == ButtonStyle::accent)
    {
        // The glow runs from -2 to w + 2, past the button's bounds. Where JUCE clips painting to
        // the component, it shows only in the 1 px margin and at the rounded corners.
        g.setColour (a.primary.withAlpha (highlighted ? 0.45f : 0.3f));
        g.fillRoundedRectangle (-2.0f, -2.0f, r.getWidth() + 6.0f, r.getHeight() + 6.0f, 12.0f);

        const auto c1 = down ? a.primary.darker (0.2f) : a.primary;
        const auto c2 = down ? a.secondary.darker (0.2f) : a.secondary;
        g.setGradientFill (juce::ColourGradient (c1, 1.0f, 1.0f, c2, w - 1.0f, h - 1.0f, false));
        g.fillRoundedRectangle (r, 10.0f);
        return;
    }

    // Dark buttons keep fixed colours in both themes; plain ones follow the palette. Neither
    // changes while pressed, only on hover.
    const auto base = style == ButtonStyle::dark ? juce::Colour (0xff0b1018) : p.controlFill;
    g.setColour (highlighted ? base.interpolatedWith (a.primary, 0.08f) : base);
    g.fillRoundedRectangle (r, 10.0f);

    const auto idleBorder = style == ButtonStyle::dark ? juce::Colour (0xff2c3444) : p.outline;
    g.setColour (highlighted ? a.primary.withAlpha (0.6f) : idleBorder);
    g.drawRoundedRectangle (r, 10.0f, 1.0f);
}

// Height 28 gives 8.96, raised to 10; height 36 gives 11.52; from 41 up the font stays at 13.
juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return makeFont (juce::jlimit (10.0f, 13.0f, 0.32f * (float) buttonHeight), 2);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (styleOf (button) == ButtonStyle::plain ? getPalette().text : white);
    const auto font = getTextButtonFont (button, button.getHeight());
    drawTrackedText (g, button.getButtonText(), button.getLocalBounds().toFloat(), font, 2.2f,
                     juce::Justification::centred);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (getAccents().primary.withAlpha (0.5f));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return makeFont (14.0f, 0);
}

// The stock drawing uses one font for all items. When makeFont returns another typeface for this
// item's text, JUCE draws the item with empty text and the text is added here in that font.
// Separators and ordinary items go to JUCE whole.
void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto menuFont = getPopupMenuFont();
    auto font = makeFont (menuFont.getHeight(), 0, text);

    if (isSeparator || font.getTypefacePtr() == menuFont.getTypefacePtr())
    {
        juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                                 text, shortcutKeyText, icon, textColour);
        return;
    }

    // JUCE draws the highlight, the tick and the arrow; the text goes in the area it would take.
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, false, isActive, isHighlighted, isTicked, hasSubMenu, {},
                                             shortcutKeyText, icon, textColour);

    // These steps must match the layout in LookAndFeel_V4, or the text shifts against ordinary
    // items. An area 200 wide and 24 high without an icon loses 1, 5 and 17 px on the left, so
    // text starts 23 px in.
    auto r = area.reduced (1);
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    r.removeFromLeft (juce::roundToInt (maxFontHeight));

    if (icon != nullptr)
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));

    // The arrow was drawn by JUCE in the menu font, so its width comes from menuFont, not from the
    // substitute.
    if (hasSubMenu)
        r.removeFromRight ((int) (0.6f * menuFont.getAscent()));

    r.removeFromRight (3);

    if (isHighlighted && isActive)
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    else
        g.setColour ((textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId))
                         .withMultipliedAlpha (isActive ? 1.0f : 0.5f));

    g.setFont (font);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
}

// Derived from the label's height alone (20 px gives 12); a font set on the label itself is not
// used.
juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return makeFont (juce::jlimit (10.0f, 14.0f, 0.6f * (float) label.getHeight()), 1);
}

// The slider's own start and end angles are ignored: drawKnob uses knobStart and knobSpan.
// "bipolar" counts by its presence, not its value.
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                                    float, juce::Slider& slider)
{
    drawKnob (g, juce::Rectangle<int> (x, y, width, height).toFloat(), sliderPos,
              slider.getProperties().contains ("bipolar"), slider.isMouseOverOrDragging (true), slider.isEnabled());
}

void LookAndFeel::drawKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion, bool bipolar,
                            bool hovered, bool enabled)
{
    const auto s = juce::jmin (bounds.getWidth(), bounds.getHeight());

    if (s < 10.0f)
        return;

    const auto& palette = getPalette();
    const auto& accents = getAccents();
    const auto light = lightTheme.load();
    const auto cx = bounds.getCentreX();
    const auto cy = bounds.getCentreY();
    const auto R = s / 2.0f - 3.0f;
    const auto p = proportion;
    const auto thetaV = angleOf (p);
    // Fades the ticks, arcs, face, rim, cap, pointer and value dot of a disabled knob.
    const auto m = enabled ? 1.0f : 0.45f;
    const auto large = s > 150.0f;

    // Ticks
    const auto numTicks = large ? 41 : 27;
    const auto tickWidth = large ? 2.6f : 1.8f;

    for (int i = 0; i < numTicks; ++i)
    {
        // Both tick counts are odd, so one tick falls exactly on 0.5 (13 / 26 or 20 / 40). tickLit
        // compares with 0.5 without a margin, so an even count would leave a centred bipolar knob
        // with no lit tick.
        const auto t = (float) i / (float) (numTicks - 1);
        const auto theta = angleOf (t);
        const auto inner = pointAt (cx, cy, (i % 5 == 0 ? 0.86f : 0.9f) * R, theta);
        const auto outer = pointAt (cx, cy, 0.98f * R, theta);
        const juce::Line<float> tick (inner, outer);

        if (tickLit (t, p, bipolar))
        {
            const auto c = accents.primary.interpolatedWith (accents.secondary, juce::jlimit (0.0f, 1.0f, t));
            g.setColour (c.withAlpha (0.28f * m));
            g.drawLine (tick, 3.0f * tickWidth);
            g.setColour (c.withAlpha (m));
            g.drawLine (tick, tickWidth);
        }
        else
        {
            g.setColour (palette.knobTicks.withAlpha (m));
            g.drawLine (tick, tickWidth);
        }
    }

    // Track arc
    const auto ra = 0.78f * R;
    const auto arcWidth = juce::jmax (0.04f * s, 3.0f);
    g.setColour (palette.knobArc.withAlpha (m));
    g.strokePath (arc (cx, cy, ra, knobStart, -knobStart), stroke (arcWidth));

    // Value arc
    const auto theta0 = bipolar ? 0.0f : knobStart;

    // Below about 0.3 degrees the arc is skipped, since its rounded caps would still paint a blob
    // at the start or centre.
    if (std::abs (thetaV - theta0) > 0.005f)
    {
        const auto valueArc = arc (cx, cy, ra, juce::jmin (thetaV, theta0), juce::jmax (thetaV, theta0));
        // The gradient spans the whole track rather than the value arc, so a point on the arc
        // keeps its colour as the knob turns.
        juce::ColourGradient gradient (accents.primary, cx + ra * std::sin (knobStart), cy, accents.secondary,
                                       cx + ra * std::sin (-knobStart), cy, false);
        gradient.multiplyOpacity (0.3f * m);
        g.setGradientFill (gradient);
        g.strokePath (valueArc, stroke (2.6f * arcWidth));
        // multiplyOpacity is cumulative: 0.3 * 3.3333 brings the gradient back to about m, for the
        // sharp arc over its wide glow.
        gradient.multiplyOpacity (3.3333333f);
        g.setGradientFill (gradient);
        g.strokePath (valueArc, stroke (arcWidth));
    }

    // Face shadow
    const auto rf = 0.64f * R;
    const auto o = 0.03f * s;
    // The gradient reaches zero alpha exactly at the ellipse's edge, so the shadow ends without a
    // visible rim.
    g.setGradientFill (juce::ColourGradient (black.withAlpha (light ? 0.2f : 0.7f), cx, cy + o, black.withAlpha (0.0f),
                                             cx, cy + o + 1.25f * rf, true));
    g.fillEllipse (circle (cx, cy + o, 1.25f * rf));

    // Face
    {
        // The light comes from the upper left. The gradient's radius is about 2.55 rf, but the
        // farthest point of the face is only 1.47 rf from its centre, so the face stops at about
        // 0.58 of the gradient, just past the middle colour.
        const auto fx = cx - 0.24f * rf;
        const auto fy = cy - 0.4f * rf;
        juce::ColourGradient face (juce::Colour (light ? 0xffffffff : 0xff3a4558), fx, fy,
                                   juce::Colour (light ? 0xffcfd5e2 : 0xff05070b), fx + 1.8f * rf, fy + 1.8f * rf,
                                   true);
        // Added before multiplyOpacity, which fades only the colours already in the gradient.
        face.addColour (0.5, juce::Colour (light ? 0xfff1f3f8 : 0xff1a2130));
        face.multiplyOpacity (m);
        g.setGradientFill (face);
        g.fillEllipse (circle (cx, cy, rf));
    }

    // Rim
    auto rimAlpha = light ? 0.35f : 0.45f;

    if (hovered)
        rimAlpha *= 1.6f;

    g.setColour (accents.primary.withAlpha (rimAlpha * m));
    g.drawEllipse (circle (cx, cy, rf), 1.5f);

    // Cap
    const auto rc = 0.52f * R;
    juce::ColourGradient cap (juce::Colour (light ? 0xffffffff : 0xff262f42), cx, cy - rc,
                              juce::Colour (light ? 0xffe6eaf2 : 0xff090c13), cx, cy + rc, false);
    cap.multiplyOpacity (m);
    g.setGradientFill (cap);
    g.fillEllipse (circle (cx, cy, rc));

    g.setColour (white.withAlpha ((juce::uint8) (light ? 230 : 18)));
    g.drawEllipse (circle (cx, cy, rc), 1.0f);

    // Highlight
    g.setColour (white.withAlpha ((juce::uint8) (light ? 230 : 15)));
    g.fillEllipse (cx - 0.3f * R, cy - 0.33f * R - 0.08f * R, 0.6f * R, 0.16f * R);

    // Pointer
    g.setColour ((light ? juce::Colour (0xff1a2133) : white).withAlpha (m));
    // Ends at 0.5 R, just inside the cap's edge at 0.52 R.
    g.drawLine (juce::Line<float> (pointAt (cx, cy, 0.2f * R, thetaV), pointAt (cx, cy, 0.5f * R, thetaV)),
                juce::jmax (0.045f * s, 3.0f));

    // Value dot
    const auto dot = pointAt (cx, cy, ra, thetaV);
    // The minimum holds up to a knob size of about 96 px; the halo and ring scale with d.
    const auto d = juce::jmax (0.026f * s, 2.5f);
    g.setColour (accents.secondary.withAlpha (0.45f * m));
    g.fillEllipse (circle (dot.x, dot.y, 2.1f * d));
    g.setColour (white.withAlpha (m));
    g.fillEllipse (circle (dot.x, dot.y, d));
    g.setColour (accents.secondary.withAlpha (m));
    g.drawEllipse (circle (dot.x, dot.y, d), 1.5f);
}

} // namespace zeb::zeb_default

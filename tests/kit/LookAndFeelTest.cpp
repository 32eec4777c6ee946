/*
 * Draws knobs, buttons and menu backgrounds into off-screen images and compares single pixels with
 * colours worked out from the palette and accents; fonts are checked by height and typeface. Knob
 * tests go through KnobPicture, which renders once and is then sampled by radius and angle. Button
 * tests call the drawing methods directly, with the button only supplying text, size, properties
 * and toggle state. The theme flag is shared by everything here, so it is set before colours are
 * compared.
 */
#include "kit/LookAndFeel.h"
#include "kit/KitFixture.h"
#include "kit/SharedGfx.h"

#include <cmath>

using namespace zeb::zeb_default;

namespace
{
// -3/4 pi, or -135 degrees. Angles are clockwise from 12 o'clock.
constexpr float knobStart = -2.3561945f;

// Maps a proportion to its angle on the 270 degree scale: 0 gives -135 degrees, 0.5 gives straight
// up and 1 gives +135 degrees.
float angleOf (float t)
{
    return t * 4.712389f + knobStart;
}

struct KnobPicture
{
    // R is the unit for all sampling radii: half the size less 3 px, so size 201 has its centre at
    // 100.5 and R = 97.5. Pass opaque = false to draw on a transparent image when the alpha of the
    // knob itself is to be read.
    KnobPicture (float size, float proportion, bool bipolar, bool enabled = true, bool opaque = true)
        : cx (size / 2.0f),
          cy (size / 2.0f),
          R (size / 2.0f - 3.0f)
    {
        // Rounded up so that a fractional size such as 150.5 still fits, here in 151 pixels.
        const auto imageSize = (int) std::ceil (size);
        image = kittest::render (
            imageSize, imageSize,
            [&] (juce::Graphics& g) {
                LookAndFeel::drawKnob (g, { 0.0f, 0.0f, size, size }, proportion, bipolar, false, enabled);
            },
            opaque ? getPalette().background : juce::Colours::transparentBlack);
    }

    // Samples at radiusInR times R from the centre. Image y grows downwards, hence the minus
    // before the cosine: at size 201, (0.78, 0) reads the point (100.5, 100.5 - 76.05).
    juce::Colour at (float radiusInR, float angle) const
    {
        return kittest::pixelAt (image,
                                 { cx + radiusInR * R * std::sin (angle), cy - radiusInR * R * std::cos (angle) });
    }

    float cx, cy, R;
    juce::Image image;
};

// True when the colour is closer to `near` than to `far`.
bool closerTo (juce::Colour c, juce::Colour nearColour, juce::Colour farColour)
{
    // Comparing two distances copes with thin, antialiased ticks whose pixels are blends. A tie
    // counts as not near.
    return kittest::colourDistance (c, nearColour) < kittest::colourDistance (c, farColour);
}

class KnobTest : public ::testing::Test
{
protected:
    // The menu test further down switches the flag to light, so each knob test picks dark for
    // itself.
    void SetUp() override { lightTheme.store (false); }

    kittest::ThemeScope theme;
    const juce::Colour primary = getAccents().primary;
    const juce::Colour secondary = getAccents().secondary;
};
} // namespace

TEST_F (KnobTest, ValueArcTicksAndDotFollowTheProportion)
{
    const auto& p = getPalette();
    const auto mid = primary.interpolatedWith (secondary, 0.5f);

    const struct
    {
        // A plain arc runs from the start to the value, a bipolar one from the centre to the
        // value. 9 o'clock lies at t = 45 / 270 = 1/6 and 3 o'clock at 5/6, so a plain 0.5 lights
        // the left sample only and a bipolar 0.5 lights neither. Ticks at both ends of the lit
        // span count as lit: plain 0 still lights the first tick, and bipolar 0.5 the centre one.
        float proportion;
        bool bipolar;
        bool leftArcLit, rightArcLit, firstTickLit, centreTickLit, lastTickLit, dotUp;
    } cases[] = {
        { 0.0f, false, false, false, true, false, false, false }, { 0.5f, false, true, false, true, true, false, true },
        { 1.0f, false, true, true, true, true, true, false },     { 0.0f, true, true, false, true, true, false, false },
        { 0.5f, true, false, false, false, true, false, true },   { 1.0f, true, false, true, false, true, true, false },
    };

    for (const auto& c : cases)
    {
        const KnobPicture knob (201.0f, c.proportion, c.bipolar);
        const auto label = ::testing::Message() << "p " << c.proportion << (c.bipolar ? " bipolar" : "");

        // The value arc at 9 and 3 o'clock shows the gradient's ends: glow (alpha 76) and arc
        // (alpha 253) over the track; elsewhere the track alone.
        const auto arcOver = [&] (juce::Colour end) {
            return p.knobArc.overlaidWith (end.withAlpha ((juce::uint8) 76))
                .overlaidWith (end.withAlpha ((juce::uint8) 253));
        };
        const auto left = knob.at (0.78f, -juce::MathConstants<float>::halfPi);
        const auto right = knob.at (0.78f, juce::MathConstants<float>::halfPi);
        // (The renderer's gradient table rounds premultiplied colours: a few levels of slack.)
        EXPECT_COLOUR_NEAR (left, c.leftArcLit ? arcOver (primary) : p.knobArc, 6) << label;
        EXPECT_COLOUR_NEAR (right, c.rightArcLit ? arcOver (secondary) : p.knobArc, 6) << label;

        // Lit ticks take the accent colour for their place on the scale.
        EXPECT_EQ (closerTo (knob.at (0.94f, angleOf (0.0f)), primary, p.knobTicks), c.firstTickLit) << label;
        EXPECT_EQ (closerTo (knob.at (0.94f, 0.0f), mid, p.knobTicks), c.centreTickLit) << label;
        EXPECT_EQ (closerTo (knob.at (0.94f, angleOf (1.0f)), secondary, p.knobTicks), c.lastTickLit) << label;

        // The dot's white centre sits straight up only at the middle proportion.
        const auto top = knob.at (0.78f, 0.0f);

        // White at 12 o'clock can only be the dot, since the arc there is either the track or an
        // accent colour.
        if (c.dotUp)
            EXPECT_COLOUR_NEAR (top, juce::Colours::white, 3) << label;
        else
            EXPECT_GT (kittest::colourDistance (top, juce::Colours::white), 60) << label;
    }
}

TEST_F (KnobTest, PointerFollowsTheValue)
{
    // Both pictures are sampled at both angles, so a pointer that stays put fails as surely as one
    // drawn in the wrong place.
    const KnobPicture atStart (201.0f, 0.0f, false);
    EXPECT_COLOUR_NEAR (atStart.at (0.35f, knobStart), juce::Colours::white, 3);
    EXPECT_GT (kittest::colourDistance (atStart.at (0.35f, 0.0f), juce::Colours::white), 100);

    const KnobPicture centred (201.0f, 0.5f, true);
    EXPECT_COLOUR_NEAR (centred.at (0.35f, 0.0f), juce::Colours::white, 3);
    EXPECT_GT (kittest::colourDistance (centred.at (0.35f, knobStart), juce::Colours::white), 100);
}

TEST_F (KnobTest, TickCountAndLongTicksDependOnSize)
{
    const auto& p = getPalette();

    // Proportion 0.03 lights the second of 41 ticks (t = 0.025); 27 ticks have none there.
    EXPECT_TRUE (closerTo (KnobPicture (150.5f, 0.03f, false).at (0.94f, angleOf (0.025f)), primary, p.background));
    // Size 150 itself still has 27 ticks. They are 1/26, about 0.038, apart, so t = 0.025 falls in
    // the gap between the first two, while 41 ticks are 1/40 apart and put one exactly there.
    EXPECT_FALSE (closerTo (KnobPicture (150.0f, 0.03f, false).at (0.94f, angleOf (0.025f)), primary, p.background));

    // Every fifth tick, and so the last of 41 but not of 27, reaches in to 0.86 R.
    const struct
    {
        float size;
        int tick, numTicks;
        bool longTick;
    } cases[] = { { 150.0f, 25, 27, true }, { 150.0f, 26, 27, false }, { 150.0f, 0, 27, true },
                  { 201.0f, 40, 41, true }, { 201.0f, 39, 41, false }, { 201.0f, 35, 41, true } };

    for (const auto& c : cases)
    {
        const KnobPicture knob (c.size, 0.0f, false);
        // Dividing by numTicks - 1 puts the first tick at 0 and the last at 1: tick 35 of 41 is at
        // 35 / 40 = 0.875, or 101.25 degrees.
        const auto t = (float) c.tick / (float) (c.numTicks - 1);
        // At proportion 0 only the first tick is lit.
        const auto colour = c.tick == 0 ? primary : p.knobTicks;
        // 0.88 R lies just outside the inner end of a long tick, so a short one leaves plain
        // background at this point.
        EXPECT_EQ (closerTo (knob.at (0.88f, angleOf (t)), colour, p.background), c.longTick)
            << "size " << c.size << " tick " << c.tick;
    }
}

TEST_F (KnobTest, DisabledKnobFadesAllButShadowAndHighlights)
{
    // The transparent image matters: over an opaque background every pixel would read alpha 255
    // and the fade would not show.
    const KnobPicture enabled (201.0f, 0.0f, false, true, false);
    const KnobPicture disabled (201.0f, 0.0f, false, false, false);

    // Only the track arc lies at 12 o'clock on the arc's radius; the unlit centre tick above it.
    EXPECT_EQ (enabled.at (0.78f, 0.0f).getAlpha(), 255);
    // 115 is 0.45 of 255, rounded.
    EXPECT_EQ (disabled.at (0.78f, 0.0f).getAlpha(), 115);
    EXPECT_EQ (enabled.at (0.92f, 0.0f).getAlpha(), 255);
    EXPECT_EQ (disabled.at (0.92f, 0.0f).getAlpha(), 115);
    // Fading changes alpha only. With alpha put back to 255 the track colour must return, give or
    // take the rounding of premultiplied pixels.
    EXPECT_COLOUR_NEAR (disabled.at (0.78f, 0.0f).withAlpha ((juce::uint8) 255), getPalette().knobArc, 2);

    // Below the face only the face shadow is drawn, at full alpha either way.
    const juce::Point<float> shadow (enabled.cx, enabled.cy + 0.03f * 201.0f + 0.7f * enabled.R);
    // The sample is at y = 100.5 + 6.03 + 68.25 = 174.78. Some shadow must be there first, because
    // two empty pixels would also compare equal below.
    EXPECT_GT (kittest::pixelAt (enabled.image, shadow).getAlpha(), 10);
    EXPECT_EQ (kittest::pixelAt (enabled.image, shadow).getAlpha(),
               kittest::pixelAt (disabled.image, shadow).getAlpha());
}

TEST_F (KnobTest, TooSmallBoundsDrawNothing)
{
    // One short side is enough to stop the drawing, even with 60 px on the other.
    for (const auto& bounds : { juce::Rectangle<float> (0, 0, 9.9f, 60), juce::Rectangle<float> (0, 0, 60, 9.5f) })
    {
        const auto image = kittest::render (
            64, 64, [&] (juce::Graphics& g) { LookAndFeel::drawKnob (g, bounds, 0.5f, false, true, true); });
        EXPECT_TRUE (kittest::inkBounds (image).isEmpty());
    }

    // Exactly 10 px still draws, with R down to 2, so the limit belongs to the drawn sizes.
    const auto image = kittest::render (64, 64, [&] (juce::Graphics& g) {
        LookAndFeel::drawKnob (g, { 0, 0, 10, 10 }, 0.5f, false, true, true);
    });
    EXPECT_FALSE (kittest::inkBounds (image).isEmpty());
}

TEST_F (KnobTest, RotarySliderDrawsTheKnobFromItsProperties)
{
    LookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setRange (0.0, 1.0);
    // On a range of 0 to 1 the value 0.25 is also the proportion, which is what knobImage passes.
    slider.setValue (0.25, juce::dontSendNotification);
    slider.setBounds (0, 0, 120, 120);

    const auto sliderImage = [&] {
        return kittest::render (120, 120, [&] (juce::Graphics& g) { slider.paintEntireComponent (g, false); });
    };
    const auto knobImage = [] (bool bipolar, bool enabled) {
        return kittest::render (120, 120, [&] (juce::Graphics& g) {
            LookAndFeel::drawKnob (g, { 0, 0, 120, 120 }, 0.25f, bipolar, false, enabled);
        });
    };

    // The same drawing call with the same bounds must match to the last pixel, so no slack is
    // given.
    EXPECT_EQ (kittest::maxDifference (sliderImage(), knobImage (false, true)), 0);

    slider.getProperties().set ("bipolar", false); // its presence is what counts
    EXPECT_EQ (kittest::maxDifference (sliderImage(), knobImage (true, true)), 0);
    // Shows that the two reference pictures really differ; otherwise the matches above could not
    // tell the styles apart.
    EXPECT_GT (kittest::maxDifference (knobImage (true, true), knobImage (false, true)), 100);

    // The property is still set, so the slider must now match the disabled bipolar knob.
    slider.setEnabled (false);
    EXPECT_EQ (kittest::maxDifference (sliderImage(), knobImage (true, false)), 0);

    // The slider only refers to the look and feel, so it lets go before that object is destroyed.
    slider.setLookAndFeel (nullptr);
}

namespace
{
class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lightTheme.store (false);
        button.setBounds (0, 0, 100, 30);
        button.setButtonText ("OK");
    }

    // Draws the background without its caption, so the middle pixel shows the body alone. The red
    // argument appears in no expected colour and would stand out if it were used.
    juce::Image background (bool highlighted, bool down)
    {
        return kittest::render (100, 30, [&] (juce::Graphics& g) {
            lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        });
    }

    // The most opaque pixel of the caption, unpremultiplied.
    juce::Colour captionColour()
    {
        const auto image = kittest::render (
            100, 30, [&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, false, false); });
        juce::Colour best = juce::Colours::transparentBlack;

        // Glyph edges are blends with low alpha, where unpremultiplying rounds coarsely, so the
        // most opaque pixel gives the truest text colour. If nothing is drawn the result stays
        // transparent black.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);

        return best;
    }

    kittest::ThemeScope theme;
    LookAndFeel lookAndFeel;
    juce::TextButton button;
};
} // namespace

TEST_F (ButtonTest, PlainAndDarkStylesHighlightTowardsPrimary)
{
    const auto primary = getAccents().primary;
    // Unlike "dark", this property counts by its value: false keeps the plain style.
    button.getProperties().set ("primary", false);

    const struct
    {
        bool darkStyle;
        juce::Colour body, border;
    } styles[] = { { false, getPalette().controlFill, getPalette().outline },
                   { true, juce::Colour (0xff0b1018), juce::Colour (0xff2c3444) } };

    for (const auto& s : styles)
    {
        // The property is never removed again, so the plain style has to come first in the table.
        if (s.darkStyle)
            button.getProperties().set ("dark", false); // presence selects it

        const auto idle = background (false, false);
        const auto hover = background (true, false);
        EXPECT_EQ (idle.getPixelAt (50, 15), s.body);
        // Hovering moves the body 8% of the way to the primary accent.
        EXPECT_EQ (hover.getPixelAt (50, 15), s.body.interpolatedWith (primary, 0.08f));
        EXPECT_EQ (kittest::maxDifference (background (true, true), hover), 0) << "down changes nothing";

        // The 1 px border half covers the outermost column.
        EXPECT_COLOUR_NEAR (idle.getPixelAt (0, 15).withAlpha ((juce::uint8) 255), s.border, 3);
        EXPECT_COLOUR_NEAR (hover.getPixelAt (0, 15).withAlpha ((juce::uint8) 255), primary, 3);
        // The hover border has alpha 153, and covering half of the column leaves about 76.
        EXPECT_NEAR (hover.getPixelAt (0, 15).getAlpha(), 153 / 2, 3);

        EXPECT_COLOUR_NEAR (captionColour().withAlpha ((juce::uint8) 255),
                            s.darkStyle ? juce::Colours::white : getPalette().text, 3);
    }
}

TEST_F (ButtonTest, PrimaryPropertyOrToggleStateGiveTheAccentStyle)
{
    const auto& a = getAccents();
    // Taken before the loop touches any property or toggle state, as the reference for the
    // unaccented body.
    const auto plainBody = background (false, false).getPixelAt (50, 15);

    for (const auto how : { 0, 1 })
    {
        // Each pass turns one trigger on and the other off, so either must work alone.
        button.getProperties().set ("primary", how == 0);
        button.setToggleState (how == 1, juce::dontSendNotification);

        const auto idle = background (false, false);
        const auto hover = background (true, false);
        const auto down = background (false, true);

        EXPECT_NE (idle.getPixelAt (50, 15), plainBody);
        // Halfway across the button the gradient is an even mix of its two ends. For the pressed
        // state both ends are darkened before mixing.
        EXPECT_COLOUR_NEAR (idle.getPixelAt (50, 15), a.primary.interpolatedWith (a.secondary, 0.5f), 6);
        EXPECT_COLOUR_NEAR (down.getPixelAt (50, 15),
                            a.primary.darker (0.2f).interpolatedWith (a.secondary.darker (0.2f), 0.5f), 6);

        // The glow alone covers the outermost column.
        EXPECT_EQ (idle.getPixelAt (0, 15).getAlpha(), 76);
        // Hovering strengthens the glow from alpha 76 to 115.
        EXPECT_EQ (hover.getPixelAt (0, 15).getAlpha(), 115);
        EXPECT_COLOUR_NEAR (captionColour().withAlpha ((juce::uint8) 255), juce::Colours::white, 3);
    }
}

TEST (LookAndFeelFonts, SizesAndFacesFollowTheControl)
{
    LookAndFeel lookAndFeel;
    auto* gfx = zeb::SharedGfx::getInstance();
    juce::TextButton button;

    const struct
    {
        // The heights fit 0.32 of the button, held between 10 and 13: 35 gives 11.2, while 28 and
        // 50 would give 8.96 and 16 and stop at the limits. The label cases below fit 0.6 of the
        // height between 10 and 14 in the same way.
        int height;
        float expected;
    } buttonCases[] = { { 28, 10.0f }, { 35, 11.2f }, { 50, 13.0f } };

    for (const auto& c : buttonCases)
    {
        const auto font = lookAndFeel.getTextButtonFont (button, c.height);
        EXPECT_NEAR (font.getHeight(), c.expected, 1.0e-4f) << c.height;
        // Compares typeface pointers, so the font must use the very object held by SharedGfx, not
        // just one of the same name.
        EXPECT_EQ (font.getTypefacePtr(), gfx->boldTypeface);
    }

    const struct
    {
        int height;
        float expected;
    } labelCases[] = { { 10, 10.0f }, { 20, 12.0f }, { 30, 14.0f } };

    for (const auto& c : labelCases)
    {
        juce::Label label;
        label.setSize (100, c.height);
        const auto font = lookAndFeel.getLabelFont (label);
        EXPECT_NEAR (font.getHeight(), c.expected, 1.0e-4f) << c.height;
        EXPECT_EQ (font.getTypefacePtr(), gfx->mediumTypeface);
    }

    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefacePtr(), gfx->regularTypeface);

    // The bold style flag selects the bold face; the other two fonts must both come out regular.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (12.0f, juce::Font::bold)), gfx->boldTypeface);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (12.0f)), gfx->regularTypeface);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (zeb::makeFont (12.0f, 1)), gfx->regularTypeface);
}

TEST (LookAndFeelMenus, BackgroundIsFramedInHalfPrimary)
{
    kittest::ThemeScope theme;
    LookAndFeel lookAndFeel;

    for (const auto light : { false, true })
    {
        lightTheme.store (light);
        // Called after the flag is stored, so that the look and feel takes on the theme of this
        // pass.
        applyTheme (lookAndFeel);
        const auto image =
            kittest::render (60, 40, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 60, 40); });
        const auto fill = light ? juce::Colour (0xffffffff) : juce::Colour (0xff0b1018);

        EXPECT_EQ (image.getPixelAt (30, 20), fill);
        // Alpha 128 is about half. The left column and the bottom row are both sampled, and the
        // accent is fetched anew because the theme has changed since the last pass.
        EXPECT_COLOUR_NEAR (image.getPixelAt (0, 20),
                            fill.overlaidWith (getAccents().primary.withAlpha ((juce::uint8) 128)), 2);
        EXPECT_COLOUR_NEAR (image.getPixelAt (30, 39),
                            fill.overlaidWith (getAccents().primary.withAlpha ((juce::uint8) 128)), 2);
    }
}

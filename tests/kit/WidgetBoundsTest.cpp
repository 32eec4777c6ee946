#include "kit/Header.h"
#include "kit/Knob.h"
#include "kit/LookAndFeel.h"
#include "kit/Meter.h"
#include "kit/Segmented.h"
#include "kit/Toggle.h"
#include "kit/WidgetFixture.h"

#include <gtest/gtest.h>

using namespace zeb::zeb_default;

namespace
{
/** The widget painted on its own, unclipped, into a transparent 64 x 64 image with its origin at
    (16, 16), so that anything it draws outside its bounds lands in the image too. */
juce::Image paintAlone (juce::Component& widget)
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    g.setOrigin ({ 16, 16 });
    widget.paintEntireComponent (g, false);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

// Degenerate sizes: every widget paints without a fault, and the two widgets that show a level or
// a value show none when they are too small to draw it, rather than drawing it out of place.
TEST (Widgets, ZeroSizeAndTinyBoundsPaintSafely)
{
    LookAndFeel lookAndFeel;
    WidgetTestProcessor processor;
    Header header ("ZEB-VARN", "SUB");
    IconButton icon (IconButton::menu);
    ThemeToggle themeToggle;
    PresetBox box;
    Knob knob (
        processor.state, "amount", "AMOUNT", 60, [] (float v) { return juce::String (v); }, true);
    Toggle toggle (processor.state, "flag", "LINK");
    Segmented segmented (processor.state, "choice", { "ONE", "TWO", "THREE" });
    Meter meter ("IN");
    meter.setLevels (1.0f, -1.0f);

    for (auto* c : std::initializer_list<juce::Component*> { &header, &icon, &themeToggle, &box, &knob, &toggle,
                                                             &segmented, &meter })
    {
        c->setLookAndFeel (&lookAndFeel);
        for (int size : { 0, 1, 3, 9 })
        {
            c->setBounds (0, 0, size, size);
            paintAlone (*c);
        }
        c->setLookAndFeel (nullptr);
    }

    // A meter lower than two segments (32 px) lights none, even at full level; from two segments
    // up the level shows.
    for (int height : { 0, 1, 9, 27, 31, 32 })
    {
        Meter tiny ("IN");
        tiny.setBounds (0, 0, 16, height);
        tiny.setLevels (0.0f, 0.0f);
        const auto silent = paintAlone (tiny);
        tiny.setLevels (1.0f, 1.0f);
        EXPECT_EQ (samePixels (paintAlone (tiny), silent), height < 32) << "meter height " << height;
    }

    // A knob under 10 px draws no face, so its value does not show; at 10 px it does.
    for (int diameter : { 0, 1, 9, 10 })
    {
        Knob tiny (processor.state, "amount", "", diameter, {}, false);
        tiny.setLookAndFeel (&lookAndFeel);
        tiny.setBounds (0, 0, juce::jmax (diameter, 1), juce::jmax (diameter, 1));
        processor.setPlain ("amount", 0.0f);
        const auto atZero = paintAlone (tiny);
        processor.setPlain ("amount", 100.0f);
        EXPECT_EQ (samePixels (paintAlone (tiny), atZero), diameter < 10) << "knob diameter " << diameter;
        tiny.setLookAndFeel (nullptr);
    }
}

/*
 * Puts Knob through layout, mouse gestures, parameter changes and painting, each test with its own
 * WidgetTestProcessor. A knob finds its parameter by id in processor.state, so the processor is
 * declared first and outlives it. The gesture tests move the slider with made-up mouse events and
 * read the parameter back, while the value line test changes the parameter and looks at the slider
 * and the painted text.
 */
#include "kit/Knob.h"
#include "kit/WidgetFixture.h"

#include <gtest/gtest.h>

using zeb::zeb_default::Knob;

namespace
{
juce::String plainText (float v)
{
    return juce::String (v, 1);
}
} // namespace

TEST (Knob, SizesAndSliderBounds)
{
    WidgetTestProcessor processor;
    // The sizes fit a starting width of max (diameter, 96) and a height of diameter + 40. The
    // slider stays diameter wide and is centred at (width - diameter) / 2: 96 and 60 give 18, 75
    // and 60 give 7, and 50 and 60 give -5, so it overhangs a narrow knob instead of shrinking.
    const struct
    {
        int diameter, width; // width 0: keep the initial size
        juce::Rectangle<int> size, slider;
    } cases[] = {
        { 192, 0, { 0, 0, 192, 232 }, { 0, 0, 192, 192 } },
        { 60, 0, { 0, 0, 96, 100 }, { 18, 0, 60, 60 } },
        { 40, 0, { 0, 0, 96, 80 }, { 28, 0, 40, 40 } },
        { 60, 75, { 0, 0, 75, 100 }, { 7, 0, 60, 60 } }, // odd difference truncates
        { 192, 196, { 0, 0, 196, 232 }, { 2, 0, 192, 192 } },
        { 60, 50, { 0, 0, 50, 100 }, { -5, 0, 60, 60 } },
    };

    for (const auto& c : cases)
    {
        Knob knob (processor.state, "amount", "AMOUNT", c.diameter, plainText, false);
        if (c.width > 0)
            knob.setSize (c.width, knob.getHeight());

        EXPECT_EQ (knob.getBounds(), c.size) << c.diameter << " / " << c.width;
        EXPECT_EQ (knob.getSlider().getBounds(), c.slider) << c.diameter << " / " << c.width;
        EXPECT_EQ (knob.getSlider().getTextBoxPosition(), juce::Slider::NoTextBox);
    }
}

TEST (Knob, BipolarPropertyOnlyWhenAsked)
{
    WidgetTestProcessor processor;
    Knob plain (processor.state, "amount", "AMOUNT", 60, plainText, false);
    Knob bipolar (processor.state, "shift", "SHIFT", 60, plainText, true);

    // The key must be absent here, not just false, because LookAndFeel draws a bipolar knob
    // whenever the property exists.
    EXPECT_FALSE (plain.getSlider().getProperties().contains ("bipolar"));
    EXPECT_TRUE (bipolar.getSlider().getProperties().contains ("bipolar"));
}

TEST (Knob, DragDistanceForTheFullRangeDependsOnDiameter)
{
    // Dragging up 120 px from the bottom of the range: half of a 240 px drag, 3/8 of a 320 px one.
    const struct
    {
        // 149 and 150 pin the diameter at which the longer drag takes over.
        int diameter;
        float expectedAmount;
    } cases[] = { { 149, 50.0f }, { 60, 50.0f }, { 150, 37.5f }, { 192, 37.5f } };

    for (const auto& c : cases)
    {
        WidgetTestProcessor processor;
        processor.setPlain ("amount", 0.0f);
        Knob knob (processor.state, "amount", "AMOUNT", c.diameter, plainText, false);
        GestureCounter gestures (*processor.state.getParameter ("amount"));
        auto& slider = knob.getSlider();
        const auto centre = (float) c.diameter / 2.0f;

        slider.mouseDown (mouseAt (slider, centre, centre));
        slider.mouseDrag (mouseAt (slider, centre, centre - 120.0f));
        slider.mouseUp (mouseAt (slider, centre, centre - 120.0f));

        EXPECT_NEAR (processor.plain ("amount"), c.expectedAmount, 0.051f) << c.diameter;
        EXPECT_EQ (gestures.begins, 1) << c.diameter;
        EXPECT_EQ (gestures.ends, 1) << c.diameter;
    }
}

TEST (Knob, DoubleClickOrAltClickReturnsTheDefaultAsOneGesture)
{
    const struct
    {
        const char* id;
        float away, defaultValue;
        bool altClick;
    } cases[] = {
        { "amount", 90.0f, 40.0f, false },
        { "shift", -12.0f, 0.0f, false },
        { "amount", 3.0f, 40.0f, true },
    };

    for (const auto& c : cases)
    {
        WidgetTestProcessor processor;
        processor.setPlain (c.id, c.away);
        Knob knob (processor.state, c.id, "X", 60, plainText, false);
        auto& slider = knob.getSlider();
        // The slider has to start away from the default, or the reset below would prove nothing.
        ASSERT_FLOAT_EQ ((float) slider.getValue(), c.away);
        GestureCounter gestures (*processor.state.getParameter (c.id));

        // The alt-click is a mouseDown with no mouseUp after it, so the gesture must begin and end
        // inside that one call.
        if (c.altClick)
            slider.mouseDown (mouseAt (
                slider, 30, 30,
                juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
        else
            slider.mouseDoubleClick (mouseAt (slider, 30, 30, juce::ModifierKeys::leftButtonModifier, 2));

        SCOPED_TRACE (juce::String (c.id) + (c.altClick ? " alt-click" : " double-click"));
        EXPECT_FLOAT_EQ (processor.plain (c.id), c.defaultValue);
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
    }
}

TEST (Knob, ValueLineFollowsTheParameter)
{
    WidgetTestProcessor processor;
    juce::String lastText;
    Knob knob (
        processor.state, "amount", "AMOUNT", 60, [&] (float v) { return lastText = plainText (v); }, false);
    auto& repaints = RepaintCounter::attachTo (knob);

    processor.setPlain ("amount", 72.5f);
    EXPECT_FLOAT_EQ ((float) knob.getSlider().getValue(), 72.5f);
    EXPECT_GT (repaints.count, 0);

    // The component owns its cached image and deletes it here, so the repaint count is read before
    // this point. The render then runs the knob's own painting, which must hand 72.5 to the
    // formatter.
    knob.setCachedComponentImage (nullptr);
    render (knob);
    EXPECT_EQ (lastText, "72.5");
}

TEST (Knob, UnknownIdOrNoFormatterIsHarmless)
{
    WidgetTestProcessor processor;
    Knob unbound (processor.state, "missing", "GONE", 60, plainText, true);
    Knob silent (processor.state, "amount", "AMOUNT", 192, {}, false);

    auto& slider = unbound.getSlider();
    EXPECT_FALSE (slider.isDoubleClickReturnEnabled());
    slider.mouseDoubleClick (mouseAt (slider, 30, 30, juce::ModifierKeys::leftButtonModifier, 2));
    // These renders pass by not failing: one knob has a formatter but no parameter, the other a
    // parameter but an empty formatter that can't be called.
    render (unbound);
    render (silent);
    EXPECT_FLOAT_EQ (processor.plain ("amount"), 40.0f);
}

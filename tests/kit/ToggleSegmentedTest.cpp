/*
 * Drives the two parameter switches with mouse releases and with parameter changes made from
 * outside, and checks the parameter, the gestures sent and the drawn pixels. Each widget is tied
 * by id to a parameter in a WidgetTestProcessor, which is declared first so that it outlives the
 * widget. Whichever side makes the change, isOn() or getSelectedIndex() and the picture have to
 * agree with the parameter afterwards. Gesture counters are attached before the clicks they are to
 * count.
 */
#include "kit/Segmented.h"
#include "kit/Theme.h"
#include "kit/Toggle.h"
#include "kit/WidgetFixture.h"

#include <gtest/gtest.h>

using zeb::zeb_default::Segmented;
using zeb::zeb_default::Toggle;

TEST (Toggle, ClickSendsTheOppositeAsOneGestureAndTheLookFollows)
{
    ScopedTheme dark (false);
    WidgetTestProcessor processor;
    Toggle toggle (processor.state, "flag", "LINK");
    toggle.setBounds (0, 0, 200, 22);
    GestureCounter gestures (*processor.state.getParameter ("flag"));

    // The thumb's left edge is at x 3 when off and 19 when on. Adding 6 and taking row 11 of 22
    // hits its centre, so the probes are at x 9 and 25.
    const auto thumbCentre = [&] (int thumbX) { return render (toggle).getPixelAt (thumbX + 6, 11); };
    EXPECT_FALSE (toggle.isOn());
    EXPECT_EQ (thumbCentre (3), zeb::zeb_default::getPalette().textMuted);

    // The release alone does the work; no press has to come before it.
    toggle.mouseUp (mouseAt (toggle, 10, 10));
    EXPECT_EQ (processor.plain ("flag"), 1.0f);
    EXPECT_TRUE (toggle.isOn());
    EXPECT_EQ (thumbCentre (19), juce::Colours::white);

    toggle.mouseUp (mouseAt (toggle, 199, 21)); // last pixel is still inside
    EXPECT_EQ (processor.plain ("flag"), 0.0f);
    EXPECT_FALSE (toggle.isOn());

    // Two clicks give exactly two complete gestures. A begin without its end would leave the host
    // thinking the control is still held.
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);
    EXPECT_EQ (gestures.changes, 2);
}

TEST (Toggle, ReleaseOutsideSendsNothing)
{
    WidgetTestProcessor processor;
    Toggle toggle (processor.state, "flag", "LINK");
    toggle.setBounds (0, 0, 200, 22);
    GestureCounter gestures (*processor.state.getParameter ("flag"));

    // At 200 x 22 the last pixel inside is (199, 21), so 200 and 22 are the nearest misses on the
    // right and bottom, and -1 on the left and top.
    for (auto p : { juce::Point<float> (200, 5), { 5, 22 }, { -1, 5 }, { 5, -1 } })
        toggle.mouseUp (mouseAt (toggle, p.x, p.y));

    EXPECT_EQ (gestures.begins, 0);
    EXPECT_EQ (gestures.changes, 0);
    EXPECT_EQ (processor.plain ("flag"), 0.0f);
}

TEST (Toggle, FollowsHostChangesAndStartsFromTheCurrentValue)
{
    WidgetTestProcessor processor;
    // Set before the toggle exists, so no change message follows and the toggle has to read the
    // value as it is built.
    processor.setPlain ("flag", 1.0f);
    Toggle toggle (processor.state, "flag", "LINK");
    EXPECT_TRUE (toggle.isOn());

    auto& repaints = RepaintCounter::attachTo (toggle);
    processor.setPlain ("flag", 0.0f);
    EXPECT_FALSE (toggle.isOn());
    EXPECT_GT (repaints.count, 0);
}

TEST (Segmented, ClickPositionPicksTheSegment)
{
    WidgetTestProcessor processor;
    // Edges are at multiples of width / items. For 100 / 3 = 33.3, x 33 is still in segment 0 and
    // 34 in segment 1; the next edge at 66.7 splits 66 from 67.
    const struct
    {
        int width, items, x, expected;
    } cases[] = {
        { 240, 2, 0, 0 },  { 240, 2, 119, 0 }, { 240, 2, 120, 1 }, { 240, 2, 239, 1 }, { 100, 3, 33, 0 },
        { 100, 3, 34, 1 }, { 100, 3, 66, 1 },  { 100, 3, 67, 2 },  { 100, 3, 99, 2 },
    };

    for (const auto& c : cases)
    {
        juce::StringArray items { "ONE", "TWO", "THREE" };
        // The second argument is a count, cut off at the end of the array: with 2 items it removes
        // "THREE", with 3 nothing.
        items.removeRange (c.items, 3);
        Segmented segmented (processor.state, "choice", items);
        segmented.setBounds (0, 0, c.width, 26);
        processor.setPlain ("choice", c.expected == 0 ? 2.0f : 0.0f); // start elsewhere so the click must move it

        segmented.mouseUp (mouseAt (segmented, (float) c.x, 13));
        EXPECT_EQ (processor.plain ("choice"), (float) c.expected) << c.width << " / " << c.items << " at " << c.x;
        EXPECT_EQ (segmented.getSelectedIndex(), c.expected);
    }
}

TEST (Segmented, SelectedSegmentOrOutsideSendsNoGesture)
{
    WidgetTestProcessor processor;
    processor.setPlain ("choice", 1.0f);
    Segmented segmented (processor.state, "choice", { "ONE", "TWO" });
    segmented.setBounds (0, 0, 240, 26);
    EXPECT_EQ (segmented.getSelectedIndex(), 1);
    GestureCounter gestures (*processor.state.getParameter ("choice"));

    // Segment 1 covers x 120 to 239. Choosing it again is no change, so not even an empty gesture
    // may reach the host.
    segmented.mouseUp (mouseAt (segmented, 200, 13)); // already selected
    segmented.mouseUp (mouseAt (segmented, 10, 26));  // below the widget
    segmented.mouseUp (mouseAt (segmented, 240, 13)); // right of it

    EXPECT_EQ (gestures.begins, 0);
    EXPECT_EQ (gestures.changes, 0);
    EXPECT_EQ (processor.plain ("choice"), 1.0f);
}

TEST (Segmented, LightFollowsTheParameter)
{
    ScopedTheme dark (false);
    const auto& accents = zeb::zeb_default::getAccents();
    WidgetTestProcessor processor;
    Segmented segmented (processor.state, "choice", { "NATURAL", "SMOOTH" });
    segmented.setBounds (0, 0, 240, 26);

    // At 240 x 26: segments at x 3.5 and 121.5, 115 wide; probe near their top-left corners,
    // where the gradient is still nearly primary and no label is drawn.
    const auto probe = [&] (int segment) { return render (segmented).getPixelAt (segment == 0 ? 12 : 130, 6); };
    const auto controlFill = zeb::zeb_default::getPalette().controlFill;

    // The selected segment is a gradient, so the probe may differ slightly from the accent; the
    // unselected fill is flat and must match exactly.
    EXPECT_LE (colourDistance (probe (0), accents.primary), 12);
    EXPECT_EQ (probe (1), controlFill);

    processor.setPlain ("choice", 1.0f); // host automation, no click
    EXPECT_EQ (probe (0), controlFill);
    EXPECT_LE (colourDistance (probe (1), accents.primary), 12);
}

// Two ways to have nothing to control: an id that no parameter has, and a valid id with no
// segments to choose from. Clicks and drawing must get through both without touching a parameter.
TEST (ParameterSwitches, UnknownIdIsInert)
{
    WidgetTestProcessor processor;
    Toggle toggle (processor.state, "missing", "LINK");
    Segmented segmented (processor.state, "missing", { "A", "B" });
    Segmented empty (processor.state, "choice", {});

    // The list type is spelled out because pointers to different widget classes give the compiler
    // no common type to deduce.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &toggle, &segmented, &empty })
    {
        c->setBounds (0, 0, 100, 24);
        c->mouseUp (mouseAt (*c, 60, 10));
        render (*c);
    }

    EXPECT_FALSE (toggle.isOn());
    EXPECT_EQ (segmented.getSelectedIndex(), 0);
    EXPECT_EQ (processor.plain ("choice"), 0.0f);
}

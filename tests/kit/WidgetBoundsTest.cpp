#include "kit/Header.h"
#include "kit/Knob.h"
#include "kit/Meter.h"
#include "kit/Segmented.h"
#include "kit/Toggle.h"
#include "kit/WidgetFixture.h"

#include <gtest/gtest.h>

using namespace zeb::zeb_default;

// Degenerate sizes must paint without a fault (run under the sanitizers as well).
TEST (Widgets, ZeroSizeAndTinyBoundsPaintSafely)
{
    WidgetTestProcessor processor;
    Header header ("ZEB-VARN", "SUB");
    IconButton icon (IconButton::menu);
    ThemeToggle themeToggle;
    PresetBox box;
    Knob knob (
        processor.state, "amount", "AMOUNT", 60, [] (float v) { return juce::String (v); }, true);
    Toggle toggle (processor.state, "flag", "LINK");
    Segmented segmented (processor.state, "choice", {"ONE", "TWO", "THREE"});
    Meter meter ("IN");
    meter.setLevels (1.0f, -1.0f);

    const std::initializer_list<juce::Component*> widgets{&header, &icon,   &themeToggle, &box,
                                                          &knob,   &toggle, &segmented,   &meter};

    for (int size : {0, 1, 3, 9})
    {
        juce::Image image (juce::Image::ARGB, 16, 16, true);
        for (auto* c : widgets)
        {
            c->setBounds (0, 0, size, size);
            juce::Graphics g (image);
            EXPECT_NO_THROW (c->paintEntireComponent (g, false)) << size;
        }
    }
}

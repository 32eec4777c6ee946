/*
 * Drives a ModeSwitch bound to a real VarnProcessor with synthetic mouse releases and checks the
 * mode, dry and wet parameters that come out. Click tests that need a known start write it with
 * setPlain, release the mouse and read the result back with plain. Where the traffic to the host
 * matters, a HostLog is attached after those writes, so it records the click alone. The paint test
 * goes the other way: it sets the mode parameter and looks at the pixels.
 */
#include "editor/ModeSwitch.h"
#include "engine/VarnEngine.h"
#include "kit/WidgetFixture.h"
#include "processor/ParameterIds.h"
#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Reads a parameter in its own units, such as 100 for a full dry level, not the normalised 0 to 1.
// The id must exist, because getRawParameterValue returns null for an unknown one.
float plain (VarnProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// Every gesture and value change that reaches the host, in order, as "begin mode", "set mode" ...
struct HostLog : juce::AudioProcessorListener
{
    explicit HostLog (VarnProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }
    // Has to run while the processor is alive. A log local to a test body meets this, as it goes
    // before the fixture's members.
    ~HostLog() override { processor.removeListener (this); }

    // An index out of range, or a parameter without a string ID, is logged as its number, so the
    // event is not lost.
    juce::String idOf (int index) const
    {
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        return p != nullptr ? p->paramID : juce::String (index);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ("set " + idOf (index));
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + idOf (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + idOf (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    VarnProcessor& processor;
    std::vector<juce::String> events;
};

struct ModeSwitchTest : ::testing::Test
{
    ModeSwitchTest() { modeSwitch.setBounds (0, 0, 392, 34); }

    // Declared before modeSwitch, which is built from it and must be destroyed first.
    VarnProcessor processor;
    ModeSwitch modeSwitch { processor };
};

struct HitCase
{
    float x, y;
    int mode;
    float dry, wet;
};
} // namespace

TEST_F (ModeSwitchTest, ReleaseSelectsTheThirdOfTheWidthAndItsMix)
{
    // Thirds of 392 px: 130.67 and 261.33; the frame's margins belong to the nearest third.
    const HitCase cases[] = {
        { 0.0f, 17.0f, VoiceMode::shift, 0.0f, 100.0f },      { 130.0f, 17.0f, VoiceMode::shift, 0.0f, 100.0f },
        { 131.0f, 17.0f, VoiceMode::harmony, 100.0f, 80.0f }, { 261.0f, 0.0f, VoiceMode::harmony, 100.0f, 80.0f },
        { 262.0f, 33.0f, VoiceMode::octaver, 100.0f, 70.0f }, { 391.0f, 17.0f, VoiceMode::octaver, 100.0f, 70.0f },
        { 2.0f, 1.0f, VoiceMode::shift, 0.0f, 100.0f },
    };

    for (const auto& c : cases)
    {
        // Start from values no case produces, so each case shows its own three writes.
        setPlain (processor, ParameterIds::mode, c.mode == VoiceMode::octaver ? 0.0f : 2.0f);
        setPlain (processor, ParameterIds::dry, 33.0f);
        setPlain (processor, ParameterIds::wet, 44.0f);

        modeSwitch.mouseUp (mouseAt (modeSwitch, c.x, c.y));

        EXPECT_EQ (juce::roundToInt (plain (processor, ParameterIds::mode)), c.mode) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ (plain (processor, ParameterIds::dry), c.dry) << c.x;
        EXPECT_FLOAT_EQ (plain (processor, ParameterIds::wet), c.wet) << c.x;
    }
}

TEST_F (ModeSwitchTest, ReleaseOutsideChangesNothing)
{
    setPlain (processor, ParameterIds::mode, 1.0f);
    setPlain (processor, ParameterIds::dry, 33.0f);
    setPlain (processor, ParameterIds::wet, 44.0f);
    HostLog log (processor);

    // The bounds are half open: at 392 by 34, x 392 and y 34 are the first positions outside,
    // while 391 and 33 still hit in the test above.
    for (const auto& p : { juce::Point<float> (392.0f, 17.0f), { -1.0f, 17.0f }, { 50.0f, 34.0f }, { 50.0f, -1.0f } })
        modeSwitch.mouseUp (mouseAt (modeSwitch, p.x, p.y));

    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (plain (processor, ParameterIds::mode), 1.0f);
    EXPECT_EQ (plain (processor, ParameterIds::dry), 33.0f);
    EXPECT_EQ (plain (processor, ParameterIds::wet), 44.0f);
}

TEST_F (ModeSwitchTest, ClickIsThreeGesturesModeDryWet)
{
    HostLog log (processor);
    modeSwitch.mouseUp (mouseAt (modeSwitch, 300.0f, 17.0f));

    // Each gesture closes before the next one opens; nested or reordered gestures fail the
    // comparison even if the final values are right.
    const std::vector<juce::String> expected = { "begin mode", "set mode",  "end mode", "begin dry", "set dry",
                                                 "end dry",    "begin wet", "set wet",  "end wet" };
    EXPECT_EQ (log.events, expected);
}

TEST_F (ModeSwitchTest, ClickOnTheSelectedModeResetsTheMix)
{
    setPlain (processor, ParameterIds::mode, (float) VoiceMode::harmony);
    setPlain (processor, ParameterIds::dry, 40.0f);
    setPlain (processor, ParameterIds::wet, 25.0f);
    // Attached after the three writes above, whose changes would otherwise add to the nine events
    // expected: begin, set and end for three parameters.
    HostLog log (processor);

    modeSwitch.mouseUp (mouseAt (modeSwitch, 200.0f, 17.0f));

    EXPECT_EQ (log.events.size(), 9u) << "the mode is set again too";
    EXPECT_EQ (plain (processor, ParameterIds::mode), (float) VoiceMode::harmony);
    EXPECT_EQ (plain (processor, ParameterIds::dry), 100.0f);
    EXPECT_EQ (plain (processor, ParameterIds::wet), 80.0f);
}

TEST_F (ModeSwitchTest, PaintLightsTheSegmentOfTheCurrentMode)
{
    using namespace zeb::zeb_default;

    for (const bool light : { false, true })
    {
        ScopedTheme theme (light);
        const auto primary = getAccents().primary;
        const auto fill = getPalette().controlFill;
        // Three segments share 385 px less two gaps of 3 px: 379 / 3 = 126.33. The columns sampled
        // below are therefore 8, 137 and 267.
        const float s = (385.0f - 6.0f) / 3.0f;

        // A mode set by the host, not by a click, shows at the next paint.
        for (int mode = 0; mode < 3; ++mode)
        {
            setPlain (processor, ParameterIds::mode, (float) mode);
            const auto image = render (modeSwitch);

            for (int k = 0; k < 3; ++k)
            {
                // Near the gradient's start corner, above the caption.
                const auto pixel = image.getPixelAt ((int) (3.5f + (float) k * (s + 3.0f)) + 5, 6);
                // The lit segment is a gradient, hence the tolerance of 16; the others are one
                // flat fill and must match within 2.
                if (k == mode)
                    EXPECT_COLOUR_NEAR (pixel, primary, 16) << "mode " << mode << " segment " << k;
                else
                    EXPECT_COLOUR_NEAR (pixel, fill, 2) << "mode " << mode << " segment " << k;
            }
        }
    }
}

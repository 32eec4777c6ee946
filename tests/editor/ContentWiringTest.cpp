// Each control of the content driven through the widget itself and read back from the parameter
// tree, and each text read back from what paint draws: a control bound to a neighbour's
// parameter, text or caption fails here.
#include "DrawnText.h"
#include "editor/ValueTexts.h"
#include "editor/VarnContent.h"
#include "kit/WidgetFixture.h"
#include "processor/ParameterIds.h"
#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
using editortest::drawnTexts;
using editortest::textsOf;
using editortest::withoutSpaces;
using zeb::zeb_default::Knob;

class ContentWiring : public ::testing::Test
{
protected:
    float plain (const char* id) const { return processor.parameters.getRawParameterValue (id)->load(); }

    juce::String choiceName (const char* id) const
    {
        return processor.parameters.getParameter (id)->getCurrentValueAsText();
    }

    std::map<juce::String, float> allPlainValues() const
    {
        std::map<juce::String, float> values;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                values[ranged->paramID] = plain (ranged->paramID.toRawUTF8());
        return values;
    }

    static void click (juce::Component& c, float x, float y) { c.mouseUp (mouseAt (c, x, y)); }

    /** Clicks the middle of every text the component draws; returns the texts, left to right. */
    template <typename AfterClick>
    static std::vector<juce::String> clickEachCaption (juce::Component& c, AfterClick&& check)
    {
        std::vector<juce::String> captions;
        for (const auto& caption : drawnTexts (c))
        {
            click (c, caption.centreX(), (float) c.getHeight() / 2.0f);
            check (caption.text);
            captions.push_back (caption.text);
        }
        return captions;
    }

    ScopedTheme theme { false };
    VarnProcessor processor;
    std::unique_ptr<VarnContent> content = std::make_unique<VarnContent> (processor, [] {});
};
} // namespace

TEST_F (ContentWiring, EveryKnobMovesShowsAndNamesItsOwnParameter)
{
    const struct
    {
        Knob VarnContent::*knob;
        const char* id;
        const char* caption;
        bool bipolar;
        float moveTo;
        const char* valueText;
    } cases[] = {
        { &VarnContent::pitchKnob, ParameterIds::pitch, "PITCH", true, 7.0f, "+7 st" },
        { &VarnContent::formantKnob, ParameterIds::formant, "FORMANT", true, 2.5f, "+2.5" },
        { &VarnContent::fineKnob, ParameterIds::fine, "FINE", true, -35.0f, "-35 ct" },
        { &VarnContent::glideKnob, ParameterIds::glide, "GLIDE", false, 250.0f, "250 ms" },
        { &VarnContent::widthKnob, ParameterIds::width, "WIDTH", false, 45.0f, "45 %" },
        { &VarnContent::lowCutKnob, ParameterIds::lowcut, "LOW CUT", false, 300.0f, "300 Hz" },
        { &VarnContent::dryKnob, ParameterIds::dry, "DRY", false, 30.0f, "30 %" },
        { &VarnContent::wetKnob, ParameterIds::wet, "WET", false, 60.0f, "60 %" },
        { &VarnContent::outputKnob, ParameterIds::output, "OUTPUT", true, 3.0f, "+3.0 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.caption);
        auto& knob = (*content).*(c.knob);
        auto& slider = knob.getSlider();

        auto expected = allPlainValues();
        ASSERT_NE (expected[c.id], c.moveTo) << "the move must change the parameter";
        expected[c.id] = c.moveTo;

        slider.setValue (c.moveTo, juce::sendNotificationSync);

        for (const auto& [id, value] : allPlainValues())
            EXPECT_NEAR (value, expected[id], 1.0e-4f) << "parameter " << id;

        EXPECT_EQ (textsOf (drawnTexts (knob)),
                   (std::vector<juce::String> { withoutSpaces (c.caption), withoutSpaces (c.valueText) }));
        EXPECT_EQ (slider.getProperties().contains ("bipolar"), c.bipolar);
    }
}

TEST_F (ContentWiring, EachSwitchSetsWhatItsCaptionNames)
{
    // The engine switch: a click on a caption picks the choice of that name.
    const auto engineCaptions = clickEachCaption (content->engineSwitch, [&] (const juce::String& caption) {
        EXPECT_EQ (choiceName (ParameterIds::engine), caption);
        // The next click must change the choice to show anything.
        setPlain (processor, ParameterIds::engine, caption == "NATURAL" ? 1.0f : 0.0f);
    });
    EXPECT_EQ (engineCaptions, (std::vector<juce::String> { "NATURAL", "SMOOTH" }));

    // The mode switch: the mode under the caption, and that mode's dry and wet.
    const std::map<juce::String, std::pair<float, float>> dryWet = {
        { "SHIFT", { 0.0f, 100.0f } },
        { "HARMONY", { 100.0f, 80.0f } },
        { "OCTAVER", { 100.0f, 70.0f } },
    };
    const auto modeCaptions = clickEachCaption (content->modeSwitch, [&] (const juce::String& caption) {
        SCOPED_TRACE (caption);
        EXPECT_EQ (choiceName (ParameterIds::mode), caption);
        ASSERT_EQ (dryWet.count (caption), 1u);
        EXPECT_EQ (plain (ParameterIds::dry), dryWet.at (caption).first);
        EXPECT_EQ (plain (ParameterIds::wet), dryWet.at (caption).second);
        // Away from this mode and its values, so that the next click has to set all three.
        setPlain (processor, ParameterIds::mode, caption == "SHIFT" ? 2.0f : 0.0f);
        setPlain (processor, ParameterIds::dry, 50.0f);
        setPlain (processor, ParameterIds::wet, 50.0f);
    });
    EXPECT_EQ (modeCaptions, (std::vector<juce::String> { "SHIFT", "HARMONY", "OCTAVER" }));

    // The link toggle: its caption, and each click flips "link".
    auto& link = content->linkToggle;
    EXPECT_EQ (textsOf (drawnTexts (link)), std::vector<juce::String> { "LINKFORMANT" });
    for (const float expected : { 1.0f, 0.0f, 1.0f })
    {
        click (link, (float) link.getWidth() / 2.0f, (float) link.getHeight() / 2.0f);
        EXPECT_EQ (plain (ParameterIds::link), expected);
    }
}

TEST_F (ContentWiring, PaintDrawsTheReadoutsOfModeAndLinkSetOnTheParameters)
{
    const auto finer = fromUtf8 ("VOZ M\xc3\x81S FINA");
    const auto thicker = fromUtf8 ("VOZ M\xc3\x81S GRUESA");

    const struct
    {
        float pitch, mode, formant, link;
        juce::String pitchReadout, formantReadout;
    } cases[] = {
        { 7, 0, 0, 0, "QUINTA ARRIBA", "VOZ NATURAL" },           { 7, 1, 2, 0, "+ QUINTA ARRIBA", finer },
        { 7, 2, -2, 0, "OCTAVA ABAJO + ARRIBA", thicker },        { -12, 1, -2, 1, "+ OCTAVA ABAJO", "SIGUE AL TONO" },
        { 0, 2, 2, 1, "OCTAVA ABAJO + ARRIBA", "SIGUE AL TONO" }, { -5, 0, 2, 0, "CUARTA ABAJO", finer },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "pitch " << c.pitch << ", mode " << c.mode << ", formant " << c.formant
                                           << ", link " << c.link);
        setPlain (processor, ParameterIds::pitch, c.pitch);
        setPlain (processor, ParameterIds::mode, c.mode);
        setPlain (processor, ParameterIds::formant, c.formant);
        setPlain (processor, ParameterIds::link, c.link);

        // The pitch readout lies under the left knob, the formant readout under the right one.
        juce::String left, right;
        for (const auto& drawn : drawnTexts (*content))
            if (std::abs (drawn.baseline - 412.0f) < 12.0f)
                (drawn.centreX() < 550.0f ? left : right) += drawn.text;

        EXPECT_EQ (left, withoutSpaces (c.pitchReadout));
        EXPECT_EQ (right, withoutSpaces (c.formantReadout));
    }
}

/*
 * Tests the editor's content component on top of a real processor. The fixture builds both; a test
 * then sets parameters or the processor's display atomics, calls tick() by hand and reads the
 * result from the widgets' own fields. Clicks and menu results take the opposite path, from widget
 * or callback into the processor. Repaints are observed through JUCE's cached-image hook, so no
 * window is needed. Several tests destroy the content while the processor lives on, because menu
 * callbacks can outlast the editor.
 */
#include "editor/VarnContent.h"
#include "editor/WebSite.h"
#include "kit/WidgetFixture.h"
#include "processor/ParameterIds.h"
#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
/** Records the areas of every repaint that reaches a component (and its children without an
    image of their own). */
struct RepaintAreas : juce::CachedComponentImage
{
    // The component owns the recorder from setCachedComponentImage on, so the reference is good
    // only while the component lives and keeps this image. Installing an image makes JUCE repaint
    // the component; the clear drops that entry, leaving just what the test causes.
    static RepaintAreas& attachTo (juce::Component& c)
    {
        auto* recorder = new RepaintAreas();
        c.setCachedComponentImage (recorder);
        recorder->areas.clear();
        return *recorder;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back ({ 0, 0, 100000, 100000 });
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        // Returning false tells JUCE that the repaint ends here and need not travel on to a parent
        // or window.
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    // Looks for an exact match, not for coverage: a larger area that encloses the wanted one does
    // not count.
    bool contains (juce::Rectangle<int> area) const
    {
        return std::find (areas.begin(), areas.end(), area) != areas.end();
    }

    std::vector<juce::Rectangle<int>> areas;
};

// Members are destroyed in reverse order, so the content goes before the processor it was built
// on, and the theme goes last. The content sits in a unique_ptr so that a test can close the
// editor early with reset().
class ContentTest : public ::testing::Test
{
protected:
    // Sets the parameter only; the buttons follow at the next tick(). Value 0 means no character,
    // 1 to 8 select charButtons[0] to [7].
    void setCharacter (float index) { setPlain (processor, ParameterIds::character, index); }

    // Counts the lit flags themselves, so an old highlight left on beside the new one shows up as
    // 2.
    int activeCount() const
    {
        int n = 0;
        for (auto* button : content->charButtons)
            n += button->active ? 1 : 0;
        return n;
    }

    ScopedTheme theme { false };
    VarnProcessor processor;
    std::unique_ptr<VarnContent> content = std::make_unique<VarnContent> (processor, [] {});
};
} // namespace

TEST (PitchReadout, NamesTheIntervalByMode)
{
    // Beyond an octave the text names the remainder first: 19 = 12 + 7 gives a fifth plus octave,
    // -13 a minor second plus octave downwards. Harmony mode puts "+ " in front, except at pitch
    // 0, where nothing is added to the voice. The mode is rounded too, so 1.4 reads as harmony.
    const struct
    {
        float pitch, mode;
        const char* text;
    } cases[] = {
        // SHIFT
        { 7, 0, "QUINTA ARRIBA" },
        { -5, 0, "CUARTA ABAJO" },
        { 12, 0, "OCTAVA ARRIBA" },
        { -24, 0, "2 OCTAVAS ABAJO" },
        { 24, 0, "2 OCTAVAS ARRIBA" },
        { 19, 0, "QUINTA + OCTAVA ARRIBA" },
        { -13, 0, "SEGUNDA MENOR + OCTAVA ABAJO" },
        { 0, 0, "VOZ ORIGINAL" },
        { 1, 0, "SEGUNDA MENOR ARRIBA" },
        { -2, 0, "SEGUNDA ABAJO" },
        { 3, 0, "TERCERA MENOR ARRIBA" },
        { 4, 0, "TERCERA MAYOR ARRIBA" },
        { 6, 0, "TRITONO ARRIBA" },
        { 8, 0, "SEXTA MENOR ARRIBA" },
        { -9, 0, "SEXTA ABAJO" },
        { 10, 0, "SEPTIMA MENOR ARRIBA" },
        { -11, 0, "SEPTIMA MAYOR ABAJO" },
        { -23, 0, "SEPTIMA MAYOR + OCTAVA ABAJO" },
        // Rounded to the nearest, ties to even.
        { 0.4f, 0, "VOZ ORIGINAL" },
        { 0.5f, 0, "VOZ ORIGINAL" },
        { 1.5f, 0, "SEGUNDA ARRIBA" },
        { -6.6f, 0, "QUINTA ABAJO" },
        // HARMONY
        { 4, 1, "+ TERCERA MAYOR ARRIBA" },
        { -12, 1, "+ OCTAVA ABAJO" },
        { 0, 1, "VOZ ORIGINAL" },
        { 19, 1, "+ QUINTA + OCTAVA ARRIBA" },
        { 7, 1.4f, "+ QUINTA ARRIBA" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (pitchReadoutText (c.pitch, c.mode), c.text) << "pitch " << c.pitch << ", mode " << c.mode;

    // Mode 2 has one fixed text, whatever the pitch.
    for (int pitch = -24; pitch <= 24; ++pitch)
        EXPECT_EQ (pitchReadoutText ((float) pitch, 2), "OCTAVA ABAJO + ARRIBA") << pitch;
}

TEST (FormantReadout, FollowsLinkThenTheDirection)
{
    const auto finer = juce::String (juce::CharPointer_UTF8 ("VOZ M\xc3\x81S FINA"));
    const auto thicker = juce::String (juce::CharPointer_UTF8 ("VOZ M\xc3\x81S GRUESA"));
    // Proves that the two bytes c3 81 were decoded into one character, U+00C1, at index 5.
    // Otherwise the expected texts below would themselves be wrong.
    ASSERT_EQ (finer[5], (juce::juce_wchar) 0xc1);

    // The rows fix the borders: an offset of 0.05 still reads as natural while 0.1 already has a
    // direction, and a link of 0.5 still counts as off. With link at 1 the formant value has no
    // influence.
    const struct
    {
        float formant, link;
        juce::String text;
    } cases[] = {
        { 0, 0, "VOZ NATURAL" },     { 0.05f, 0, "VOZ NATURAL" }, { -0.05f, 0, "VOZ NATURAL" },
        { 0.1f, 0, finer },          { -0.1f, 0, thicker },       { 12, 0, finer },
        { -12, 0, thicker },         { 0, 1, "SIGUE AL TONO" },   { 5, 1, "SIGUE AL TONO" },
        { -12, 1, "SIGUE AL TONO" }, { 3, 0.5f, finer },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formantReadoutText (c.formant, c.link), c.text) << "formant " << c.formant << ", link " << c.link;
}

TEST_F (ContentTest, WidgetsSitAtTheirDesignBounds)
{
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 1100, 700));
    EXPECT_EQ (content->header.getBounds(), juce::Rectangle<int> (0, 0, 1100, 92));
    EXPECT_EQ (content->pitchKnob.getBounds(), juce::Rectangle<int> (74, 158, 196, 232));
    EXPECT_EQ (content->formantKnob.getBounds(), juce::Rectangle<int> (830, 158, 196, 232));
    EXPECT_EQ (content->fineKnob.getBounds(), juce::Rectangle<int> (375, 516, 74, 100));
    EXPECT_EQ (content->outputKnob.getBounds(), juce::Rectangle<int> (819, 516, 74, 100));
    EXPECT_EQ (content->lowCutKnob.getBounds().getCentreX(), 634);
    EXPECT_EQ (content->modeSwitch.getBounds(), juce::Rectangle<int> (354, 428, 392, 34));
    EXPECT_EQ (content->engineSwitch.getBounds(), juce::Rectangle<int> (52, 444, 240, 26));
    EXPECT_EQ (content->linkToggle.getBounds(), juce::Rectangle<int> (44, 604, 200, 22));
    EXPECT_EQ (content->display.getBounds(), juce::Rectangle<int> (337, 140, 426, 280));
    EXPECT_EQ (content->inMeter.getBounds(), juce::Rectangle<int> (945, 512, 26, 116));
    EXPECT_EQ (content->outMeter.getBounds(), juce::Rectangle<int> (1005, 512, 30, 116));

    const char* captions[] = { "KID", "GIANT", "DEMON", "CHIPMUNK", "ROBOT", "FEMALE", "MALE", "ALIEN" };
    ASSERT_EQ (content->charButtons.size(), 8);
    for (int p = 0; p < 8; ++p)
    {
        // The index is one above the array position because parameter value 0 is taken by "no
        // character".
        EXPECT_EQ (content->charButtons[p]->index, p + 1);
        EXPECT_EQ (content->charButtons[p]->label, captions[p]);
        EXPECT_EQ (content->charButtons[p]->getParentComponent(), content.get());
    }
    EXPECT_EQ (content->charButtons[3]->getBounds(), juce::Rectangle<int> (228, 532, 88, 28));
    EXPECT_EQ (content->charButtons[7]->getBounds(), juce::Rectangle<int> (241, 565, 57, 28));

    EXPECT_EQ (content->header.presetBox.getPresetName(), "Default");
    EXPECT_EQ (content->inputPeak, 0.0f);
    // -1 is no valid character, so the first tick sees a change even when the parameter is 0.
    EXPECT_EQ (content->shownCharacter, -1);
}

TEST_F (ContentTest, HeldPeaksDecayPerTickAndTheMeterEmptiesOnThe37thTick)
{
    // With the processor's peaks at zero, the held values set here are all a tick can show, and
    // their decay is measured alone.
    processor.display.inputPeak.store (0.0f);
    processor.display.outputPeak.store (0.0f);
    content->inputPeak = 1.0f;
    content->outputPeak = 0.5f;

    float expected = 1.0f;
    for (int tick = 1; tick <= 36; ++tick)
    {
        content->tick();
        // Multiplied step by step in float, as a held peak decays, so rounding builds up alike on
        // both sides.
        expected *= 0.86f;
        ASSERT_FLOAT_EQ (content->inputPeak, expected) << tick;
    }
    // Each tick takes off 1.31 dB, so 36 ticks make 47.16 dB. On a 48 dB scale that leaves (48 -
    // 47.16) / 48, about 0.0175. The 37th tick reaches 48.47 dB, past the floor.
    EXPECT_NEAR (content->inMeter.getLevel(), 0.0173f, 0.0005f);
    EXPECT_GT (content->outMeter.getLevel(), 0.0f); // 0.5 x 0.86^36 still lies above the floor

    content->tick();
    EXPECT_EQ (content->inMeter.getLevel(), 0.0f);
    EXPECT_EQ (content->inMeter.getPeakHold(), -1.0f);

    // A larger new peak takes over on the next tick.
    processor.display.inputPeak.store (0.5f);
    // 0.5 is -6.02 dB, and (48 - 6.02) / 48 is 0.875.
    content->tick();
    EXPECT_EQ (content->inputPeak, 0.5f);
    EXPECT_NEAR (content->inMeter.getLevel(), 0.875f, 0.001f);

    // 1.0 and more fill the meter.
    processor.display.outputPeak.store (2.0f);
    content->tick();
    EXPECT_EQ (content->outMeter.getLevel(), 1.0f);
}

TEST_F (ContentTest, TickLightsOnlyTheHostsCharacterAndRepaintsOnlyChangedButtons)
{
    std::vector<RepaintCounter*> counters;
    for (auto* button : content->charButtons)
        counters.push_back (&RepaintCounter::attachTo (*button));

    // Reads and resets the counters, so each check covers only the repaints since the previous
    // one.
    const auto repaints = [&] {
        std::vector<int> counts;
        for (auto* c : counters)
        {
            counts.push_back (c->count);
            c->count = 0;
        }
        return counts;
    };

    content->tick(); // character 0: the first tick shows it, no button changes
    EXPECT_EQ (content->shownCharacter, 0);
    EXPECT_EQ (repaints(), std::vector<int> (8, 0));

    setCharacter (3);
    content->tick();
    EXPECT_TRUE (content->charButtons[2]->active);
    EXPECT_EQ (activeCount(), 1);
    EXPECT_EQ (repaints(), (std::vector<int> { 0, 0, 1, 0, 0, 0, 0, 0 }));

    content->tick(); // unchanged
    EXPECT_EQ (repaints(), std::vector<int> (8, 0));

    // Moving from 3 to 8 must repaint exactly two buttons: the one that goes dark and the one that
    // lights up.
    setCharacter (8);
    content->tick();
    EXPECT_TRUE (content->charButtons[7]->active);
    EXPECT_EQ (activeCount(), 1);
    EXPECT_EQ (repaints(), (std::vector<int> { 0, 0, 1, 0, 0, 0, 0, 1 }));

    setCharacter (0);
    content->tick();
    EXPECT_EQ (activeCount(), 0);
    EXPECT_EQ (repaints(), (std::vector<int> { 0, 0, 0, 0, 0, 0, 0, 1 }));

    // A button someone else lit is put right once the shown value changes.
    content->charButtons[4]->active = true;
    setCharacter (5);
    content->tick();
    EXPECT_EQ (activeCount(), 1);
    // Character 5 belongs to charButtons[4], which is already lit, so no flag changes and no
    // button is repainted.
    EXPECT_EQ (repaints(), std::vector<int> (8, 0));
}

TEST_F (ContentTest, TickRepaintsTheReadoutStripsTheDisplayAndTheModeSwitch)
{
    auto& areas = RepaintAreas::attachTo (*content);
    // JUCE drops repaints of an invisible component before its cached image hears of them. Showing
    // it may record a whole-component entry, which matches none of the areas below.
    content->setVisible (true);
    content->tick();

    // Each strip is centred under its knob: 22 + 150 = 172 = 74 + 98 for pitch, 778 + 150 = 928 =
    // 830 + 98 for formant.
    EXPECT_TRUE (areas.contains ({ 22, 406, 300, 30 }));
    EXPECT_TRUE (areas.contains ({ 778, 406, 300, 30 }));
    // A child's repaint climbs to the parent in the parent's coordinates, so a full repaint of the
    // child arrives as its bounds.
    EXPECT_TRUE (areas.contains (content->display.getBounds()));
    EXPECT_TRUE (areas.contains (content->modeSwitch.getBounds()));
}

TEST_F (ContentTest, TickAnalysesBothRingsIntoTheDisplay)
{
    // A full-scale sine on bin 64 (1500 Hz at 48 kHz) in the output ring only.
    for (int i = 0; i < DisplayBuffer::ringSize; ++i)
        processor.display.output[(size_t) i].store (
            std::sin (2.0f * juce::MathConstants<float>::pi * 64.0f * (float) i / 2048.0f));
    processor.display.writeCount.store (DisplayBuffer::ringSize);

    for (int tick = 0; tick < 40; ++tick)
        content->tick();

    const auto loudest = [] (const std::vector<float>& v) { return *std::max_element (v.begin(), v.end()); };
    EXPECT_NEAR (loudest (content->display.outputSpectrum), 0.0f, 0.1f);
    // The maximum being exactly -90 means that every input bin stayed there, so swapped or mixed
    // rings fail here.
    EXPECT_EQ (loudest (content->display.inputSpectrum), -90.0f);
}

TEST_F (ContentTest, ClickingACharacterTogglesItAndKeepsThePresetName)
{
    // Loads a preset other than the default, so that a click which reset the name would be
    // noticed.
    processor.presetManager.loadFactoryPreset (3);
    content->refreshPresetName();
    const auto name = processor.presetManager.currentName.get();
    setCharacter (0);

    auto& kid = *content->charButtons[0];
    const auto click = [&] (CharButton& button) { button.mouseUp (mouseAt (button, 10.0f, 10.0f)); };
    const auto character = [&] { return content->parameterValue (ParameterIds::character); };

    click (kid);
    EXPECT_EQ (character(), 1.0f);
    EXPECT_EQ (content->parameterValue (ParameterIds::pitch), 5.0f); // the Kid row was applied
    EXPECT_FALSE (kid.active);                                       // the highlight waits for the tick

    click (kid); // the active character's button turns it off
    EXPECT_EQ (character(), 0.0f);

    click (kid);
    EXPECT_EQ (character(), 1.0f);

    click (*content->charButtons[6]); // another button switches straight over
    EXPECT_EQ (character(), 7.0f);
    EXPECT_EQ (content->parameterValue (ParameterIds::pitch), -4.0f);

    EXPECT_EQ (processor.presetManager.currentName.get(), name);
    EXPECT_EQ (content->header.presetBox.getPresetName(), name);
}

TEST_F (ContentTest, ArrowsStepThePresetsAndShowTheName)
{
    content->onPreviousClicked(); // from "Default", the first, back to the last program
    EXPECT_EQ (content->header.presetBox.getPresetName(), "Subtle Doubler");
    content->header.nextButton.onClick();
    EXPECT_EQ (content->header.presetBox.getPresetName(), "Default");
    content->header.nextButton.onClick();
    EXPECT_EQ (content->header.presetBox.getPresetName(), processor.presetManager.factoryPrograms[1].name);
}

TEST_F (ContentTest, HeaderMenuOffersTheWebSiteAndOpensItOnlyWhenChosen)
{
    const auto menu = VarnContent::buildHeaderMenu();
    ASSERT_EQ (menu.getNumItems(), 1);
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    const auto& item = items.getItem();
    EXPECT_EQ (item.itemID, 5);
    EXPECT_EQ (item.text, "Visit dunmere.example");
    EXPECT_TRUE (item.isEnabled);
    EXPECT_FALSE (item.isTicked);
    EXPECT_TRUE (juce::URL (WebSite::address).getDomain() == WebSite::domain);

    juce::StringArray opened;
    // Replaces the launcher before the callback is made, so no browser opens. The callback must
    // carry its own copy, since it still has to work once the content and this member are gone.
    content->launchWebSite = [&] (const juce::URL& url) { opened.add (url.toString (false)); };
    auto callback = content->makeMenuResultCallback();

    callback (0); // dismissed
    EXPECT_TRUE (opened.isEmpty());

    // The choice may arrive after the editor closed: it touches nothing of the content.
    content.reset();
    callback (5);
    // 4 is not an item of this menu and must add nothing to the list.
    callback (4);
    EXPECT_EQ (opened, juce::StringArray ("https://dunmere.example"));
}

TEST_F (ContentTest, PresetCallbacksArrivingAfterTheContentClosedTouchNothing)
{
    auto& presets = processor.presetManager;
    // The callbacks are given the preset box by pointer, and the box dies with the content. They
    // have to notice that and touch only the preset manager afterwards.
    auto menuCallback =
        presets.makePresetMenuCallback ({}, &content->header.presetBox, content->makePresetChangedCallback());
    auto saveCallback = presets.makeSaveCallback ([] { return juce::String ("After Close"); },
                                                  &content->header.presetBox, content->makePresetChangedCallback());
    auto changed = content->makePresetChangedCallback();

    // While the content lives, a change shows in the preset box.
    presets.loadFactoryPreset (2);
    changed();
    EXPECT_EQ (content->header.presetBox.getPresetName(), presets.currentName.get());

    content.reset();
    // Menu results count from 1, so 4 picks factoryPrograms[3].
    menuCallback (4); // a factory program chosen after the editor closed still loads
    EXPECT_EQ (presets.currentName.get(), presets.factoryPrograms[3].name);
    saveCallback (1);
    EXPECT_EQ (presets.currentName.get(), "After Close");
    changed(); // and the content's own callback, called directly, does nothing
}

// A single odd input sample, 200 silent blocks and a new prepare, then the host plays silence
// with one tick per block: both meters empty as soon as the held peaks' decay allows.
TEST (ContentMeters, EmptyAfterAnyOddInputSampleWithinTheDecayRulesTicks)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* what;
        float left, right, peak; // peak: what the block's input peak should be
    };

    // A sample whose channel mean is not finite must not count, which leaves the 0.25 of the rest
    // of the block: 3e38 + 3e38 exceeds the float range, while 1e38 + 1e38 still fits and stays as
    // a real peak.
    const Row rows[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.25f, 0.25f },
        { "+inf", inf, inf, 0.25f },
        { "-inf", -inf, -inf, 0.25f },
        { "a mean that overflows", 3.0e38f, 3.0e38f, 0.25f },
        { "a denormal", 1.0e-40f, 1.0e-40f, 0.25f },
        { "1e38", 1.0e38f, 1.0e38f, 1.0e38f },
    };

    // Ticks until max (p x 0.86^k, p x 0.9^(200 + k)) reaches the meter's floor of -48 dB: the
    // held peak decays per tick, the engine's per block, and the larger one shows.
    const auto ticksToEmpty = [] (double p) {
        // For p = 0.25 the held peak rules and k is 28. For 1e38 it would need 617 ticks, but the
        // engine's slower decay needs 883 blocks, 200 of them already played, so k is 683.
        const double floor = std::pow (10.0, -48.0 / 20.0);
        int k = 0;
        while (std::max (p * std::pow (0.86, k), p * std::pow (0.9, 200 + k)) > floor)
            ++k;
        return k;
    };

    const ScopedTheme theme { false };

    for (const auto& row : rows)
    {
        // A new processor and content for each row, so that no state left by one odd sample
        // reaches the next.
        VarnProcessor processor;
        VarnContent content (processor, [] {});
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 512);
        buffer.setSample (0, 100, row.left);
        buffer.setSample (1, 100, row.right);
        processor.processBlock (buffer, midi);
        content.tick();
        EXPECT_EQ (content.inputPeak, row.peak) << row.what;

        // No ticks here: the engine's peak decays for 200 blocks while the held peak stands still,
        // hence the 200 + k above.
        for (int b = 0; b < 200; ++b)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
        processor.prepareToPlay (48000.0, 512);

        const int inTicks = ticksToEmpty (row.peak);
        const int outTicks = std::max (inTicks, ticksToEmpty (4.0)); // the output is clamped to 4
        for (int tick = 1; tick <= outTicks + 1; ++tick)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            content.tick();

            // The checks leave a small margin around the computed tick. For a peak of 0.25 the
            // meter must still show something at tick 26 and be empty at 29.
            if (tick == inTicks - 2)
            {
                EXPECT_GT (content.inMeter.getLevel(), 0.0f) << row.what; // decays, is not cleared
            }
            if (tick == inTicks + 1)
            {
                EXPECT_EQ (content.inMeter.getLevel(), 0.0f) << row.what;
            }
        }
        EXPECT_EQ (content.outMeter.getLevel(), 0.0f) << row.what;
        // An empty meter alone would not prove that the peaks behind it are ordinary numbers.
        EXPECT_TRUE (std::isfinite (content.inputPeak) && std::isfinite (content.outputPeak)) << row.what;
    }
}

/*
 * Builds real editors over a real processor and checks what they paint, store and repaint. The
 * tests call onTimerTick themselves instead of running a message loop, so a change travels from
 * the processor through a tick into the widgets and is then read from the image renderEditor
 * returns. Expected pixels come from the palette and accents, from an earlier render of the same
 * editor, or from a direct call of the content's paint methods. Theme and accents are global
 * state, and the window width and theme live in files, so the fixture deletes those files around
 * each test, and tests that depend on one theme set it before they build an editor.
 */
#include "EditorFixture.h"
#include "editor/VarnEditor.h"
#include "kit/UserDataFolder.h"
#include "kit/WidgetFixture.h"
#include "processor/ParameterIds.h"
#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cmath>
#include <memory>

using namespace zeb::zeb_default;

namespace
{
/** Counts the completed writes of one file: the kit writes through a temporary file that is
    then moved over the target. */
class FileWriteWatch
{
public:
    explicit FileWriteWatch (const juce::File& fileToWatch)
        : file (fileToWatch)
    {
        // Non-blocking, so that writes() can empty the queue and return; a blocking read would
        // hang the test as soon as no event was left.
        fd = inotify_init1 (IN_NONBLOCK);
        // The parent folder is watched and not the file itself: the file does not exist at first,
        // and a file moved over it would be a different inode from the one watched. The folder has
        // to exist already, or the watch stays negative and isWatching() tells the test so.
        watch = inotify_add_watch (fd, file.getParentDirectory().getFullPathName().toRawUTF8(),
                                   IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    // Closing the descriptor also drops its watch.
    ~FileWriteWatch() { ::close (fd); }

    bool isWatching() const { return fd >= 0 && watch >= 0; }

    // Takes in the events queued since the last call and returns the total since construction, not
    // the number of new ones. A caller that expects no further write therefore compares with the
    // same total again.
    int writes()
    {
        // Aligned because the bytes are read in place as inotify_event structures.
        alignas (inotify_event) char buffer[8192];
        for (;;)
        {
            const auto n = ::read (fd, buffer, sizeof (buffer));
            // An empty queue gives -1 on this descriptor, which is the normal way out of the loop.
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                // Events for the temporary file carry another name and are passed over, so a write
                // through a temporary file counts once, at the move.
                if (event->len > 0 && file.getFileName() == event->name)
                    ++count;
                // Events vary in size: a fixed header is followed by len bytes of name, padding
                // included. A step of the header's size alone would land inside the name.
                at += (ssize_t) sizeof (inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    juce::File file;
    int fd = -1, watch = -1, count = 0;
};

class EditorTest : public ::testing::Test
{
protected:
    // Runs before the test body, so an editor built there finds no stored width or theme from an
    // earlier test.
    void SetUp() override
    {
        getWindowSizeFile().deleteFile();
        getThemeFile().deleteFile();
    }
    // Editors local to a test body are gone by now, so a width written by a closing editor is
    // removed too.
    void TearDown() override
    {
        getWindowSizeFile().deleteFile();
        getThemeFile().deleteFile();
    }

    // Declared before the processor, so it is constructed first and destroyed last.
    kittest::ThemeScope theme;
    VarnProcessor processor;
};

// The colour a pixel takes when a colour at this alpha lies over an opaque one.
juce::Colour over (juce::Colour base, juce::Colour top, float alpha)
{
    return base.overlaidWith (top.withAlpha (alpha));
}

// Where the content's upper-left glow stands at a point, as a fraction of its centre alpha.
float upperGlowFraction (float x, float y)
{
    // The glow is centred at (132, 0) with a radius of about 710.2 and fades linearly to nothing.
    // At (328.5, 300.5) the distance is about 359.0, which leaves 1 - 359.0 / 710.2 = 0.494 of the
    // centre alpha.
    const auto radius = std::hypot (700.0f, 120.0f);
    return juce::jmax (0.0f, 1.0f - std::hypot (x - 132.0f, y) / radius);
}

juce::Colour panelColourAt (const Palette& p, float top, float height, float y)
{
    // The half pixel samples the gradient at the pixel's centre: row 300 of a panel at 110 with
    // height 370 lies at 190.5 / 370 = 0.515 of the way down.
    return p.panelTop.interpolatedWith (p.panelBottom, (y + 0.5f - top) / height);
}
} // namespace

TEST_F (EditorTest, SetsTheProductAccentsAndOwnsItsContent)
{
    // Starts from other accents, so the checks below can pass only if building the editor writes
    // its own.
    getAccents() = { juce::Colour (0xff24c9ff), juce::Colour (0xffb46bff) };
    VarnEditor editor (processor);

    EXPECT_EQ (getAccents().primary, juce::Colour (0xff3ff0c4));
    EXPECT_EQ (getAccents().secondary, juce::Colour (0xffff4fd8));
    ASSERT_NE (editor.getContent(), nullptr);
    EXPECT_EQ (editor.getContent()->getParentComponent(), &editor);
    // The design size, as the fixture has removed any stored width.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1100, 700));
    EXPECT_TRUE (editor.isTimerRunning());

    // A second editor for a second instance writes the same accents; both stay usable.
    VarnProcessor secondProcessor;
    // Held by pointer so that it can be destroyed while the first editor lives on and ticks once
    // more.
    auto second = std::make_unique<VarnEditor> (secondProcessor);
    EXPECT_EQ (getAccents().primary, juce::Colour (0xff3ff0c4));
    second->onTimerTick();
    editor.onTimerTick();
    second.reset();
    editor.onTimerTick();
}

TEST_F (EditorTest, ClosingWritesAPendingWidthOnce)
{
    const auto file = getWindowSizeFile();
    // Watching starts before the editor exists, so a write during its construction would be
    // counted as well.
    FileWriteWatch watch (file);
    ASSERT_TRUE (watch.isWatching());

    {
        VarnEditor editor (processor);
        // 800 wide at the design's ratio: 800 x 700 / 1100 = 509.1, rounded to 509.
        editor.setSize (800, 509);
        editor.onTimerTick();
        EXPECT_EQ (watch.writes(), 0); // the countdown has not run out
    }

    // The inner scope has ended, so the editor's destruction is what wrote the width.
    EXPECT_EQ (file.loadFileAsString(), "800");
    EXPECT_EQ (watch.writes(), 1);

    // Opening and closing without a resize writes nothing.
    {
        VarnEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 800);
    }
    // Still 1 because the count is cumulative; a second write would make it 2.
    EXPECT_EQ (watch.writes(), 1);
}

TEST_F (EditorTest, ResizesWithinItsLimitsAndKeepsTheContentAtDesignSize)
{
    VarnEditor editor (processor);
    auto& content = *editor.getContent();

    for (const int width : { 660, 1760, 1100 })
    {
        editor.setSize (width, juce::roundToInt ((float) width * 700.0f / 1100.0f));
        editor.onTimerTick();
        // getBounds leaves out the component's transform, so it stays in design units while the
        // editor is scaled by 0.6, 1.6 and 1.
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1100, 700));
        EXPECT_EQ (content.display.getBounds(), juce::Rectangle<int> (337, 140, 426, 280));

        const auto image = editortest::renderEditor (editor);
        EXPECT_EQ (image.getWidth(), width);
        // The footer's hairline lands at 664 design pixels, scaled.
        const auto hairlineY = (int) std::floor (664.0f * (float) width / 1100.0f);
        // The tolerance allows for a row the line only partly covers: at width 660 the line begins
        // at 664 x 0.6 = 398.4, inside row 398.
        EXPECT_LE (colourDistance (image.getPixelAt (width / 2, hairlineY), getPalette().outline), 40) << width;
    }
}

TEST_F (EditorTest, ThemeToggleRecoloursTheLookAndFeelAndRepaintsEveryWidget)
{
    lightTheme.store (false);
    VarnEditor editor (processor);
    auto& content = *editor.getContent();
    // One look-and-feel colour stands for the rest; it is read before the click to have something
    // to compare with.
    const auto darkWindow = editor.getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId);

    auto& knobRepaints = RepaintCounter::attachTo (content.pitchKnob);
    auto& buttonRepaints = RepaintCounter::attachTo (*content.charButtons[5]);

    // Calls the toggle's handler directly, so the flip is complete when the call returns and needs
    // no message loop.
    content.header.themeToggle.mouseUp (mouseAt (content.header.themeToggle, 2.0f, 2.0f));

    EXPECT_TRUE (lightTheme.load());
    EXPECT_NE (editor.getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId), darkWindow);
    EXPECT_GE (knobRepaints.count, 1);
    EXPECT_GE (buttonRepaints.count, 1);
    EXPECT_EQ (getThemeFile().loadFileAsString().trim(), "light");
}

TEST_F (EditorTest, WholeEditorShowsTheLiveSignalInBothThemes)
{
    lightTheme.store (false);
    VarnEditor editor (processor);
    auto& content = *editor.getContent();

    setPlain (processor, ParameterIds::character, 3); // DEMON lit, the sound left unshifted
    // 40 blocks of 512 samples are about 0.43 s at 48 kHz. All of it is processed before the first
    // tick.
    editortest::runTone (processor, 40);
    for (int tick = 0; tick < 12; ++tick)
        editor.onTimerTick();

    // Preconditions for the pixel checks below. Character values start at 1 and buttons at index
    // 0, so character 3 lights button 2. The level must be high enough to light the meter's bottom
    // segment and low enough to leave the top one dark.
    ASSERT_TRUE (content.charButtons[2]->active);
    ASSERT_GT (content.inMeter.getLevel(), 0.5f);
    ASSERT_LT (content.inMeter.getLevel(), 0.88f);

    for (const bool light : { false, true })
    {
        SCOPED_TRACE (light ? "light" : "dark");
        // The toggle only flips, so it is clicked just when the theme differs; the first pass is
        // dark already.
        if (lightTheme.load() != light)
            content.header.themeToggle.mouseUp (mouseAt (content.header.themeToggle, 2.0f, 2.0f));
        ASSERT_EQ (lightTheme.load(), light);

        const auto image = editortest::renderEditor (editor);
        ASSERT_EQ (image.getWidth(), 1100);
        ASSERT_EQ (image.getHeight(), 700);

        const auto& palette = getPalette();
        const auto& accents = getAccents();
        const auto at = [&] (int x, int y) { return image.getPixelAt (x, y); };

        // Background between two panels: the background under the upper-left glow.
        const auto glowAlpha = (light ? 41.0f : 33.0f) / 255.0f * upperGlowFraction (328.5f, 300.5f);
        EXPECT_COLOUR_NEAR (at (328, 300), over (palette.background, accents.primary, glowAlpha), 3);

        // The four panels, where no widget covers them.
        EXPECT_COLOUR_NEAR (at (30, 300), panelColourAt (palette, 110, 370, 300), 3);
        // Row 470 is close to the panel's lower end, so together with row 300 it checks the
        // gradient at two heights.
        EXPECT_COLOUR_NEAR (at (345, 470), panelColourAt (palette, 110, 370, 470), 3);
        EXPECT_COLOUR_NEAR (at (1070, 300), panelColourAt (palette, 110, 370, 300), 3);
        EXPECT_COLOUR_NEAR (at (600, 502), panelColourAt (palette, 494, 148, 502), 3);

        // IN meter: the bottom segment lit in the primary accent, the top one unlit.
        EXPECT_COLOUR_NEAR (at (958, 603), accents.primary, 6);
        EXPECT_COLOUR_NEAR (at (958, 518), juce::Colour (light ? 0xffdfe4edu : 0xff161d29u), 6);

        // The active character button wears a 2 px primary border; an inactive one the outline.
        EXPECT_COLOUR_NEAR (at (158, 546), accents.primary, 8);
        EXPECT_COLOUR_NEAR (at (92, 546), palette.outline, 12);

        // The selected mode segment (SHIFT) starts in the primary accent; HARMONY is unlit.
        EXPECT_COLOUR_NEAR (at (364, 434), accents.primary.interpolatedWith (accents.secondary, 0.05f), 10);
        EXPECT_COLOUR_NEAR (at (494, 434), palette.controlFill, 4);

        // The output curve runs through the plot in the secondary accent, higher at the
        // tone's bands than at the lowest band.
        const auto curveTop = [&] (int x) {
            // Scans downwards and returns the first row near the accent, so a smaller result means
            // a higher curve. The -1 for no match is caught by the assertions below.
            for (int y = 166; y < 390; ++y)
                if (colourDistance (at (x, y), accents.secondary) < 24)
                    return y;
            return -1;
        };
        const auto lowBand = curveTop (341);
        // The column of the tone's 220 Hz fundamental on a logarithmic axis from 80 Hz to 80 x 125
        // = 10000 Hz, 422 pixels wide and inset by 2 from the display's left edge at 337: 422 x ln
        // 2.75 / ln 125 = 88.4, so x = 427.
        const auto toneBand = curveTop (337 + 2 + (int) (422.0f * std::log (220.0f / 80.0f) / std::log (125.0f)));
        ASSERT_GT (lowBand, 0);
        ASSERT_GT (toneBand, 0);
        EXPECT_LT (toneBand, lowBand - 40);
    }
}

TEST_F (EditorTest, ExtremeValuesAndLongNamesStayInsideTheirBoxes)
{
    VarnEditor editor (processor);
    auto& content = *editor.getContent();

    // What changes between two renders, within a region.
    const auto changedIn = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> region) {
        // Grows into the bounding box of the differing pixels and stays empty at the origin when
        // there are none. Both images must have the same size.
        juce::Rectangle<int> changed;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : changed.getUnion ({ x, y, 1, 1 });
        return changed;
    };

    // Each strip is 16 rows high, but the search covers rows 396 to 427 and some columns on either
    // side, so text that runs over an edge shows up as a change outside the strip.
    const juce::Rectangle<int> pitchStrip (22, 404, 300, 16), formantStrip (778, 404, 300, 16);
    const juce::Rectangle<int> legendRow (591, 202, 170, 16);

    setPlain (processor, ParameterIds::pitch, 0);
    setPlain (processor, ParameterIds::formant, 0);
    editor.onTimerTick();
    // The one reference for every comparison of the readouts and the legend below.
    const auto neutral = editortest::renderEditor (editor);

    for (const int mode : { 0, 1, 2 })
        for (const float pitch : { -24.0f, 24.0f, -13.0f, 23.0f })
            for (const float formant : { -12.0f, 12.0f })
            {
                SCOPED_TRACE (juce::String (mode) + " " + juce::String (pitch) + " " + juce::String (formant));
                setPlain (processor, ParameterIds::mode, (float) mode);
                setPlain (processor, ParameterIds::pitch, pitch);
                setPlain (processor, ParameterIds::formant, formant);
                editor.onTimerTick();
                const auto image = editortest::renderEditor (editor);

                // The readouts stay inside their strips, within their panels.
                const auto left = changedIn (neutral, image, { 0, 396, 337, 32 });
                const auto right = changedIn (neutral, image, { 770, 396, 330, 32 });
                // Also fails when nothing changed: an empty result lies at (0, 0), outside the
                // strip. Each extreme value must therefore alter its readout.
                EXPECT_TRUE (pitchStrip.contains (left)) << left.toString();
                EXPECT_TRUE (formantStrip.contains (right)) << right.toString();

                // The legend's pitch row stays inside the display.
                const auto legend = changedIn (neutral, image, { 575, 166, 188, 60 });
                // The union reaches from row 166 to 217 over the searched columns, so a change in
                // rows 218 to 225 fails. The search ends at x = 763, the display's right edge.
                EXPECT_TRUE (legendRow.getUnion ({ 575, 166, 188, 20 }).contains (legend)) << legend.toString();
            }

    // Robot and None read like the neutral state: nothing changes there.
    const auto inside = [] (juce::Rectangle<int> box, juce::Rectangle<int> changed) {
        // The empty case needs its own test because an empty rectangle at the origin is not
        // contained in a strip.
        return changed.isEmpty() || box.contains (changed);
    };

    for (int character = 0; character <= 8; ++character)
    {
        processor.applyCharacter (character);
        editor.onTimerTick();
        const auto image = editortest::renderEditor (editor);
        EXPECT_TRUE (inside (pitchStrip, changedIn (neutral, image, { 0, 396, 337, 32 }))) << character;
        EXPECT_TRUE (inside (formantStrip, changedIn (neutral, image, { 770, 396, 330, 32 }))) << character;
    }

    // A preset name of any length or script is cut inside the preset box.
    const auto shortName = editortest::renderEditor (content.header);
    // Only the header is rendered, so the changed area comes out in the header's own coordinates,
    // which are those of the preset box's bounds.
    content.header.presetBox.setName (
        juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xe5\xa3\xb0\xd0\x96 Long name ")), 40));
    const auto longName = editortest::renderEditor (content.header);
    const auto changed = changedIn (shortName, longName, content.header.getLocalBounds());
    // Without this, a name that never reached the screen would not be told apart from one that was
    // cut.
    EXPECT_FALSE (changed.isEmpty());
    EXPECT_TRUE (content.header.presetBox.getBounds().contains (changed)) << changed.toString();
}

TEST_F (EditorTest, KeptBackgroundLooksLikeADirectPaintAtEveryWidth)
{
    for (const bool light : { false, true })
    {
        lightTheme.store (light);
        VarnEditor editor (processor);
        auto& content = *editor.getContent();
        // With its child widgets hidden, the content shows only what it paints itself, which is
        // all the direct paint below reproduces.
        for (auto* child : content.getChildren())
            child->setVisible (false);

        for (const int width : { 660, 777, 1100, 1433, 1760 })
        {
            SCOPED_TRACE (juce::String (width) + (light ? " light" : " dark"));
            editor.setSize (width, juce::roundToInt ((float) width * 700.0f / 1100.0f));
            for (auto* child : editor.getChildren()) // the resize corner
                if (child != &content)
                    child->setVisible (false);
            const auto kept = editortest::renderEditor (editor);
            // Nothing changes between the two renders, so this one can use the image kept by the
            // first.
            const auto again = editortest::renderEditor (editor); // from the kept image

            juce::Image direct (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true,
                                juce::SoftwareImageType());
            {
                juce::Graphics g (direct);
                // Filled before the scale is applied, so that it covers the whole image whatever
                // the rounded height.
                g.fillAll (getPalette().background);
                g.addTransform (juce::AffineTransform::scale ((float) width / 1100.0f));
                content.paintBackground (g);
                content.paintReadouts (g);
            }

            // One step per channel is allowed for rounding on the way through the kept image; two
            // renders of the same state must match exactly.
            EXPECT_LE (kittest::maxDifference (kept, direct), 1);
            EXPECT_EQ (kittest::maxDifference (kept, again), 0);
        }
    }
}

TEST_F (EditorTest, AnotherWindowShapeShowsTheWholeContentCentredOnTheBackground)
{
    const struct
    {
        int width, height;
        juce::Rectangle<int> content; // where the 1100 x 700 design lands
    } cases[] = {
        { 1400, 734, { 123, 0, 1154, 734 } }, // 1153.4 wide
        { 1100, 900, { 0, 100, 1100, 700 } },
        { 800, 700, { 0, 95, 800, 510 } }, // 509.1 high
    };

    VarnEditor editor (processor);
    auto& content = *editor.getContent();
    for (auto* child : content.getChildren())
        child->setVisible (false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        editor.setSize (c.width, c.height);
        for (auto* child : editor.getChildren()) // the resize corner
            if (child != &content)
                child->setVisible (false);

        const auto shown = editortest::renderEditor (editor);
        // The direct paint borrows the content's own transform, so the image comparison cannot
        // notice a wrong placement; the bounds check below does that.
        const auto transform = content.getTransform();
        // The smaller of the two scales fits, and the bounds are rounded outwards. For 1400 x 734
        // the scale is 734 / 700 = 1.0486, so the content spans 123.3 to 1276.7, which becomes 123
        // to 1277, or 1154 wide.
        EXPECT_EQ (content.getBoundsInParent(), c.content);

        juce::Image direct (juce::Image::ARGB, c.width, c.height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (direct);
            g.fillAll (getPalette().background);
            g.addTransform (transform);
            content.paintBackground (g);
            content.paintReadouts (g);
        }
        EXPECT_LE (kittest::maxDifference (shown, direct), 1);

        // The margins on either side are the editor's background.
        const auto background = getPalette().background;
        // Half the margin gives a point in its middle, such as 61 for a margin of 123; the
        // opposite side is sampled at 1400 - 1 - 61 = 1338. A side without a margin gives 0 and is
        // skipped.
        const auto x = c.content.getX() / 2, y = c.content.getY() / 2;
        if (x > 0)
        {
            EXPECT_EQ (shown.getPixelAt (x, c.height / 2), background);
            EXPECT_EQ (shown.getPixelAt (c.width - 1 - x, c.height / 2), background);
        }
        if (y > 0)
        {
            EXPECT_EQ (shown.getPixelAt (c.width / 2, y), background);
            EXPECT_EQ (shown.getPixelAt (c.width / 2, c.height - 1 - y), background);
        }
    }
}

TEST_F (EditorTest, KeptBackgroundIsRedrawnAfterAThemeFlipOrNewAccents)
{
    lightTheme.store (false);
    VarnEditor editor (processor);
    auto& content = *editor.getContent();
    for (auto* child : content.getChildren())
        child->setVisible (false);
    for (auto* child : editor.getChildren())
        if (child != &content)
            child->setVisible (false);

    // Paints afresh with the palette and accents in force at the moment of the call. It needs no
    // scale because the editor stays at its design size.
    const auto direct = [&] {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (getPalette().background);
        content.paintBackground (g);
        content.paintReadouts (g);
        return image;
    };

    editortest::renderEditor (editor); // keeps the dark background

    // Written straight to the global flag, with no click or tick in between, so the next paint
    // itself has to notice that the kept image is out of date.
    lightTheme.store (true);
    EXPECT_LE (kittest::maxDifference (editortest::renderEditor (editor), direct()), 1) << "light";

    getAccents() = { juce::Colour (0xff2050ff), juce::Colour (0xffffa020) };
    EXPECT_LE (kittest::maxDifference (editortest::renderEditor (editor), direct()), 1) << "new accents";

    // Changes one accent alone; a check of the primary only would keep the old image.
    getAccents().secondary = juce::Colour (0xff20ff40);
    EXPECT_LE (kittest::maxDifference (editortest::renderEditor (editor), direct()), 1) << "new secondary";

    // Back to the first theme but with other accents, so the dark image from the start does not
    // fit either.
    lightTheme.store (false);
    EXPECT_LE (kittest::maxDifference (editortest::renderEditor (editor), direct()), 1) << "dark again";
}

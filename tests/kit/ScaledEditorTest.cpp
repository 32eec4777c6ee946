/*
 * Drives a ScaledEditor subclass through opening, resizing, ticking and closing, and checks the
 * window size, the content's transform and the width kept in the window size file. The fixture
 * swaps the process-wide displayAreaFor for a fake one and deletes the size and theme files after
 * each test, so tests don't see each other's state. Time is simulated: tick() calls
 * timerCallback() directly, which makes the 30-tick save delay exact. Most cases follow one order:
 * write the file and set the display area, construct the editor, resize or tick it, then read the
 * file back, often after the editor's scope has ended because closing can write too.
 */
#include "kit/ScaledEditor.h"
#include "kit/KitFixture.h"
#include "kit/Theme.h"
#include "kit/UserDataFolder.h"

using namespace zeb::zeb_default;

namespace
{
/** Stands in for the user area of the screen the editor opens on; empty: no display at all. */
struct FakeDisplay
{
    // Members initialise in declaration order, and previous copies the current displayAreaFor
    // before the body replaces it, so the destructor can put it back.
    explicit FakeDisplay (juce::Rectangle<int> areaToUse)
        : area (areaToUse),
          previous (displayAreaFor)
    {
        // The lambda captures this and reads area at call time. A test can therefore change
        // display.area midway and the next query sees it, but the object must stay at its address
        // while installed.
        displayAreaFor = [this] (const juce::Component&) { return area; };
    }
    ~FakeDisplay() { displayAreaFor = previous; }

    juce::Rectangle<int> area;
    std::function<juce::Rectangle<int> (const juce::Component&)> previous;
};

// A concrete editor with a known 1100 x 700 content and two child components whose positions can
// be followed through the scaling. It also makes the base's look-and-feel and pending-save flag
// reachable from the tests.
class TestEditor : public ScaledEditor
{
public:
    // With withContent false, setContent() is left to the test, which can then observe the editor
    // before it has a size or a running timer.
    explicit TestEditor (juce::AudioProcessor& p, bool withContent = true)
        : ScaledEditor (p)
    {
        // The scales expected in the tests are relative to this size: an 880 x 560 window gives
        // 880 / 1100 = 0.8.
        designContent.setSize (1100, 700);
        designContent.addAndMakeVisible (child);
        child.setBounds (100, 200, 50, 40);
        // The bottom row: characters, small knobs, meters and footer live down here.
        designContent.addAndMakeVisible (corner);
        corner.setBounds (1040, 660, 50, 30);

        if (withContent)
            setContent (&designContent);
    }

    ~TestEditor() override
    {
        designContent.removeChildComponent (&child);
        designContent.removeChildComponent (&corner);
    }

    // Reached from timerCallback(). The count goes up before the hook runs, so a hook that resizes
    // the editor acts inside a tick that is already counted.
    void onTimerTick() override
    {
        ++ticks;
        if (duringTick)
            duringTick();
    }

    // Runs n timer callbacks synchronously, with no message loop and no waiting. At the editor's
    // 33 ms interval, 30 ticks stand for about one second.
    void tick (int n)
    {
        for (int i = 0; i < n; ++i)
            timerCallback();
    }

    using ScaledEditor::lookAndFeel;
    using ScaledEditor::sizeSavePending;

    juce::Component designContent, child, corner;
    int ticks = 0;
    // Optional hook run within each tick; when empty it is skipped, since calling an empty
    // std::function would throw.
    std::function<void()> duringTick;
};

class ScaledEditorTest : public ::testing::Test
{
protected:
    // Runs after the test body's local editors are gone, so a width written on closing is removed
    // as well. The recursive delete matters because one test puts a folder at the window size
    // file's path.
    void TearDown() override
    {
        getWindowSizeFile().deleteRecursively();
        getThemeFile().deleteRecursively();
    }

    // Writes the exact UTF-8 bytes without a terminator or line-ending conversion, so a case such
    // as "900\r\n" reaches the parser unchanged. A failed ASSERT here returns from this helper,
    // not from the calling test.
    static void writeSizeFile (const juce::String& text)
    {
        ASSERT_TRUE (getWindowSizeFile().replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    static juce::String sizeFileText() { return getWindowSizeFile().loadFileAsString(); }

    kittest::ThemeScope theme;
    kittest::SilentProcessor processor;
    FakeDisplay display { {} }; // the developer's own screen plays no part
};

/** The content's drawn area in the editor's coordinates. */
juce::Rectangle<float> drawnArea (TestEditor& editor)
{
    // Maps the 1100 x 700 local bounds through the content's own transform. getBounds() would not
    // do, because the tests expect it to keep the design size at every scale.
    return editor.designContent.getLocalBounds().toFloat().transformedBy (editor.designContent.getTransform());
}
} // namespace

TEST_F (ScaledEditorTest, WindowSizeFileIsNamedAfterTheProduct)
{
    EXPECT_EQ (getWindowSizeFile().getFileName(), "window_ZEB-VARN.txt");
    EXPECT_EQ (getWindowSizeFile().getParentDirectory(), zeb::getUserDataFolder());
}

// Leading blanks, a plus sign and trailing text are tolerated, and the height follows from the
// width: 1200 * 700 / 1100 = 763.6, rounded to 764. A width outside 660 to 1760 gives the default
// 1100 instead of the nearest limit, so "659" opens at 1100.
TEST_F (ScaledEditorTest, OpensAtTheWidthTheFileAsksFor)
{
    const struct
    {
        const char* text;
        int width, height;
    } cases[] = {
        { "1200", 1200, 764 },
        { "900\r\n", 900, 573 },
        { "900px", 900, 573 },
        { "  1000 ", 1000, 636 },
        { "660", 660, 420 },
        { "1760", 1760, 1120 },
        { "659", 1100, 700 },
        { "1761", 1100, 700 },
        { "-900", 1100, 700 },
        { "0", 1100, 700 },
        { "abc", 1100, 700 },
        { "+1200", 1200, 764 },
        // Past the int range (2^32 + 1200 would wrap to 1200): saturates, so out of range.
        { "99999999999999999999", 1100, 700 },
        { "4294968496", 1100, 700 },
    };

    for (const auto& c : cases)
    {
        writeSizeFile (c.text);
        {
            // The inner scope destroys the editor before the file is compared, so a write made on
            // closing would be caught too.
            TestEditor editor (processor);
            EXPECT_EQ (editor.getWidth(), c.width) << "\"" << c.text << "\"";
            EXPECT_EQ (editor.getHeight(), c.height) << "\"" << c.text << "\"";
            EXPECT_FALSE (editor.sizeSavePending) << "opening arms no save";
        }
        EXPECT_EQ (sizeFileText(), juce::String (c.text)) << "opening and closing leaves the file alone";
    }
}

TEST_F (ScaledEditorTest, MissingFolderBinaryOrHugeFileOpensAtTheDefault)
{
    // Builds and closes one editor per file state; the label names the state in a failure message.
    const auto expectDefault = [this] (const char* what) {
        TestEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 1100) << what;
        EXPECT_EQ (editor.getHeight(), 700) << what;
    };

    expectDefault ("missing");
    EXPECT_FALSE (getWindowSizeFile().exists()) << "nothing is written without a resize";

    // A folder at the file's own path exists but cannot be read as a file. It has to be deleted
    // before the empty file can be created there.
    ASSERT_TRUE (getWindowSizeFile().createDirectory());
    expectDefault ("folder");
    ASSERT_TRUE (getWindowSizeFile().deleteRecursively());

    ASSERT_TRUE (getWindowSizeFile().create().wasOk());
    expectDefault ("empty");

    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random random (7);
    juce::MemoryBlock binary (2048);

    for (size_t i = 0; i < binary.getSize(); ++i)
        binary[i] = (char) random.nextInt (256);

    binary[0] = (char) 0x89; // never a digit
    ASSERT_TRUE (getWindowSizeFile().replaceWithData (binary.getData(), binary.getSize()));
    expectDefault ("binary");

    // Four digits plus maxSettingsFileBytes zeros make the file four bytes longer than that limit.
    writeSizeFile ("1200" + juce::String::repeatedString ("0", (int) zeb::maxSettingsFileBytes));
    expectDefault ("huge");
}

// The delay counts from the latest resize: 29 ticks write nothing, a new size starts over, 29 more
// still write nothing, and the 30th writes "820".
TEST_F (ScaledEditorTest, ResizeIsSavedThirtyTicksAfterTheLastChange)
{
    TestEditor editor (processor);
    editor.setSize (800, 509);
    EXPECT_TRUE (editor.sizeSavePending);

    editor.tick (29);
    EXPECT_FALSE (getWindowSizeFile().exists());

    // Another resize restarts the countdown.
    editor.setSize (820, 522);
    editor.tick (29);
    EXPECT_FALSE (getWindowSizeFile().exists());
    editor.tick (1);
    EXPECT_EQ (sizeFileText(), "820");
    EXPECT_FALSE (editor.sizeSavePending);

    // Written once: nothing more while the size stays.
    ASSERT_TRUE (getWindowSizeFile().deleteFile());
    // With the file deleted first, a second write would show up as the file coming back.
    editor.tick (100);
    EXPECT_FALSE (getWindowSizeFile().exists());
    EXPECT_EQ (editor.ticks, 29 + 29 + 1 + 100);
}

// Only 5 of the 30 ticks have passed when the scope ends, so the "800" in the file comes from
// closing the editor and not from the countdown.
TEST_F (ScaledEditorTest, ClosingWritesAPendingWidthAtOnce)
{
    {
        TestEditor editor (processor);
        editor.setSize (800, 509);
        editor.tick (5);
    }
    EXPECT_EQ (sizeFileText(), "800");

    // The next editor opens at the saved width.
    TestEditor reopened (processor);
    EXPECT_EQ (reopened.getWidth(), 800);
    EXPECT_EQ (reopened.getHeight(), 509);
}

// Scaling is done by the transform alone, so layout inside the content can keep using design
// coordinates. At 0.8 the child at (100, 200), 50 x 40, appears in the editor at (80, 160), 40 x
// 32.
TEST_F (ScaledEditorTest, ContentKeepsItsDesignSizeAndIsScaled)
{
    TestEditor editor (processor);
    editor.setSize (880, 560);

    EXPECT_EQ (editor.designContent.getBounds(), juce::Rectangle<int> (0, 0, 1100, 700));
    EXPECT_EQ (editor.designContent.getTransform(), juce::AffineTransform::scale (0.8f));
    EXPECT_EQ (editor.child.getBounds(), juce::Rectangle<int> (100, 200, 50, 40));
    EXPECT_EQ (editor.getLocalArea (&editor.child, editor.child.getLocalBounds()),
               juce::Rectangle<int> (80, 160, 40, 32));
    EXPECT_EQ (editor.designContent.getParentComponent(), &editor);
}

// The limits are 0.6 and 1.6 times the design size: 660 x 420 and 1760 x 1120.
TEST_F (ScaledEditorTest, ResizableWithinLimitsAtTheDesignAspect)
{
    TestEditor editor (processor);
    EXPECT_TRUE (editor.isResizable());

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 660);
    EXPECT_EQ (constrainer->getMinimumHeight(), 420);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1760);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1120);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1100.0 / 700.0);
}

// setContent() is what gives the editor its size and starts the timer; before it the width is 0.
TEST_F (ScaledEditorTest, TicksOnlyOnceContentIsSet)
{
    TestEditor bare (processor, false);
    EXPECT_FALSE (bare.isTimerRunning());
    EXPECT_EQ (bare.getWidth(), 0);

    bare.setContent (&bare.designContent);
    EXPECT_TRUE (bare.isTimerRunning());
    EXPECT_EQ (bare.getTimerInterval(), 33);
    bare.tick (3);
    EXPECT_EQ (bare.ticks, 3);
}

TEST_F (ScaledEditorTest, ReadsTheThemeAndInstallsItsLookAndFeel)
{
    // The flag starts opposite to what the file says, so a true value afterwards proves that
    // constructing the editor read the file.
    lightTheme.store (false);
    ASSERT_TRUE (writeThemeFile (true));

    TestEditor editor (processor);
    EXPECT_TRUE (lightTheme.load());
    EXPECT_EQ (&editor.getLookAndFeel(), &editor.lookAndFeel);
    // The child has no look-and-feel of its own and finds the editor's through its parents, which
    // covers the whole content.
    EXPECT_EQ (&editor.child.getLookAndFeel(), &editor.lookAndFeel);
    EXPECT_EQ (editor.lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xffffffff));

    const auto image = kittest::render (40, 40, [&] (juce::Graphics& g) { editor.paint (g); });
    EXPECT_EQ (image.getPixelAt (20, 20), getPalette().background);
    EXPECT_EQ (getPalette().background, juce::Colour (0xffe7ebf3));
}

// A plain file occupies the Documents path, so no folder can be created there and every write
// below it fails. The editor must still open at its default size and carry on.
TEST_F (ScaledEditorTest, UncreatableDocumentsFallsBackSilently)
{
    kittest::ScratchFolder home;
    kittest::ScopedHome scopedHome (home.folder);
    ASSERT_TRUE (home.folder.getChildFile ("Documents").replaceWithText ("not a folder"));

    lightTheme.store (true);
    {
        TestEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 1100);
        EXPECT_TRUE (lightTheme.load()) << "no theme file: the flag stays";

        editor.setSize (900, 573);
        // The 30th tick attempts the write. The pending flag is cleared although that write fails,
        // so later ticks do not keep trying.
        editor.tick (30);
        EXPECT_FALSE (editor.sizeSavePending) << "a failed write is not retried";
        // Arms a second save just before the scope ends, so closing also meets the unwritable
        // path.
        editor.setSize (1000, 636);
    }
    EXPECT_FALSE (getWindowSizeFile().exists());
}

// The scale is the smaller of width / 1100 and height / 700, and the spare space is halved and
// rounded to whole pixels. For 1400 x 734 the height limits at 734 / 700, the content is about
// 1153.4 wide, and (1400 - 1153.4) / 2 = 123.3 gives x = 123.
TEST_F (ScaledEditorTest, ContentFitsAnyWindowShapeCentredAndAsLargeAsFits)
{
    const struct
    {
        int width, height;
        float scale;
        int x, y;
    } cases[] = {
        // The host's window shapes: limited by the height, or by the width with margins above and below.
        { 1400, 734, 734.0f / 700.0f, 123, 0 },
        { 1100, 900, 1.0f, 0, 100 },
        { 800, 700, 800.0f / 1100.0f, 0, 95 },
        // The design shape, 1000 x 636 included (its height scale would be a shade smaller).
        { 1100, 700, 1.0f, 0, 0 },
        { 880, 560, 0.8f, 0, 0 },
        { 1000, 636, 1000.0f / 1100.0f, 0, 0 },
        { 660, 420, 0.6f, 0, 0 },
        { 1760, 1120, 1.6f, 0, 0 },
        // Below and above the limits, as a host may force them.
        { 300, 200, 300.0f / 1100.0f, 0, 5 },
        { 3000, 2000, 3000.0f / 1100.0f, 0, 45 },
        { 2000, 300, 300.0f / 700.0f, 764, 0 },
        { 1, 1, 1.0f / 1100.0f, 0, 0 },
    };

    TestEditor editor (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        editor.setSize (c.width, c.height);

        EXPECT_EQ (editor.designContent.getTransform(),
                   juce::AffineTransform::scale (c.scale).translated ((float) c.x, (float) c.y));
        EXPECT_EQ (editor.designContent.getBounds(), juce::Rectangle<int> (0, 0, 1100, 700));

        // Inside the window (the design shape's rounding may leave half a pixel), touching both
        // edges of the limiting side and centred on the other.
        const auto area = drawnArea (editor);
        const auto window = editor.getLocalBounds().toFloat();
        EXPECT_TRUE (window.expanded (0.5f).contains (area)) << area.toString();
        EXPECT_TRUE (std::abs (area.getWidth() - window.getWidth()) <= 0.5f
                     || std::abs (area.getHeight() - window.getHeight()) <= 0.5f);
        // Opposite margins may differ by up to a pixel because the offset is rounded: at 1400 x
        // 734 the left is 123 and the right about 123.6.
        EXPECT_NEAR (area.getX(), window.getRight() - area.getRight(), 1.0f);
        EXPECT_NEAR (area.getY(), window.getBottom() - area.getBottom(), 1.0f);
    }
}

// Rounding the height must not let it become the limiting side, which would change the scale
// slightly from one width to the next. Each whole width within the limits is tried, and ASSERT
// stops at the first that fails.
TEST_F (ScaledEditorTest, EveryDesignShapeKeepsTheWidthScale)
{
    TestEditor editor (processor);

    for (int width = 660; width <= 1760; ++width)
    {
        editor.setSize (width, designHeightFor (width));
        ASSERT_EQ (editor.designContent.getTransform(), juce::AffineTransform::scale ((float) width / 1100.0f))
            << width;
    }
}

TEST_F (ScaledEditorTest, ClicksReachTheSameControlsThroughTheTransform)
{
    TestEditor editor (processor);
    // getComponentAt() passes over invisible components, so the editor has to be visible for the
    // hit tests.
    editor.setVisible (true);

    for (const auto size : { juce::Point<int> (1400, 734), juce::Point<int> (1100, 900), juce::Point<int> (800, 700),
                             juce::Point<int> (1100, 700), juce::Point<int> (660, 420), juce::Point<int> (1760, 1120) })
    {
        SCOPED_TRACE (size.toString());
        editor.setSize (size.x, size.y);

        for (auto* control : { &editor.child, &editor.corner })
        {
            // Converts the control's centre to editor coordinates through the transform; the hit
            // test below then has to undo that transform to find the same control.
            const auto at = editor.getLocalPoint (control, control->getLocalBounds().getCentre());
            EXPECT_TRUE (editor.getLocalBounds().contains (at)) << at.toString();
            EXPECT_EQ (editor.getComponentAt (at), control);
        }

        // The margins beside or below the content belong to the editor, not to the content.
        const auto area = drawnArea (editor);
        // Design-shaped windows have no margin to probe, and the one-pixel threshold keeps
        // rounding remainders from counting as one.
        if (area.getY() >= 1.0f)
        {
            EXPECT_EQ (editor.getComponentAt (juce::Point<int> (size.x / 2, 0)), &editor);
        }
        if (area.getX() >= 1.0f)
        {
            EXPECT_EQ (editor.getComponentAt (juce::Point<int> (0, size.y / 2)), &editor);
        }
    }
}

// Only the width is stored, so a 1400 x 734 window reopens at the design height for 1400: 890.9,
// rounded to 891.
TEST_F (ScaledEditorTest, AnotherShapeIsRememberedByItsWidth)
{
    {
        TestEditor editor (processor);
        editor.setSize (1400, 734);
        editor.tick (30);
        EXPECT_EQ (sizeFileText(), "1400");
    }

    TestEditor reopened (processor);
    EXPECT_EQ (reopened.getWidth(), 1400);
    EXPECT_EQ (reopened.getHeight(), 891);
}

// A zero width or height would give a scale of 0, which cannot be inverted for mouse positions.
// contentTransform() returns no value then, and the editor keeps its last usable transform, here
// 0.8.
TEST_F (ScaledEditorTest, WindowWithoutAreaOrResizedDuringATick)
{
    TestEditor editor (processor);
    editor.setVisible (true);
    editor.setSize (880, 560);

    for (const auto size : { juce::Point<int> (880, 0), juce::Point<int> (0, 560), juce::Point<int> (0, 0) })
    {
        editor.setSize (size.x, size.y);
        EXPECT_EQ (editor.designContent.getTransform(), juce::AffineTransform::scale (0.8f))
            << "no singular transform for " << size.toString();
        EXPECT_EQ (editor.getComponentAt (juce::Point<int> (0, 0)), nullptr);
    }

    EXPECT_FALSE (contentTransform (1100, 0).has_value());
    EXPECT_FALSE (contentTransform (-5, 700).has_value());

    // The host resizes from inside the tick: the countdown starts again there, that tick counting.
    int resizes = 0;
    // The first three ticks resize to 710, 720 and 730 wide. The third is also tick one of the
    // final countdown, so 28 more make 29 with nothing written, and one more writes "730".
    editor.duringTick = [&] {
        if (resizes++ < 3)
            editor.setSize (700 + resizes * 10, 500);
    };
    editor.tick (3);
    EXPECT_EQ (editor.getWidth(), 730);
    EXPECT_EQ (editor.designContent.getTransform(),
               juce::AffineTransform::scale (730.0f / 1100.0f).translated (0.0f, 18.0f));
    editor.tick (28);
    EXPECT_FALSE (getWindowSizeFile().exists());
    editor.tick (1);
    EXPECT_EQ (sizeFileText(), "730");
}

// The result is the largest width whose rounded design height still fits, held between 660 and
// 1760. The lower limit wins over a smaller area, so 640 x 400 still yields 660.
TEST_F (ScaledEditorTest, LargestWidthWhoseWindowFits)
{
    const struct
    {
        int width, height, expected;
    } cases[] = {
        { 1920, 1080, 1697 }, // 1697 x 1080; 1698 would need 1081
        { 1280, 1024, 1280 }, { 1920, 1200, 1760 }, { 1760, 1120, 1760 },
        { 1759, 5000, 1759 }, { 5000, 1119, 1759 }, // 1759 x 1119.36 rounds to 1119
        { 661, 421, 661 },    { 660, 420, 660 },    { 640, 400, 660 },
        { 0, 0, 660 },        { -20, 900, 660 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (largestWidthWithin (c.width, c.height), c.expected) << c.width << " x " << c.height;
}

// The display caps both the opening size and the constrainer's maximum without altering the
// remembered width. On a 1056-high area 1660 fits, as its height 1056.4 rounds to 1056, while 1661
// would need 1057.
TEST_F (ScaledEditorTest, OpensNoWiderThanTheDisplayAndKeepsTheRememberedWidth)
{
    const struct
    {
        const char* file;
        juce::Rectangle<int> display;
        int width, height, maximumWidth, maximumHeight;
    } cases[] = {
        { "1760", { 0, 0, 1920, 1080 }, 1697, 1080, 1697, 1080 },
        { "1760", { 1920, 24, 1920, 1056 }, 1660, 1056, 1660, 1056 }, // a second screen under a panel
        { "1200", { 0, 0, 1920, 1080 }, 1200, 764, 1697, 1080 },
        { "1760", { 0, 0, 2560, 1440 }, 1760, 1120, 1760, 1120 },
        { "1760", { 0, 0, 640, 400 }, 660, 420, 660, 420 }, // smaller than the lower limit: that wins
        { "1760", {}, 1760, 1120, 1760, 1120 },             // no display: the limits alone
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.display.toString());
        writeSizeFile (c.file);
        // Must be set before the editor is constructed, because the opening size is derived from
        // it.
        display.area = c.display;
        {
            TestEditor editor (processor);
            EXPECT_EQ (editor.getWidth(), c.width);
            EXPECT_EQ (editor.getHeight(), c.height);
            ASSERT_NE (editor.getConstrainer(), nullptr);
            EXPECT_EQ (editor.getConstrainer()->getMaximumWidth(), c.maximumWidth);
            EXPECT_EQ (editor.getConstrainer()->getMaximumHeight(), c.maximumHeight);
            EXPECT_EQ (editor.getConstrainer()->getMinimumWidth(), 660);
            EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), 1100.0 / 700.0);
            EXPECT_FALSE (editor.sizeSavePending);
            // Runs past the 30-tick delay, so a save armed by the reduced opening size would have
            // overwritten the file by now.
            editor.tick (40);
        }
        EXPECT_EQ (sizeFileText(), juce::String (c.file)) << "the file keeps what the user chose";
    }
}

// The first tick inside a parent window fits the editor again, starting from the remembered 1760
// and not from the 1280 it opened at. The 1920 x 1080 display less the 8 x 64 frame leaves 1912 x
// 1016, where 1597 is the largest width that fits.
TEST_F (ScaledEditorTest, InItsWindowTheEditorFitsThatWindowsDisplay)
{
    writeSizeFile ("1760");
    display.area = { 0, 0, 1280, 1024 };
    TestEditor editor (processor);
    ASSERT_EQ (editor.getWidth(), 1280);

    // The host's window is on a larger screen, and adds a title bar and borders (8 x 64 here).
    display.area = { 0, 0, 1920, 1080 };
    juce::Component window;
    window.addAndMakeVisible (editor);
    window.setSize (1280 + 8, 815 + 64);
    editor.tick (1);

    EXPECT_EQ (editor.getWidth(), 1597); // 1597 + 8 wide, 1016 + 64 high
    EXPECT_EQ (editor.getHeight(), 1016);
    EXPECT_EQ (editor.getConstrainer()->getMaximumWidth(), 1597);
    EXPECT_FALSE (editor.sizeSavePending) << "fitting is not the user's choice";

    // Once only per window: the window not following the editor shrinks nothing further.
    editor.tick (40);
    // The window is still 1288 x 879 around a larger editor, so measuring the frame again on later
    // ticks would give a different result; the width staying at 1597 shows that this does not
    // happen.
    EXPECT_EQ (editor.getWidth(), 1597);
    EXPECT_EQ (sizeFileText(), "1760");

    // A resize by the user is remembered as usual.
    editor.setSize (1000, 636);
    editor.tick (30);
    EXPECT_EQ (sizeFileText(), "1000");
    window.removeChildComponent (&editor);
}

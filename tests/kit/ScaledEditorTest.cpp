/*
 * Opens and closes real editor objects around small settings files and checks the restored size,
 * the delayed save, the scaling of the content and the theme. TestEditor supplies fixed 1100 by
 * 700 content and steps the timer by hand, so no test waits for real time. The files live outside
 * the editors and carry state from one to the next, which is why many tests close an editor in an
 * inner scope before reading them, and why TearDown deletes them.
 */
#include "kit/ScaledEditor.h"
#include "kit/KitFixture.h"
#include "kit/Theme.h"
#include "kit/UserDataFolder.h"

using namespace zeb::zeb_default;

namespace
{
class TestEditor : public ScaledEditor
{
public:
    // Content is sized before setContent, whose call sets the editor's size and starts its timer.
    // Passing false leaves the editor in the state before that call.
    explicit TestEditor (juce::AudioProcessor& p, bool withContent = true)
        : ScaledEditor (p)
    {
        designContent.setSize (1100, 700);
        designContent.addAndMakeVisible (child);
        child.setBounds (100, 200, 50, 40);

        if (withContent)
            setContent (&designContent);
    }

    ~TestEditor() override { designContent.removeChildComponent (&child); }

    void onTimerTick() override { ++ticks; }

    // Runs the timer callback directly, n times, whatever the real timer does.
    void tick (int n)
    {
        for (int i = 0; i < n; ++i)
            timerCallback();
    }

    using ScaledEditor::lookAndFeel;
    using ScaledEditor::sizeSavePending;

    juce::Component designContent, child;
    int ticks = 0;
};

class ScaledEditorTest : public ::testing::Test
{
protected:
    // Deletes recursively because one test puts a folder where the size file belongs.
    void TearDown() override
    {
        getWindowSizeFile().deleteRecursively();
        getThemeFile().deleteRecursively();
    }

    // Returns void because ASSERT_TRUE needs it. A failure there leaves this helper only, and the
    // calling test goes on.
    static void writeSizeFile (const juce::String& text)
    {
        ASSERT_TRUE (getWindowSizeFile().replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    static juce::String sizeFileText() { return getWindowSizeFile().loadFileAsString(); }

    kittest::ThemeScope theme;
    kittest::SilentProcessor processor;
};
} // namespace

TEST_F (ScaledEditorTest, WindowSizeFileIsNamedAfterTheProduct)
{
    EXPECT_EQ (getWindowSizeFile().getFileName(), "window_ZEB-VARN.txt");
    EXPECT_EQ (getWindowSizeFile().getParentDirectory(), zeb::getUserDataFolder());
}

TEST_F (ScaledEditorTest, OpensAtTheWidthTheFileAsksFor)
{
    // Only the width is stored; the height follows as width * 700 / 1100, rounded: 1200 gives
    // 763.6, so 764. Both limits, 660 and 1760, are accepted. A width outside them falls back to
    // 1100 and is not pulled to the nearest limit. Text after the digits is ignored.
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
    // The editor closes when the lambda returns, so each call covers opening and closing with the
    // file in its current state.
    const auto expectDefault = [this] (const char* what) {
        TestEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 1100) << what;
        EXPECT_EQ (editor.getHeight(), 700) << what;
    };

    expectDefault ("missing");
    EXPECT_FALSE (getWindowSizeFile().exists()) << "nothing is written without a resize";

    ASSERT_TRUE (getWindowSizeFile().createDirectory());
    expectDefault ("folder");
    // The folder has to go before a file can take its name.
    ASSERT_TRUE (getWindowSizeFile().deleteRecursively());

    ASSERT_TRUE (getWindowSizeFile().create().wasOk());
    expectDefault ("empty");

    // A fixed seed gives the same bytes on each run.
    juce::Random random (7);
    juce::MemoryBlock binary (2048);

    for (size_t i = 0; i < binary.getSize(); ++i)
        binary[i] = (char) random.nextInt (256);

    binary[0] = (char) 0x89; // never a digit
    ASSERT_TRUE (getWindowSizeFile().replaceWithData (binary.getData(), binary.getSize()));
    expectDefault ("binary");

    // Four bytes longer than maxSettingsFileBytes.
    writeSizeFile ("1200" + juce::String::repeatedString ("0", (int) zeb::maxSettingsFileBytes));
    expectDefault ("huge");
}

TEST_F (ScaledEditorTest, ResizeIsSavedThirtyTicksAfterTheLastChange)
{
    TestEditor editor (processor);
    editor.setSize (800, 509);
    EXPECT_TRUE (editor.sizeSavePending);

    editor.tick (29);
    EXPECT_FALSE (getWindowSizeFile().exists());

    // Another resize restarts the countdown.
    editor.setSize (820, 522);
    // 58 ticks have now passed since the first resize but only 29 since the second, so a countdown
    // that had not restarted would have written the file.
    editor.tick (29);
    EXPECT_FALSE (getWindowSizeFile().exists());
    editor.tick (1);
    EXPECT_EQ (sizeFileText(), "820");
    EXPECT_FALSE (editor.sizeSavePending);

    // Written once: nothing more while the size stays.
    ASSERT_TRUE (getWindowSizeFile().deleteFile());
    editor.tick (100);
    EXPECT_FALSE (getWindowSizeFile().exists());
    // onTimerTick runs on every tick, including the one that saves: 159 in all.
    EXPECT_EQ (editor.ticks, 29 + 29 + 1 + 100);
}

TEST_F (ScaledEditorTest, ClosingWritesAPendingWidthAtOnce)
{
    {
        TestEditor editor (processor);
        editor.setSize (800, 509);
        // Five ticks are well short of thirty, so the file can only come from closing the editor.
        editor.tick (5);
    }
    EXPECT_EQ (sizeFileText(), "800");

    // The next editor opens at the saved width.
    TestEditor reopened (processor);
    EXPECT_EQ (reopened.getWidth(), 800);
    EXPECT_EQ (reopened.getHeight(), 509);
}

TEST_F (ScaledEditorTest, ContentKeepsItsDesignSizeAndIsScaled)
{
    TestEditor editor (processor);
    // 880 / 1100 is a scale of 0.8, which takes the child from (100, 200, 50, 40) to (80, 160, 40,
    // 32) on the editor while its own bounds stay in design units.
    editor.setSize (880, 560);

    EXPECT_EQ (editor.designContent.getBounds(), juce::Rectangle<int> (0, 0, 1100, 700));
    EXPECT_EQ (editor.designContent.getTransform(), juce::AffineTransform::scale (0.8f));
    EXPECT_EQ (editor.child.getBounds(), juce::Rectangle<int> (100, 200, 50, 40));
    EXPECT_EQ (editor.getLocalArea (&editor.child, editor.child.getLocalBounds()),
               juce::Rectangle<int> (80, 160, 40, 32));
    EXPECT_EQ (editor.designContent.getParentComponent(), &editor);
}

TEST_F (ScaledEditorTest, ResizableWithinLimitsAtTheDesignAspect)
{
    TestEditor editor (processor);
    EXPECT_TRUE (editor.isResizable());

    auto* constrainer = editor.getConstrainer();
    // Stops the test here if there is no constrainer, as the lines below dereference it.
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 660);
    EXPECT_EQ (constrainer->getMinimumHeight(), 420);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1760);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1120);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1100.0 / 700.0);
}

TEST_F (ScaledEditorTest, TicksOnlyOnceContentIsSet)
{
    TestEditor bare (processor, false);
    EXPECT_FALSE (bare.isTimerRunning());
    EXPECT_EQ (bare.getWidth(), 0);

    bare.setContent (&bare.designContent);
    EXPECT_TRUE (bare.isTimerRunning());
    EXPECT_EQ (bare.getTimerInterval(), 33);
    // These are direct calls, so the count is exact even though the real timer has started.
    bare.tick (3);
    EXPECT_EQ (bare.ticks, 3);
}

TEST_F (ScaledEditorTest, ReadsTheThemeAndInstallsItsLookAndFeel)
{
    // Starts from dark, so the light theme seen below can only have come from the file, which must
    // exist before the editor is built.
    lightTheme.store (false);
    ASSERT_TRUE (writeThemeFile (true));

    TestEditor editor (processor);
    EXPECT_TRUE (lightTheme.load());
    EXPECT_EQ (&editor.getLookAndFeel(), &editor.lookAndFeel);
    // The child has no look and feel of its own and finds the editor's through its parents.
    EXPECT_EQ (&editor.child.getLookAndFeel(), &editor.lookAndFeel);
    EXPECT_EQ (editor.lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xffffffff));

    const auto image = kittest::render (40, 40, [&] (juce::Graphics& g) { editor.paint (g); });
    EXPECT_EQ (image.getPixelAt (20, 20), getPalette().background);
    EXPECT_EQ (getPalette().background, juce::Colour (0xffe7ebf3));
}

TEST_F (ScaledEditorTest, UncreatableDocumentsFallsBackSilently)
{
    kittest::ScratchFolder home;
    kittest::ScopedHome scopedHome (home.folder);
    // A plain file with this name keeps a folder of the same name from being created, so the
    // settings have nowhere to go.
    ASSERT_TRUE (home.folder.getChildFile ("Documents").replaceWithText ("not a folder"));

    lightTheme.store (true);
    {
        TestEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 1100);
        EXPECT_TRUE (lightTheme.load()) << "no theme file: the flag stays";

        editor.setSize (900, 573);
        // The thirtieth tick makes the write attempt; its failure must still clear the pending
        // flag.
        editor.tick (30);
        EXPECT_FALSE (editor.sizeSavePending) << "a failed write is not retried";
        // Arms a second save, so closing at the end of this scope has to cope with a failed write
        // as well.
        editor.setSize (1000, 636);
    }
    EXPECT_FALSE (getWindowSizeFile().exists());
}

/*
 * Exercises the theme flag, the file that stores it, and the colours and panel drawing that depend
 * on it. The flag lightTheme is shared state: readThemeFile() sets it from the file, while
 * getPalette(), applyTheme() and drawPanel() work from its value at the moment of the call. The
 * file tests therefore set the flag, write the file, read it and look at the flag, and the colour
 * tests store a flag value before they fetch theme colours. The last test stands apart and counts
 * the repaints that repaintTree() causes.
 */
#include "kit/Theme.h"
#include "kit/KitFixture.h"
#include "kit/UserDataFolder.h"

using namespace zeb::zeb_default;

namespace
{
// Gives each file test a clean start by removing whatever is at the theme file's path afterwards.
// The removal is recursive because one test leaves a folder there instead of a file.
class ThemeFile : public ::testing::Test
{
protected:
    void TearDown() override { getThemeFile().deleteRecursively(); }

    // The text overload below ends up here too. A failed ASSERT returns from this helper only: the
    // test is marked as failed, but its remaining lines still run.
    void writeRaw (const juce::MemoryBlock& bytes)
    {
        // replaceWithData deletes the file for no bytes, so an empty file is made on its own.
        auto file = getThemeFile();
        // deleteFile() also succeeds when there is nothing to delete, so the empty case works with
        // or without an earlier file. The delete is needed because create() leaves the contents of
        // an existing file as they are.
        ASSERT_TRUE (bytes.isEmpty() ? file.deleteFile() && file.create().wasOk()
                                     : file.replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_TRUE (file.existsAsFile());
    }

    void writeRaw (const juce::String& text)
    {
        // The byte count leaves out the terminating null, so "light" is stored as 5 bytes.
        writeRaw (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    kittest::ThemeScope theme;
};
} // namespace

TEST_F (ThemeFile, OnlyTheWordLightInAnyCaseSelectsLight)
{
    // The whole text, trimmed and without regard to case, has to be the word: "light dark" and
    // "lightx" contain it but give dark. An empty file gives dark as well.
    const struct
    {
        const char* text;
        bool light;
    } cases[] = { { "light", true }, { "light\r\n", true },   { "light\n", true }, { "  LIGHT \t", true },
                  { "Light", true }, { "dark", false },       { "DARK", false },   { "", false },
                  { "lite", false }, { "light dark", false }, { "lightx", false } };

    for (const auto& c : cases)
    {
        // Starting from both flag values makes sure the reader really sets the flag. If it did
        // nothing, one of the two runs would fail.
        for (const auto before : { false, true })
        {
            lightTheme.store (before);
            writeRaw (juce::String (c.text));
            readThemeFile();
            EXPECT_EQ (lightTheme.load(), c.light) << "\"" << c.text << "\" with the flag " << before;
        }
    }
}

// A file with the wrong text selects dark, but no file at all leaves the flag as it was. A folder
// at the path counts as no file.
TEST_F (ThemeFile, MissingFileOrFolderKeepsTheFlag)
{
    for (const auto before : { false, true })
    {
        // The first pass leaves a folder at this path, so it has to go before the second pass can
        // test the missing file.
        getThemeFile().deleteRecursively();
        lightTheme.store (before);
        readThemeFile();
        EXPECT_EQ (lightTheme.load(), before);

        ASSERT_TRUE (getThemeFile().createDirectory());
        readThemeFile();
        EXPECT_EQ (lightTheme.load(), before);
    }
}

TEST_F (ThemeFile, BinaryOrHugeFileReadsAsDark)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (6);
    juce::MemoryBlock binary (4096);

    for (size_t i = 0; i < binary.getSize(); ++i)
        binary[i] = (char) random.nextInt (256);

    // The flag starts as light, since dark is the expected result and would otherwise prove
    // nothing.
    lightTheme.store (true);
    writeRaw (binary);
    readThemeFile();
    EXPECT_FALSE (lightTheme.load());

    lightTheme.store (true);
    // Trimmed, this text would be exactly "light". It is 5 bytes over the limit, so the size rule
    // has to win over the content.
    writeRaw ("light" + juce::String::repeatedString (" ", (int) zeb::maxSettingsFileBytes));
    readThemeFile();
    EXPECT_FALSE (lightTheme.load());
}

TEST_F (ThemeFile, WriterStoresTheBareWordThatTheReaderAccepts)
{
    ASSERT_TRUE (writeThemeFile (true));
    // Five bytes means the bare word, with no line end and no byte order mark.
    EXPECT_EQ (getThemeFile().getSize(), 5);
    EXPECT_EQ (getThemeFile().loadFileAsString(), "light");
    // Set to the opposite first, so that the light result can only come from the file.
    lightTheme.store (false);
    readThemeFile();
    EXPECT_TRUE (lightTheme.load());

    ASSERT_TRUE (writeThemeFile (false));
    EXPECT_EQ (getThemeFile().loadFileAsString(), "dark");
    readThemeFile();
    EXPECT_FALSE (lightTheme.load());
}

TEST (Theme, PaletteFollowsTheFlag)
{
    kittest::ThemeScope theme;

    lightTheme.store (true);
    const auto& light = getPalette();
    EXPECT_EQ (light.text, juce::Colour (0xff121826));
    // Colours are written as ARGB: the leading 0x13 is an alpha of 19 out of 255, so the light
    // grid is a faint tint. The dark grid's 0x0e is 14.
    EXPECT_EQ (light.grid, juce::Colour (0x13141e46));
    EXPECT_EQ (light.knobArc, juce::Colour (0xffdfe4ed));

    lightTheme.store (false);
    const auto& dark = getPalette();
    // The two themes are separate objects, so a reference fetched before a switch still shows the
    // old theme. Code that draws has to fetch the palette again.
    EXPECT_NE (&light, &dark);
    EXPECT_EQ (dark.text, juce::Colour (0xffe9eef8));
    EXPECT_EQ (dark.grid, juce::Colour (0x0effffff));
    EXPECT_EQ (dark.background, juce::Colour (0xff070a10));
}

// applyTheme() copies colours into the look-and-feel when it is called. A later change of the flag
// or the accents shows up there only after another call, which is why each step below repeats it.
TEST (Theme, ApplyThemeWritesTheColourIds)
{
    kittest::ThemeScope theme;
    juce::LookAndFeel_V4 lookAndFeel;
    const juce::Colour defaultPrimary (0xff24c9ff);

    EXPECT_EQ (getAccents().primary, defaultPrimary);
    EXPECT_EQ (getAccents().secondary, juce::Colour (0xffb46bff));

    lightTheme.store (true);
    applyTheme (lookAndFeel);
    // The menu highlight is the primary accent made translucent, at alpha 46 in light (about 18%)
    // and 56 in dark (about 22%). The text selection uses 89 in both.
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId),
               defaultPrimary.withAlpha ((juce::uint8) 46));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::highlightColourId),
               defaultPrimary.withAlpha ((juce::uint8) 89));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (lookAndFeel.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), juce::Colour (0xff121826));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffeef1f7));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::headerTextColourId), juce::Colour (0xff667085));
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0x00000000));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::textColourOnId), juce::Colour (0xffffffff));

    lightTheme.store (false);
    applyTheme (lookAndFeel);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId),
               defaultPrimary.withAlpha ((juce::uint8) 56));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff0b1018));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff1c2432));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffe9eef8));

    // New accents: exactly the accent ids follow them.
    const juce::Colour newPrimary (0xff11aa55);
    // These have to be read before the accents change; they are the reference for the ids that
    // must stay put.
    const juce::Colour untouchedBefore[] = { lookAndFeel.findColour (juce::PopupMenu::textColourId),
                                             lookAndFeel.findColour (juce::TextEditor::backgroundColourId),
                                             lookAndFeel.findColour (juce::AlertWindow::backgroundColourId) };
    // getAccents() returns a reference to shared state, so this assignment is what the next
    // applyTheme() reads.
    getAccents().primary = newPrimary;
    applyTheme (lookAndFeel);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId),
               newPrimary.withAlpha ((juce::uint8) 56));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::focusedOutlineColourId), newPrimary);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::highlightColourId), newPrimary.withAlpha ((juce::uint8) 89));
    EXPECT_EQ (lookAndFeel.findColour (juce::CaretComponent::caretColourId), newPrimary);
    EXPECT_EQ (lookAndFeel.findColour (juce::AlertWindow::outlineColourId), newPrimary);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::textColourId), untouchedBefore[0]);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::backgroundColourId), untouchedBefore[1]);
    EXPECT_EQ (lookAndFeel.findColour (juce::AlertWindow::backgroundColourId), untouchedBefore[2]);
}

TEST (Theme, PanelShadowOutlineAndHighlight)
{
    kittest::ThemeScope theme;
    // Integer edges make the outline's pixels exact: x, y = 10, w = 100, h = 60.
    const juce::Rectangle<float> area (10.0f, 10.0f, 100.0f, 60.0f);

    for (const auto light : { true, false })
    {
        lightTheme.store (light);
        const auto& p = getPalette();
        const auto image = kittest::render (140, 100, [&] (juce::Graphics& g) { drawPanel (g, area, 14.0f); });
        const auto label = light ? "light" : "dark";

        // Shadow: below the panel and left of it, black at the shadow's alpha only.
        const auto shadowAlpha = light ? 15 : 71;
        // The panel covers columns 10 to 109 and rows 10 to 69, so row 76 and column 9 hit nothing
        // but shadow on an otherwise transparent image.
        EXPECT_EQ (image.getPixelAt (60, 76).getAlpha(), shadowAlpha) << label;
        EXPECT_EQ (image.getPixelAt (9, 40).getAlpha(), shadowAlpha) << label;
        EXPECT_EQ (image.getPixelAt (9, 40).getRed(), 0) << label;
        EXPECT_EQ (image.getPixelAt (60, 79).getAlpha(), 0) << label; // the shadow ends 8 px below

        // Outline along the bottom and left edges, over the body.
        EXPECT_COLOUR_NEAR (image.getPixelAt (60, 69), p.outline, 1) << label;
        // The outline lies inside the area: column 10 is the first one of the panel, as row 69 is
        // its last row.
        EXPECT_COLOUR_NEAR (image.getPixelAt (10, 40), p.outline, 1) << label;

        // Body: the gradient from panelTop to panelBottom.
        EXPECT_COLOUR_NEAR (image.getPixelAt (60, 12), p.panelTop, 2) << label;
        // Like row 12 at the top, row 67 is two rows in from the outline. The gradient has already
        // moved a little from its end colour there, hence the tolerance of 2.
        EXPECT_COLOUR_NEAR (image.getPixelAt (60, 67), p.panelBottom, 2) << label;

        // The top highlight covers half of the top outline row.
        const auto highlight = light ? juce::Colours::white : juce::Colours::white.withAlpha ((juce::uint8) 10);
        // Half coverage means the midpoint between the bare outline and the outline with the
        // highlight on it. In light that is halfway to white; in dark the highlight's alpha of 10
        // leaves only about a 2% change.
        const auto topRow = p.outline.interpolatedWith (p.outline.overlaidWith (highlight), 0.5f);
        EXPECT_COLOUR_NEAR (image.getPixelAt (60, 10), topRow, 2) << label;
    }
}

TEST (Theme, RepaintTreeReachesEveryDescendant)
{
    // Takes the place of a component's cached image, because JUCE tells that object about each
    // repaint of a visible component, even without a window.
    struct Recorder : public juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // Only a repaint of the whole component counts. Returning true lets JUCE pass the request
        // on to the parent, where it arrives as an area through invalidate() and must not be
        // counted.
        bool invalidateAll() override
        {
            ++entire;
            return true;
        }
        bool invalidate (const juce::Rectangle<int>&) override { return true; }
        void releaseResources() override {}
        int entire = 0;
    };

    juce::Component root, a, b, grandchild;
    root.addAndMakeVisible (a);
    root.addAndMakeVisible (b);
    b.addAndMakeVisible (grandchild);
    juce::Component* all[] = { &root, &a, &b, &grandchild };

    // Repaints of an invisible component are dropped and root starts out invisible, so visibility
    // is set for all four. Each component takes ownership of its Recorder.
    for (auto* c : all)
    {
        c->setBounds (0, 0, 20, 20);
        c->setVisible (true);
        c->setCachedComponentImage (new Recorder());
    }

    const auto entire = [] (juce::Component& c) {
        return static_cast<Recorder*> (c.getCachedComponentImage())->entire;
    };
    const auto reset = [&] {
        for (auto* c : all)
            static_cast<Recorder*> (c->getCachedComponentImage())->entire = 0;
    };

    // Installing a cached image triggers a repaint of its own, so the counts have to be cleared
    // before measuring.
    reset();
    repaintTree (root);

    for (auto* c : all)
        EXPECT_EQ (entire (*c), 1);

    reset();
    // Starting from a leaf shows the direction: the walk goes down to children and never up to
    // parents.
    repaintTree (grandchild);
    EXPECT_EQ (entire (grandchild), 1);
    EXPECT_EQ (entire (b), 0);
    EXPECT_EQ (entire (root), 0);
}

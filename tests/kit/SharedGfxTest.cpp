/*
 * Checks the shared graphics object and its fonts, then the place of the user data folder, then
 * the reading of small settings files. The graphics tests work on the one instance that
 * getInstance() hands out, and one of them deletes it, so no test may carry a pointer over from
 * another. The folder tests put a ScopedHome in place before they ask for a path, because the
 * result depends on HOME at the time of the call. The settings test passes its own paths and needs
 * no HOME.
 */
#include "kit/SharedGfx.h"
#include "kit/KitFixture.h"
#include "kit/ScaledEditor.h"
#include "kit/Theme.h"
#include "kit/UserDataFolder.h"

#include "BinaryData.h"

#include <sys/stat.h>

using zeb::SharedGfx;

TEST (SharedGfx, EmbeddedResourcesAreThePoppinsFacesAndTheLogo)
{
    auto* gfx = SharedGfx::getInstance();
    ASSERT_NE (gfx, nullptr);
    EXPECT_EQ (gfx, SharedGfx::getInstance());

    // The null check must come first: ASSERT_NE leaves the test, so getName() is not called on a
    // missing face.
    for (auto* face : { gfx->regularTypeface.get(), gfx->mediumTypeface.get(), gfx->boldTypeface.get() })
    {
        ASSERT_NE (face, nullptr);
        EXPECT_TRUE (face->getName().startsWith ("Poppins")) << face->getName();
    }

    // The name check would also pass with one face loaded into all three fields; this rules that
    // out for regular and bold.
    EXPECT_NE (gfx->regularTypeface, gfx->boldTypeface);
    EXPECT_EQ (SharedGfx::getMediumTypeface(), gfx->mediumTypeface);

    // Decoded straight from the embedded bytes, so this checks the resource itself and not the
    // logoImage field.
    const auto logo =
        juce::ImageFileFormat::loadFrom (BinaryData::qorvist_logo_png, (size_t) BinaryData::qorvist_logo_pngSize);
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 500);
    EXPECT_EQ (logo.getHeight(), 200);
    EXPECT_TRUE (logo.hasAlphaChannel());
}

TEST (SharedGfx, MakeFontPicksTheFaceByWeight)
{
    auto* gfx = SharedGfx::getInstance();
    // Weights outside 0 to 2 fall to the nearest face: -1 acts as 0 (regular) and 5 as 2 (bold).
    const struct
    {
        int weight;
        juce::Typeface* expected;
    } cases[] = { { -1, gfx->regularTypeface.get() },
                  { 0, gfx->regularTypeface.get() },
                  { 1, gfx->mediumTypeface.get() },
                  { 2, gfx->boldTypeface.get() },
                  { 5, gfx->boldTypeface.get() } };

    for (const auto& c : cases)
    {
        const auto font = zeb::makeFont (12.0f, c.weight);
        // Pointers are compared, so the font has to use the shared instance's own face and not a
        // second copy of it.
        EXPECT_EQ (font.getTypefacePtr().get(), c.expected) << "weight " << c.weight;
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f) << "weight " << c.weight;
    }
}

TEST (SharedGfx, FontMetricsSpanAscenderToDescender)
{
    // Poppins: ascender 1050, descender -350 units; the height covers both.
    const auto font = zeb::makeFont (20.0f, 0);
    // The 20 px height is shared out over 1050 + 350 = 1400 units: 20 * 1050 / 1400 = 15 up and 20
    // * 350 / 1400 = 5 down.
    EXPECT_NEAR (font.getAscent(), 15.0f, 1.0e-3f);
    EXPECT_NEAR (font.getDescent(), 5.0f, 1.0e-3f);
}

TEST (SharedGfx, DeletedInstanceIsRebuiltWithFreshLogoFields)
{
    auto* first = SharedGfx::getInstance();
    // Marks the old instance. The new one may get the same address, so comparing pointers would
    // prove nothing, while a leftover image would show.
    first->logoImage = juce::Image (juce::Image::ARGB, 4, 4, true);
    const auto heldFont = zeb::makeFont (14.0f, 2);

    // Deleting must also clear the stored instance pointer, or the next getInstance() would return
    // freed memory.
    delete first;

    auto* second = SharedGfx::getInstance();
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (second->logoImage.isNull());
    EXPECT_TRUE (second->tintedLogoImage.isNull());
    ASSERT_NE (second->boldTypeface, nullptr);

    // A font made earlier keeps its own reference to the old face.
    EXPECT_NE (heldFont.getTypefacePtr(), nullptr);
    EXPECT_GT (heldFont.getStringWidthFloat ("KIT"), 0.0f);
}

TEST (UserDataFolder, CreatedUnderDocumentsAndReused)
{
    kittest::ScratchFolder home;
    kittest::ScopedHome scopedHome (home.folder);
    const auto expected = home.folder.getChildFile ("Documents").getChildFile ("QORVIST").getChildFile ("ZEB");

    EXPECT_EQ (zeb::getUserDataFolder(), expected);
    EXPECT_TRUE (expected.isDirectory());

    // The marker shows that a second call leaves an existing folder and its contents alone.
    const auto marker = expected.getChildFile ("keep.txt");
    ASSERT_TRUE (marker.replaceWithText ("x"));
    EXPECT_EQ (zeb::getUserDataFolder(), expected);
    EXPECT_TRUE (marker.existsAsFile());

    // A removed inner folder comes back on the next call: nothing is cached.
    ASSERT_TRUE (expected.deleteRecursively());
    // Only the innermost level was deleted, so the next call has to add ZEB below a QORVIST folder
    // that is still there.
    EXPECT_TRUE (expected.getParentDirectory().isDirectory());
    EXPECT_EQ (zeb::getUserDataFolder(), expected);
    EXPECT_TRUE (expected.isDirectory());
}

TEST (UserDataFolder, UncreatableFolderIsNamedButNotMade)
{
    kittest::ScratchFolder home;
    kittest::ScopedHome scopedHome (home.folder);
    // A plain file takes the place of Documents, so no folder can be made below it.
    ASSERT_TRUE (home.folder.getChildFile ("Documents").replaceWithText ("not a folder"));

    const auto folder = zeb::getUserDataFolder();
    // The path comes back even though creation failed, so a non-empty result doesn't tell a caller
    // that the folder exists.
    EXPECT_EQ (folder, home.folder.getChildFile ("Documents/QORVIST/ZEB"));
    EXPECT_FALSE (folder.exists());
}

// HOME set but empty: JUCE's Documents folder would become "/Documents". The kit then keeps no
// settings at all: no folder, no theme or window-size file, and a theme write fails.
TEST (UserDataFolder, NoneWithoutAHomeFolder)
{
    kittest::ThemeScope theme;
    const juce::File rootDocuments ("/Documents");
    // The machine may have a /Documents of its own, so the test asks for no change and not for
    // absence.
    const bool existedBefore = rootDocuments.exists();
    // Without the extra parentheses this line would declare a function instead of an object.
    kittest::ScopedHome scopedHome ((juce::File()));

    EXPECT_EQ (zeb::getUserDataFolder(), juce::File());
    EXPECT_EQ (zeb::getUserDataFile ("theme.txt"), juce::File());
    EXPECT_EQ (zeb::zeb_default::getThemeFile(), juce::File());
    EXPECT_EQ (zeb::zeb_default::getWindowSizeFile(), juce::File());
    EXPECT_FALSE (zeb::zeb_default::writeThemeFile (true));
    EXPECT_EQ (rootDocuments.exists(), existedBefore);
}

TEST (SettingsText, ReadsSmallFilesOnlyAndNeverBlocks)
{
    kittest::ScratchFolder scratch;
    const auto dir = scratch.folder;

    const auto small = dir.getChildFile ("small.txt");
    ASSERT_TRUE (small.replaceWithText ("light\n"));
    EXPECT_EQ (zeb::loadSettingsText (small), "light\r\n"); // written with "\r\n" line ends

    // Spaces up to the limit less 5, plus the 5 letters, make exactly maxSettingsFileBytes: the
    // limit itself is still accepted.
    const auto atLimit = dir.getChildFile ("limit.txt");
    ASSERT_TRUE (
        atLimit.replaceWithText (juce::String::repeatedString (" ", (int) zeb::maxSettingsFileBytes - 5) + "light"));
    EXPECT_EQ (zeb::loadSettingsText (atLimit).trim(), "light");

    // Five bytes too long, with the word in front: a reader that cut the text at the limit would
    // still return "light", but the whole file must be refused.
    const auto huge = dir.getChildFile ("huge.txt");
    ASSERT_TRUE (huge.replaceWithText ("light" + juce::String::repeatedString (" ", (int) zeb::maxSettingsFileBytes)));
    EXPECT_TRUE (zeb::loadSettingsText (huge).isEmpty());

    EXPECT_TRUE (zeb::loadSettingsText (dir).isEmpty());
    EXPECT_TRUE (zeb::loadSettingsText (dir.getChildFile ("missing.txt")).isEmpty());

    // A pipe with no writer would block a plain read forever.
    const auto pipe = dir.getChildFile ("pipe.txt");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (zeb::loadSettingsText (pipe).isEmpty());
}

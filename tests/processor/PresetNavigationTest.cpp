/*
 * Steps, picks, saves and lists presets through a processor's preset manager, with user files
 * written to the temporary home's presets folder. Factory programs take the combined indices 0 to
 * 16 and user files follow from 17 in list order; in the menu the same entries have ids from 1 and
 * from 1000, and 5000 and 5001 are the two actions. One fixture starts from an empty folder, and a
 * second builds on it with names that occur twice, where the entry last loaded or saved has to
 * decide the position. The last tests cover callbacks that outlive their owners and the opening of
 * a folder with shell syntax in its name.
 */
#include "processor/DocumentsFolder.h"
#include "processor/PresetFixture.h"
#include "processor/PresetFolder.h"

#include <gtest/gtest.h>

namespace
{
struct PresetNavigation : ::testing::Test
{
    void SetUp() override
    {
        // The folder is shared by the tests of the process, so files left by an earlier one would
        // shift the indices.
        TemporaryHome::clearPresets();
        // Records the request in place of opening a file manager on the machine that runs the
        // tests.
        presets.openFolder = [this] (const juce::File& folder) { opened.add (folder); };
    }

    /** A user preset that sets pitch to the given value. */
    static juce::File userPreset (const juce::String& name, float pitch)
    {
        // The file holds pitch alone, so the pitch found after a load tells which file was read.
        return TemporaryHome::writePreset (name + ".zebp", "<ZEBPRESET><P id=\"pitch\" v=\"" + juce::String (pitch)
                                                               + "\"/></ZEBPRESET>");
    }

    // A plain copy of the menu fields the tests compare, so a whole menu can be indexed and
    // checked after the iterator is gone.
    struct MenuItem
    {
        int id;
        juce::String text;
        bool ticked, header, separator, enabled;
    };

    std::vector<MenuItem> items (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> list;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            list.push_back (
                { item.itemID, item.text, item.isTicked, item.isSectionHeader, item.isSeparator, item.isEnabled });
        }
        return list;
    }

    // Declared before presets, which is a reference into it: members are initialised in this
    // order.
    VarnProcessor processor;
    PresetManager& presets = processor.presetManager;
    juce::Array<juce::File> opened;
};
} // namespace

TEST_F (PresetNavigation, StepsWrapThroughTheFactoryProgramsAlone)
{
    // With no user files there are 17 entries, so one step on from 16 lands on 0, and one step
    // back from there on 16 again.
    presets.loadFactoryPreset (16);
    presets.stepPreset (1);
    EXPECT_EQ (presets.currentName.get(), "Default");

    presets.stepPreset (-1);
    EXPECT_EQ (presets.currentName.get(), "Subtle Doubler");

    // A step of -67 from index 16 gives -51, which is exactly three rounds of 17 below 0. This
    // covers wrapping by more than one round in the negative direction.
    presets.stepPreset (-16 - 17 * 3);
    EXPECT_EQ (presets.currentName.get(), "Default");

    presets.stepPreset (3);
    EXPECT_EQ (presets.currentName.get(), "Demon");
}

TEST_F (PresetNavigation, UserFilesFollowTheFactoryPrograms)
{
    // Written in reverse to show that the list order counts and not the order of creation: "A"
    // becomes 17 and "b" 18.
    userPreset ("b", 2);
    userPreset ("A", 1);

    presets.loadFactoryPreset (0);
    presets.stepPreset (-1);
    EXPECT_EQ (presets.currentName.get(), "b");
    EXPECT_FLOAT_EQ (plainOf (processor, "pitch"), 2.0f);

    presets.stepPreset (-1);
    EXPECT_EQ (presets.currentName.get(), "A");

    // From 17 two steps lead to 19, which with 19 entries in all wraps to 0.
    presets.stepPreset (2);
    EXPECT_EQ (presets.currentName.get(), "Default");

    presets.loadFactoryPreset (16);
    presets.stepPreset (1);
    EXPECT_EQ (presets.currentName.get(), "A");
}

TEST_F (PresetNavigation, UnknownNamesStepToDefaultAndFactoryNamesWin)
{
    userPreset ("Robot", 9);

    for (int delta : { 1, -1 })
    {
        // Setting the name directly leaves it without a matching entry, as when its file has been
        // deleted. Both directions then go to the first program rather than to a neighbour.
        presets.currentName = "Deleted since";
        presets.stepPreset (delta);
        EXPECT_EQ (presets.currentName.get(), "Default") << delta;
    }

    // A user file named like a program continues from the program's place.
    presets.currentName = "Robot";
    // The factory program is found at 5 although the user file "Robot" stands at 17, so the next
    // step goes to 6.
    EXPECT_EQ (presets.getCurrentIndex (presets.getUserPresetFiles()), 5);
    presets.stepPreset (1);
    EXPECT_EQ (presets.currentName.get(), "Female Voice");
}

namespace
{
// Files Alto, Default, Giant, giant, Zed (in list order, combined indices 17 to 21); "Giant" is
// saved over factory "Giant" with its pitch moved, as a user would.
struct DuplicateNames : PresetNavigation
{
    void SetUp() override
    {
        // The base set-up must come first, since it empties the folder that the files below are
        // written to.
        PresetNavigation::SetUp();
        userPreset ("Alto", 1);
        userPreset ("Default", 2);
        userPreset ("giant", 4);
        userPreset ("Zed", 5);
        presets.loadFactoryPreset (giant);
        setPlain (processor, "pitch", 3);
        // Saving also makes the new file the current entry, and the tests that do not load
        // anything first start from there.
        ASSERT_TRUE (presets.savePresetFile (1, "Giant"));
        files = presets.getUserPresetFiles();
        // "Giant" and "giant" have to be two files. Where the file system ignores case they would
        // be one, and every index after them would be off, so the set-up stops here.
        ASSERT_EQ (files.size(), 5);
    }

    /** The pitch that entry index leaves, loaded on a processor of its own. */
    float pitchOf (int index)
    {
        // A separate processor gives the expected pitch without disturbing the current entry of
        // the one under test.
        VarnProcessor fresh;
        if (index < 17)
            fresh.presetManager.loadFactoryPreset (index);
        else
            fresh.presetManager.loadPresetFile (files[index - 17]);
        return plainOf (fresh, "pitch");
    }

    // Reads the folder again on each call, so files deleted by a test no longer appear.
    std::vector<int> tickedIds()
    {
        std::vector<int> ids;
        for (const auto& item : items (presets.buildPresetMenu (presets.getUserPresetFiles())))
            if (item.ticked)
                ids.push_back (item.id);
        return ids;
    }

    // Combined indices into the sorted list, with total as 17 programs plus 5 files. A menu id
    // follows from them: giant is id 3 and userGiant is 1000 + 19 - 17 = 1002.
    static constexpr int giant = 2, userDefault = 18, userGiant = 19, lowerGiant = 20, zed = 21, total = 22;
    juce::Array<juce::File> files;
};
} // namespace

TEST_F (DuplicateNames, StepsContinueFromTheEntryLoadedOrSaved)
{
    // Each row reaches a start entry, names its combined index, and gives one step and where it
    // must lead. Rows with the same displayed name but different origins, such as the two called
    // "Giant", must go on from different places.
    const struct
    {
        const char* start;
        std::function<void (DuplicateNames&)> reach;
        int from, delta, to;
    } cases[] = {
        { "factory Giant", [] (auto& t) { t.presets.loadFactoryPreset (giant); }, giant, 1, 3 },
        { "factory Giant", [] (auto& t) { t.presets.loadFactoryPreset (giant); }, giant, -1, 1 },
        { "user Giant, saved", [] (auto&) {}, userGiant, 1, lowerGiant },
        { "user Giant, saved", [] (auto&) {}, userGiant, -1, userDefault },
        { "user Giant, from the menu", [] (auto& t) { t.presets.handlePresetMenuResult (1002, t.files, nullptr, {}); },
          userGiant, 1, lowerGiant },
        { "user Giant, stepped to", [] (auto& t) { t.presets.loadPresetFile (t.files[1]), t.presets.stepPreset (1); },
          userGiant, -1, userDefault },
        { "user Default, from the menu",
          [] (auto& t) { t.presets.handlePresetMenuResult (1001, t.files, nullptr, {}); }, userDefault, 1, userGiant },
        { "user Default, from the menu",
          [] (auto& t) { t.presets.handlePresetMenuResult (1001, t.files, nullptr, {}); }, userDefault, -1, 17 },
        { "factory Default", [] (auto& t) { t.presets.loadFactoryPreset (0); }, 0, -1, zed },
        { "factory Default", [] (auto& t) { t.presets.loadFactoryPreset (0); }, 0, 1, 1 },
        { "user giant", [] (auto& t) { t.presets.loadPresetFile (t.files[3]); }, lowerGiant, -1, userGiant },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + (c.delta > 0 ? ", Next" : ", Previous"));
        c.reach (*this);
        // Checked before stepping, so that a wrong start is not mistaken for a wrong step.
        ASSERT_EQ (presets.getCurrentIndex (files), c.from);

        presets.stepPreset (c.delta);
        EXPECT_EQ (presets.getCurrentIndex (files), c.to);
        EXPECT_EQ (presets.currentName.get(),
                   c.to < 17 ? processor.getProgramName (c.to) : files[c.to - 17].getFileNameWithoutExtension());
        // The name alone cannot tell the factory "Default" from the user's, but the pitch loaded
        // with it can.
        EXPECT_FLOAT_EQ (plainOf (processor, "pitch"), pitchOf (c.to));
        // Exactly one tick is expected even for a name that two entries share. For index 20 that
        // is id 1003.
        EXPECT_EQ (tickedIds(), std::vector<int> { c.to < 17 ? c.to + 1 : 1000 + c.to - 17 });

        // Back where it started: the pair is undone exactly.
        presets.stepPreset (-c.delta);
        EXPECT_EQ (presets.getCurrentIndex (files), c.from);

        // Leave the saved user "Giant" current for the next row.
        presets.loadPresetFile (files[2]);
    }
}

TEST_F (DuplicateNames, RepeatedStepsReachEveryEntryOnce)
{
    for (int delta : { 1, -1 })
    {
        SCOPED_TRACE (delta);
        presets.loadPresetFile (files[2]);
        std::vector<int> visited;
        // As many presses as there are entries must visit each of them and end on the start. A
        // position found by name alone would jump from the user "Giant" at 19 to the factory one
        // at 2 and never get round.
        for (int press = 0; press < total; ++press)
        {
            presets.stepPreset (delta);
            visited.push_back (presets.getCurrentIndex (files));
        }

        std::vector<int> expected;
        // Adding total keeps the left side of % from going negative. Going back from 19, k = 20
        // gives (19 - 20 + 22) % 22 = 21, the last file.
        for (int k = 1; k <= total; ++k)
            expected.push_back ((userGiant + delta * k + total) % total);
        EXPECT_EQ (visited, expected);
    }
}

TEST_F (DuplicateNames, TheNameLookupStandsOnceTheNameNoLongerNamesTheEntry)
{
    EXPECT_EQ (tickedIds(), std::vector<int> { 1002 }); // the saved user "Giant" alone

    // A state blob (or a host) replaced the name: every entry of that name is ticked, and the
    // factory one wins the step.
    presets.currentName = "Default";
    // The remembered entry is the user "Giant", which no longer fits the name, so the lookup falls
    // back to comparing names and finds program 0 and file 1.
    EXPECT_EQ (tickedIds(), (std::vector<int> { 1, 1001 }));
    EXPECT_EQ (presets.getCurrentIndex (files), 0);

    // The saved file deleted: its name is looked up like any other.
    presets.loadPresetFile (files[2]);
    ASSERT_TRUE (files[2].deleteFile());
    // The list is read again without the deleted file, and the name now leads to the factory
    // program. The file "giant" gets no tick, so the comparison respects case.
    EXPECT_EQ (presets.getCurrentIndex (presets.getUserPresetFiles()), giant);
    EXPECT_EQ (tickedIds(), std::vector<int> { giant + 1 });
    presets.stepPreset (1);
    EXPECT_EQ (presets.currentName.get(), "Demon");

    // A failed load changes neither the name nor the entry it was loaded from.
    presets.handlePresetMenuResult (1001, files, nullptr, {});
    // This file was deleted above, so the load fails and the user "Default" chosen just before
    // must stay current. It keeps index 18 because the missing file came after it in the list.
    presets.loadPresetFile (files[2]);
    EXPECT_EQ (presets.currentName.get(), "Default");
    EXPECT_EQ (presets.getCurrentIndex (presets.getUserPresetFiles()), userDefault);
}

TEST_F (PresetNavigation, MenuListsProgramsFilesAndActionsWithTicks)
{
    presets.currentName = "Default";
    auto list = items (presets.buildPresetMenu ({}));

    // One heading, 17 programs, a separator and two actions. Without user files their section,
    // heading included, is left out.
    ASSERT_EQ (list.size(), 1u + 17 + 1 + 2);
    EXPECT_TRUE (list[0].header);
    EXPECT_EQ (list[0].text, "FACTORY");
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ (list[(size_t) i + 1].id, i + 1);
        EXPECT_EQ (list[(size_t) i + 1].text, processor.getProgramName (i));
        EXPECT_TRUE (list[(size_t) i + 1].enabled);
        EXPECT_EQ (list[(size_t) i + 1].ticked, i == 0) << i;
    }
    EXPECT_TRUE (list[18].separator);
    EXPECT_EQ (list[19].id, 5000);
    EXPECT_EQ (list[19].text, "Save preset...");
    EXPECT_EQ (list[20].id, 5001);
    EXPECT_EQ (list[20].text, "Open presets folder");
    EXPECT_FALSE (list[19].ticked || list[20].ticked);

    userPreset ("Default", 1);
    userPreset ("Mine", 1);
    list = items (presets.buildPresetMenu (presets.getUserPresetFiles()));

    // The user section adds three items, its heading and two files, which moves the separator from
    // 18 to 21.
    ASSERT_EQ (list.size(), 1u + 17 + 3 + 1 + 2);
    EXPECT_TRUE (list[18].header);
    EXPECT_EQ (list[18].text, "MY PRESETS");
    EXPECT_EQ (list[19].id, 1000);
    EXPECT_EQ (list[19].text, "Default");
    EXPECT_EQ (list[20].id, 1001);
    EXPECT_EQ (list[20].text, "Mine");
    EXPECT_TRUE (list[1].ticked && list[19].ticked); // both named "Default"
    EXPECT_FALSE (list[20].ticked);
    EXPECT_TRUE (list[21].separator);
    EXPECT_EQ (list[22].id, 5000);
    EXPECT_EQ (list[23].id, 5001);
}

TEST_F (PresetNavigation, MenuResultsLoadCallBackOrDoNothing)
{
    const auto mine = userPreset ("Mine", 11);
    const auto files = presets.getUserPresetFiles();
    int changes = 0;
    const std::function<void()> onChange = [&] { ++changes; };

    // Program ids are the index plus one, so that 0 stays free for a dismissed menu: 4 loads
    // program 3.
    presets.handlePresetMenuResult (4, files, nullptr, onChange);
    EXPECT_EQ (presets.currentName.get(), "Demon");
    EXPECT_EQ (changes, 1);

    presets.handlePresetMenuResult (1000, files, nullptr, onChange);
    EXPECT_EQ (presets.currentName.get(), "Mine");
    EXPECT_FLOAT_EQ (plainOf (processor, "pitch"), 11.0f);
    EXPECT_EQ (changes, 2);

    // A file deleted after the menu opened, and ids without an entry: nothing changes, but the
    // editor is still told to refresh.
    mine.deleteFile();
    // A value that differs from the file's 11, so a reload would show in the pitch.
    setPlain (processor, "pitch", 3);
    // In turn the deleted file, an id past the one-file list, one just below the user range and
    // one just past the 17 programs. Each still runs the callback, taking changes from 2 to 6.
    for (int result : { 1000, 1001, 999, 18 })
        presets.handlePresetMenuResult (result, files, nullptr, onChange);
    EXPECT_EQ (presets.currentName.get(), "Mine");
    EXPECT_FLOAT_EQ (plainOf (processor, "pitch"), 3.0f);
    EXPECT_EQ (changes, 6);

    // A dismissed menu and ids outside the known ranges must not even run the callback.
    for (int result : { 0, -1, 5002, 4999 + 1000 })
        presets.handlePresetMenuResult (result, files, nullptr, onChange);
    EXPECT_EQ (changes, 6);
    EXPECT_TRUE (opened.isEmpty());

    // Opening has to create the missing folder first, and it changes no preset, so the count stays
    // at 6.
    TemporaryHome::presetsFolder().deleteRecursively();
    presets.handlePresetMenuResult (5001, files, nullptr, onChange);
    EXPECT_EQ (opened, juce::Array<juce::File> { TemporaryHome::presetsFolder() });
    EXPECT_TRUE (TemporaryHome::presetsFolder().isDirectory());
    EXPECT_EQ (changes, 6);
}

TEST_F (PresetNavigation, SaveDialogOffersANameAndSavesThroughItsCallback)
{
    EXPECT_EQ (presets.initialSaveName(), "My preset");
    presets.loadFactoryPreset (5);
    EXPECT_EQ (presets.initialSaveName(), "Robot");

    int changes = 0;
    // The first function supplies the name when the dialog closes. A null component means there is
    // no editor whose lifetime has to be checked, so the change callback runs after a successful
    // save.
    auto save = presets.makeSaveCallback ([] { return juce::String ("Robot"); }, nullptr, [&] { ++changes; });

    // Result 0 is a cancelled dialog: no file and no callback. Result 1 confirms it.
    save (0);
    EXPECT_FALSE (TemporaryHome::presetsFolder().getChildFile ("Robot.zebp").exists());
    EXPECT_EQ (changes, 0);

    save (1);
    EXPECT_TRUE (TemporaryHome::presetsFolder().getChildFile ("Robot.zebp").existsAsFile());
    EXPECT_EQ (changes, 1);

    // Nothing usable as a file name is left of this text, so the save fails and no change is
    // reported.
    presets.makeSaveCallback ([] { return juce::String ("  ?? "); }, nullptr, [&] { ++changes; }) (1);
    EXPECT_EQ (changes, 1);
}

TEST_F (PresetNavigation, CallbacksOutlivingTheirEditorTouchNothingDeleted)
{
    int changes = 0;
    auto target = std::make_unique<juce::Component>();
    // Unlike the null component used above, a real one is watched: once it is deleted, its change
    // callback must be skipped.
    auto menuCallback = presets.makePresetMenuCallback ({}, target.get(), [&] { ++changes; });
    auto saveCallback =
        presets.makeSaveCallback ([] { return juce::String ("Late"); }, target.get(), [&] { ++changes; });

    target.reset(); // the editor closed while the menu and the dialog were open

    menuCallback (3);
    EXPECT_EQ (presets.currentName.get(), "Giant"); // the choice still applies to the processor
    saveCallback (1);
    EXPECT_TRUE (TemporaryHome::presetsFolder().getChildFile ("Late.zebp").existsAsFile());
    EXPECT_EQ (changes, 0); // but the closed editor's callback is never run

    // With the processor gone too, the callbacks do nothing at all.
    auto gone = std::make_unique<VarnProcessor>();
    auto orphanMenu = gone->presetManager.makePresetMenuCallback ({}, nullptr, [&] { ++changes; });
    auto orphanSave =
        gone->presetManager.makeSaveCallback ([] { return juce::String ("Orphan"); }, nullptr, [&] { ++changes; });
    // Both callbacks were made while the processor lived and are called after its end, so they
    // have to notice that it is gone before they use it.
    gone.reset();
    orphanMenu (2);
    orphanSave (1);
    EXPECT_EQ (changes, 0);
    EXPECT_FALSE (TemporaryHome::presetsFolder().getChildFile ("Orphan.zebp").exists());
}

TEST (PresetsFolderView, NoCharacterOfThePathReachesAShell)
{
    // A shell reading this name would create the marker file.
    const auto marker = TemporaryHome::folder().getChildFile ("shell-ran");
    ::setenv ("VARN_MARKER", marker.getFullPathName().toRawUTF8(), 1);
    // A folder name cannot contain the slashes of the marker's path, so the path goes through an
    // environment variable. Both forms of command substitution are included.
    const auto folder = TemporaryHome::folder().getChildFile ("view $(touch $VARN_MARKER) `touch $VARN_MARKER`");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // Calls the real function, not the recording hook that the fixture installs.
    openInFileManager (folder);
    // A launched command would run alongside the test, so it gets half a second to create the
    // marker before its absence counts.
    juce::Thread::sleep (500);
    EXPECT_FALSE (marker.exists());
    ::unsetenv ("VARN_MARKER");
}

/*
 * Runs preset saving, loading and listing against real files below a temporary home, and checks
 * both the files on disk and the processor's parameters. The load tests mostly move the parameters
 * and the preset name to known odd values, write a file by hand, load it and compare everything,
 * so an unwanted change shows as readily as a missing one. Saves go through the same call that
 * takes a dialog's result code, where 1 means save.
 */
#include "processor/DocumentsFolder.h"
#include "processor/PresetFixture.h"
#include "processor/PresetFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace
{
struct PresetFiles : ::testing::Test
{
    // The folder outlives a single test, so files left by an earlier one would otherwise turn up
    // in the listing checks.
    void SetUp() override { TemporaryHome::clearPresets(); }

    // Keeps the order in which the manager returns the files, so a comparison with the result
    // checks sorting as well as content.
    juce::StringArray listedNames()
    {
        juce::StringArray names;
        for (const auto& f : processor.presetManager.getUserPresetFiles())
            names.add (f.getFileName());
        return names;
    }

    VarnProcessor processor;
    // Bound to a member of processor, so it has to be declared after it.
    PresetManager& presets = processor.presetManager;
};

// The body goes in unescaped, so a case can hold broken markup on purpose. A different root gives
// a file that is well-formed XML but may be no preset.
juce::String presetText (const juce::String& body, const juce::String& root = "ZEBPRESET")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " product=\"ZEB-VARN\">" + body + "</" + root + ">";
}
} // namespace

TEST_F (PresetFiles, FolderIsUnderTheTemporaryDocumentsAndCreatedOnDemand)
{
    // SetUp has just created the folder. Deleting it again means that only getPresetsFolder can
    // have made the one found below.
    TemporaryHome::presetsFolder().deleteRecursively();
    const auto folder = PresetManager::getPresetsFolder();

    EXPECT_EQ (folder, TemporaryHome::folder().getChildFile ("Documents/QORVIST/ZEB-VARN/Presets"));
    EXPECT_TRUE (folder.isDirectory());
}

// HOME set but empty: JUCE's Documents folder would become "/Documents". There is then no
// presets folder, no user preset is listed and a save writes nothing.
TEST_F (PresetFiles, NoFolderWithoutAHomeFolder)
{
    const juce::File rootDocuments ("/Documents");
    // A machine may really have this folder, so the test compares with the state before the calls
    // instead of expecting it to be absent.
    const bool existedBefore = rootDocuments.exists();
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const juce::String home (std::getenv ("HOME"));
    ::setenv ("HOME", "", 1);

    EXPECT_EQ (getDocumentsFolder(), juce::File());
    EXPECT_EQ (PresetManager::getPresetsFolder(), juce::File());
    EXPECT_TRUE (presets.getUserPresetFiles().isEmpty());
    EXPECT_FALSE (presets.savePresetFile (1, "Lost"));
    EXPECT_EQ (rootDocuments.exists(), existedBefore);

    ::setenv ("HOME", home.toRawUTF8(), 1);
    // The folder is found again as soon as HOME is back, so the manager does not hold on to the
    // earlier empty answer.
    EXPECT_EQ (PresetManager::getPresetsFolder(), TemporaryHome::presetsFolder());
}

TEST_F (PresetFiles, SavingWritesTheDocumentedBytes)
{
    // All thirteen parameters are set, so the expected text depends on no default value.
    setAll (processor, { { "mode", 1 },
                         { "pitch", -12 },
                         { "fine", 5 },
                         { "formant", -0.5f },
                         { "glide", 40 },
                         { "width", 100 },
                         { "dry", 0 },
                         { "wet", 62.5f },
                         { "output", 0 },
                         { "lowcut", 21 },
                         { "engine", 0 },
                         { "link", 1 },
                         { "character", 8 } });

    ASSERT_TRUE (presets.savePresetFile (1, "Known"));

    // Pins the details that other readers of the format could rely on: CRLF line ends, a blank
    // line after the declaration, two spaces of indent, the parameters in host order, and a
    // decimal point even in whole numbers, as in "1.0" for mode 1.
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                 "<ZEBPRESET product=\"ZEB-VARN\">\r\n"
                                 "  <P id=\"mode\" v=\"1.0\"/>\r\n"
                                 "  <P id=\"pitch\" v=\"-12.0\"/>\r\n"
                                 "  <P id=\"fine\" v=\"5.0\"/>\r\n"
                                 "  <P id=\"formant\" v=\"-0.5\"/>\r\n"
                                 "  <P id=\"glide\" v=\"40.0\"/>\r\n"
                                 "  <P id=\"width\" v=\"100.0\"/>\r\n"
                                 "  <P id=\"dry\" v=\"0.0\"/>\r\n"
                                 "  <P id=\"wet\" v=\"62.5\"/>\r\n"
                                 "  <P id=\"output\" v=\"0.0\"/>\r\n"
                                 "  <P id=\"lowcut\" v=\"21.0\"/>\r\n"
                                 "  <P id=\"engine\" v=\"0.0\"/>\r\n"
                                 "  <P id=\"link\" v=\"1.0\"/>\r\n"
                                 "  <P id=\"character\" v=\"8.0\"/>\r\n"
                                 "</ZEBPRESET>\r\n";

    juce::MemoryBlock written;
    // Read as raw bytes, so the line ends are compared as they were written.
    ASSERT_TRUE (TemporaryHome::presetsFolder().getChildFile ("Known.zebp").loadFileAsData (written));
    EXPECT_EQ (written.toString().toStdString(), expected);
    EXPECT_EQ (presets.currentName.get(), "Known");

    // and reading it back into another instance gives the same values
    VarnProcessor other;
    // A new instance starts from its own program, so matching values can only have come from the
    // file.
    ASSERT_TRUE (other.presetManager.loadPresetFile (TemporaryHome::presetsFolder().getChildFile ("Known.zebp")));
    EXPECT_EQ (plainValues (other), plainValues (processor));
}

// Illegal characters are dropped and the ends trimmed: "  My: Lead?  " loses its outer spaces, the
// colon and the question mark and becomes "My Lead". Dots and tildes stay, but with the slashes
// gone they can no longer lead out of the folder, so "../../escape" becomes the plain name
// "....escape". A name with nothing left is refused.
TEST_F (PresetFiles, SaveNamesAreTrimmedLegalisedAndKeptInsideTheFolder)
{
    const struct
    {
        const char* entered;
        const char* file; // nullptr: nothing is written
    } cases[] = {
        { "  My: Lead?  ", "My Lead.zebp" },
        { "Default", "Default.zebp" },
        { "     ", nullptr },
        { "???", nullptr },
        { "\"#@,;:<>*^|?\\/", nullptr },
        { "../../escape", "....escape.zebp" },
        { "/etc/passwd", "etcpasswd.zebp" },
        { "~root", "~root.zebp" },
        { "~", "~.zebp" },
        { "..", "...zebp" },
    };

    for (const auto& c : cases)
    {
        TemporaryHome::clearPresets();
        presets.currentName = "before";

        const bool saved = presets.savePresetFile (1, c.entered);
        // Searches subfolders and counts folders too, so a name that made a directory would break
        // the check for exactly one entry.
        const auto files = TemporaryHome::presetsFolder().findChildFiles (juce::File::findFilesAndDirectories, true);

        if (c.file == nullptr)
        {
            EXPECT_FALSE (saved) << c.entered;
            EXPECT_TRUE (files.isEmpty()) << c.entered;
            EXPECT_EQ (presets.currentName.get(), "before") << c.entered;
        }
        else
        {
            EXPECT_TRUE (saved) << c.entered;
            ASSERT_EQ (files.size(), 1) << c.entered;
            EXPECT_EQ (files[0].getFileName(), c.file) << c.entered;
            EXPECT_EQ (files[0].getParentDirectory(), TemporaryHome::presetsFolder()) << c.entered;
            // The extension ".zebp" has five characters, so the current name is the cleaned file
            // name without it, not the text that was entered.
            EXPECT_EQ (presets.currentName.get(), juce::String (c.file).dropLastCharacters (5)) << c.entered;
        }
    }

    // Nothing was written next to the temporary home, in the working folder or in "~".
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("~root.zebp").exists());
    EXPECT_FALSE (TemporaryHome::folder().getChildFile ("Documents/QORVIST/escape.zebp").exists());
}

// Any result but 1 saves nothing; 0 and 2 stand for the others. The limit of 128 characters
// applies to the name before the extension, so the longest file name here has 133.
TEST_F (PresetFiles, LongNamesAreShortenedAndCancelSavesNothing)
{
    EXPECT_FALSE (presets.savePresetFile (0, "Cancelled"));
    EXPECT_FALSE (presets.savePresetFile (2, "Other result"));
    EXPECT_TRUE (listedNames().isEmpty());

    ASSERT_TRUE (presets.savePresetFile (1, juce::String::repeatedString ("x", 200)));
    EXPECT_EQ (presets.currentName.get().length(), 128);
    EXPECT_EQ (listedNames(), juce::StringArray (juce::String::repeatedString ("x", 128) + ".zebp"));
}

TEST_F (PresetFiles, SavingOverAnExistingPresetReplacesIt)
{
    setPlain (processor, "pitch", 3);
    ASSERT_TRUE (presets.savePresetFile (1, "Lead"));
    setPlain (processor, "pitch", -3);
    ASSERT_TRUE (presets.savePresetFile (1, "Lead"));

    // Moves pitch away from both saved values, so the -3 found after loading must come from the
    // file. A 3 would mean that the first save was still there.
    setPlain (processor, "pitch", 0);
    ASSERT_TRUE (presets.loadPresetFile (TemporaryHome::presetsFolder().getChildFile ("Lead.zebp")));
    EXPECT_FLOAT_EQ (plainOf (processor, "pitch"), -3.0f);
    EXPECT_EQ (listedNames(), juce::StringArray ("Lead.zebp"));
}

// The saving hook runs before the file is written, since the attribute it adds is found in the
// text. The loaded hook receives the parsed root element, with that same attribute in it.
TEST_F (PresetFiles, ExcludedParametersAreNeitherWrittenNorReadAndHooksSeeTheXml)
{
    presets.excludedIds = { "output" };
    juce::String seenOnSave, seenOnLoad;
    presets.onPresetSaving = [&] (juce::XmlElement& xml) {
        xml.setAttribute ("extra", "1");
        seenOnSave = xml.getTagName();
    };
    presets.onPresetLoaded = [&] (const juce::XmlElement& xml) { seenOnLoad = xml.getStringAttribute ("extra"); };

    ASSERT_TRUE (presets.savePresetFile (1, "NoOutput"));
    const auto text = TemporaryHome::presetsFolder().getChildFile ("NoOutput.zebp").loadFileAsString();
    EXPECT_FALSE (text.contains ("\"output\""));
    EXPECT_TRUE (text.contains ("extra=\"1\""));
    EXPECT_EQ (seenOnSave, "ZEBPRESET");

    // The file below asks for -12 while output stands at 6. Output staying at 6 and pitch moving
    // to 2 shows that exclusion skips one entry, not the whole file.
    setPlain (processor, "output", 6);
    const auto file =
        TemporaryHome::writePreset ("Loud.zebp", presetText ("<P id=\"output\" v=\"-12\"/><P id=\"pitch\" v=\"2\"/>"));
    ASSERT_TRUE (presets.loadPresetFile (file));
    EXPECT_FLOAT_EQ (plainOf (processor, "output"), 6.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "pitch"), 2.0f);

    ASSERT_TRUE (presets.loadPresetFile (TemporaryHome::presetsFolder().getChildFile ("NoOutput.zebp")));
    EXPECT_EQ (seenOnLoad, "1");
}

// Each case names only the parameters it expects to move, and all others must keep their scrambled
// values. Values are brought into range and onto a step: pitch 99 ends at 24, and 5.4 at 5. An
// entry without v still counts, taking lowcut from 300 to 20 and glide from 250 to 0, while an
// unknown id or a foreign element is passed over without failing the load.
TEST_F (PresetFiles, LoadingAppliesOnlyWhatTheFileNames)
{
    const struct
    {
        const char* what;
        juce::String text;
        PlainValues changed; // everything else keeps its scrambled value
    } cases[] = {
        { "pitch and formant only",
          presetText ("<P id=\"pitch\" v=\"4.0\"/><P id=\"formant\" v=\"-1.5\"/>"),
          { { "pitch", 4 }, { "formant", -1.5f } } },
        { "lower-case root and element", presetText ("<p id=\"wet\" v=\"10\"/>", "zebpreset"), { { "wet", 10 } } },
        { "missing v", presetText ("<P id=\"lowcut\"/><P id=\"glide\"/>"), { { "lowcut", 20 }, { "glide", 0 } } },
        { "v that is no number",
          presetText ("<P id=\"pitch\" v=\"abc\"/><P id=\"width\" v=\"nan\"/>"),
          { { "pitch", 0 }, { "width", 0 } } },
        { "v out of range and beyond float",
          presetText ("<P id=\"pitch\" v=\"99\"/><P id=\"dry\" v=\"-1e300\"/><P id=\"wet\" v=\"1e300\"/>"),
          { { "pitch", 24 }, { "dry", 0 }, { "wet", 100 } } },
        { "v between steps",
          presetText ("<P id=\"pitch\" v=\"5.4\"/><P id=\"mode\" v=\"1.6\"/>"),
          { { "pitch", 5 }, { "mode", 2 } } },
        { "repeated id: the later wins",
          presetText ("<P id=\"fine\" v=\"10\"/><P id=\"fine\" v=\"-20\"/>"),
          { { "fine", -20 } } },
        { "unknown ids, other elements, text and comments",
          presetText (
              "<P id=\"nope\" v=\"1\"/><X id=\"pitch\" v=\"3\"/>hi<!-- c --><P v=\"3\"/><P id=\"link\" v=\"0\"/>"),
          { { "link", 0 } } },
        { "no product attribute, extra attributes",
          "<ZEBPRESET><P id=\"engine\" v=\"1\" junk=\"x\"/></ZEBPRESET>",
          { { "engine", 1 } } },
        { "a byte-order mark",
          juce::String (juce::CharPointer_UTF8 ("\xEF\xBB\xBF")) + presetText ("<P id=\"pitch\" v=\"-2\"/>"),
          { { "pitch", -2 } } },
        { "a megabyte of attributes",
          presetText ("<P id=\"pitch\" v=\"9\" pad=\"" + juce::String::repeatedString ("z", 1 << 20) + "\"/>"),
          { { "pitch", 9 } } },
    };

    for (const auto& c : cases)
    {
        // Set again for each case, because the case before it has moved some of the values.
        setAll (processor, scrambled);
        presets.currentName = "before";
        const auto file = TemporaryHome::writePreset ("Case.zebp", c.text);

        EXPECT_TRUE (presets.loadPresetFile (file)) << c.what;
        // Starts as a copy of scrambled and takes over the case's changes, so one map comparison
        // covers both the moved and the untouched parameters.
        auto expected = scrambled;
        for (const auto& [id, value] : c.changed)
            expected[id] = value;
        EXPECT_EQ (plainValues (processor), expected) << c.what;
        EXPECT_EQ (presets.currentName.get(), "Case") << c.what;
    }
}

// A refused file must leave no trace: no parameter moved, the name kept and the loaded hook not
// called. Most cases carry a valid pitch entry of 4, while scrambled holds -9, so a loader that
// applied values before it had accepted the whole file would be caught.
TEST_F (PresetFiles, FilesThatAreNoPresetChangeNothing)
{
    const auto param = juce::String ("<P id=\"pitch\" v=\"4\"/>");
    const std::pair<const char*, juce::String> cases[] = {
        { "another root", presetText (param, "PRESET") },
        { "not XML", "pitch = 4" },
        { "empty", "" },
        { "truncated", presetText (param).substring (0, 60) },
        { "a DOCTYPE with entities",
          "<!DOCTYPE ZEBPRESET [<!ENTITY e SYSTEM \"/dev/zero\">]><ZEBPRESET>&e;" + param + "</ZEBPRESET>" },
        { "an ampersand that no semicolon follows", "<ZEBPRESET>" + param + "&amp; & </ZEBPRESET>" },
        { "a processing instruction inside the root", "<ZEBPRESET>" + param + "<?pi?>text</ZEBPRESET>" },
        { "a repeated attribute", "<ZEBPRESET><P id=\"pitch\" v=\"4\" v=\"9\"/></ZEBPRESET>" },
        { "deep nesting", "<ZEBPRESET>" + param + juce::String::repeatedString ("<P>", 100000) + "</ZEBPRESET>" },
    };

    int calls = 0;
    presets.onPresetLoaded = [&] (const juce::XmlElement&) { ++calls; };

    for (const auto& [what, text] : cases)
    {
        setAll (processor, scrambled);
        presets.currentName = "before";
        const auto file = TemporaryHome::writePreset ("Bad.zebp", text);

        EXPECT_FALSE (presets.loadPresetFile (file)) << what;
        EXPECT_EQ (plainValues (processor), scrambled) << what;
        EXPECT_EQ (presets.currentName.get(), "before") << what;
    }

    // The path can also be wrong in itself: a file that does not exist, a folder, and an empty
    // File.
    EXPECT_FALSE (presets.loadPresetFile (TemporaryHome::presetsFolder().getChildFile ("missing.zebp")));
    EXPECT_FALSE (presets.loadPresetFile (TemporaryHome::presetsFolder()));
    EXPECT_FALSE (presets.loadPresetFile ({}));
    EXPECT_EQ (calls, 0);
}

// Only the last extension is cut, so a dot inside the name survives.
TEST_F (PresetFiles, TheNameIsTheFileNameWithoutItsLastExtension)
{
    const auto file = TemporaryHome::writePreset ("Bass.live.zebp", presetText ("<P id=\"pitch\" v=\"1\"/>"));
    ASSERT_TRUE (presets.loadPresetFile (file));
    EXPECT_EQ (presets.currentName.get(), "Bass.live");
}

TEST_F (PresetFiles, ListingOrdersNamesWithoutRegardToCase)
{
    // The content "x" is no preset, yet the files are listed, so listing goes by name and kind and
    // does not depend on the content. The extension matches in any case, as in "UPPER.ZEBP", but
    // it has to come last, which rules out "x.zebp.bak".
    for (auto name : { "b.zebp", "A.zebp", "a 1.zebp", "Lead.zebp", "Lead 2.zebp", "lead.zebp", "Lead2.zebp",
                       "_under.zebp", "UPPER.ZEBP", "notes.txt", "x.zebp.bak" })
        TemporaryHome::writePreset (name, "x");
    // A folder with the right extension must not be listed as a preset.
    TemporaryHome::presetsFolder().getChildFile ("folder.zebp").createDirectory();

    // Names that differ only in case still get a fixed order, "Lead" before "lead". The underscore
    // sorts after the letters.
    EXPECT_EQ (listedNames(), juce::StringArray ({ "a 1.zebp", "A.zebp", "b.zebp", "Lead 2.zebp", "Lead.zebp",
                                                   "lead.zebp", "Lead2.zebp", "UPPER.ZEBP", "_under.zebp" }));
}

// Formant comes before pitch here although the host order is the reverse, so the result shows that
// the file decides. The unknown id between them must cause no event.
TEST_F (PresetFiles, EachValueOfAFileIsOneGestureInFileOrder)
{
    const auto file = TemporaryHome::writePreset (
        "Gestures.zebp", presetText ("<P id=\"formant\" v=\"3\"/><P id=\"nope\" v=\"1\"/><P id=\"pitch\" v=\"-5\"/>"));
    // Attached after the set-up, so it records only what the load itself does.
    GestureRecorder recorder (processor);
    ASSERT_TRUE (presets.loadPresetFile (file));
    EXPECT_EQ (recorder.gestures(), (juce::StringArray { "formant", "pitch" }));
}

TEST_F (PresetFiles, AFailedWriteKeepsTheNameAndWhatStoodThere)
{
    // A folder that is not empty already holds the file's name, so the write cannot happen.
    const auto blocker = TemporaryHome::presetsFolder().getChildFile ("Taken.zebp");
    // Creating "keep" also creates its missing parent, which turns "Taken.zebp" into a folder with
    // something in it.
    ASSERT_TRUE (blocker.getChildFile ("keep").create().wasOk());
    presets.currentName = "before";
    int changes = 0;

    // Goes through the dialog's callback, to show that a failed save also leaves the change
    // callback uncalled.
    presets.makeSaveCallback ([] { return juce::String ("Taken"); }, nullptr, [&] { ++changes; }) (1);

    EXPECT_EQ (presets.currentName.get(), "before");
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (blocker.getChildFile ("keep").existsAsFile());
}

// Opening a pipe for reading normally waits until a writer opens it, and none does here. A loader
// that opened the path without looking at its kind first would hang the test instead of failing
// it.
TEST_F (PresetFiles, APipeNamedLikeAPresetIsRefusedWithoutWaiting)
{
    const auto pipe = TemporaryHome::presetsFolder().getChildFile ("Pipe.zebp");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    setAll (processor, scrambled);
    presets.currentName = "before";

    EXPECT_FALSE (presets.loadPresetFile (pipe));
    EXPECT_EQ (plainValues (processor), scrambled);
    EXPECT_EQ (presets.currentName.get(), "before");
}

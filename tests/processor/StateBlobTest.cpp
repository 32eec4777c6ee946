/*
 * Checks the blob a processor hands to its host: how it is written, how it is read back, and what
 * happens when it is damaged or hostile. The helpers build blobs by hand from a magic number, a
 * length field and XML text, so header and text can be made to disagree. Accepted blobs must set
 * both the pitch and the program name; rejected ones must leave values, name and state tree as
 * they were, which Snapshot compares before and after the restore.
 */
#include "processor/PresetFixture.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock stateOf (VarnProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

/** A blob as a host stores it: magic, the given length field, the bytes, nothing added. */
juce::MemoryBlock rawBlob (juce::uint32 magic, juce::uint32 length, const std::string& bytes)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    // writeInt stores the low byte first. The casts keep the bit pattern, so a length with its top
    // bit set reaches the reader as a negative int.
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (bytes.data(), bytes.size());
    return blob;
}

// Stored low byte first, so a blob begins with the bytes 56 43 32 21.
constexpr juce::uint32 magic = 0x21324356;

/** A well-formed blob around the XML text: the length counts the text, then a 0 byte. */
juce::MemoryBlock blobOf (const std::string& xml)
{
    // The length leaves out the closing 0 byte: text of n bytes gives a length field of n and a
    // blob of 4 + 4 + n + 1 bytes.
    return rawBlob (magic, (juce::uint32) xml.size(), xml + '\0');
}

void restore (VarnProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

// The state of an untouched processor, with the parameters in alphabetical order of their ids. It
// is compared byte for byte, so a changed default, a new parameter or even different spacing in
// the XML makes the test fail.
const std::string freshXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZEBVARN preset=\"Default\" version=\"1.0.0\">"
    "<PARAM id=\"character\" value=\"0.0\"/><PARAM id=\"dry\" value=\"0.0\"/><PARAM id=\"engine\" value=\"1.0\"/>"
    "<PARAM id=\"fine\" value=\"0.0\"/><PARAM id=\"formant\" value=\"0.0\"/><PARAM id=\"glide\" value=\"40.0\"/>"
    "<PARAM id=\"link\" value=\"0.0\"/><PARAM id=\"lowcut\" value=\"100.0\"/><PARAM id=\"mode\" value=\"0.0\"/>"
    "<PARAM id=\"output\" value=\"0.0\"/><PARAM id=\"pitch\" value=\"0.0\"/><PARAM id=\"wet\" value=\"100.0\"/>"
    "<PARAM id=\"width\" value=\"0.0\"/></ZEBVARN>";

// Joins the given number of copies; zero times gives an empty string.
std::string repeat (const std::string& s, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// Everything a refused restore could have touched. The tree's XML is kept beside the values
// because a stray property or child in the state would not show in any parameter value.
struct Snapshot
{
    PlainValues values;
    juce::String name, tree;

    explicit Snapshot (VarnProcessor& p)
        : values (plainValues (p)),
          name (p.presetManager.currentName.get()),
          tree (p.parameters.copyState().toXmlString())
    {
    }

    bool operator== (const Snapshot& o) const { return values == o.values && name == o.name && tree == o.tree; }
};
} // namespace

TEST (StateBlob, FreshProcessorWritesTheDocumentedBytes)
{
    VarnProcessor processor;
    const auto blob = stateOf (processor);

    const auto expected = blobOf (freshXml);
    // The 9 extra bytes are the magic number (4), the length (4) and the closing 0 byte (1).
    ASSERT_EQ (blob.getSize(), freshXml.size() + 9);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (blob.getData()), magic);
    // The length field sits at offset 4 and counts the text alone, hence the blob size less 9.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + 4),
               (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (std::string (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9), freshXml);
    EXPECT_EQ (blob, expected);

    // Only the copy gets "preset" and "version".
    EXPECT_FALSE (processor.parameters.state.hasProperty ("preset"));
    EXPECT_FALSE (processor.parameters.state.hasProperty ("version"));
}

TEST (StateBlob, RoundTripRestoresValuesAndNameIntoAnyInstance)
{
    VarnProcessor source;
    setAll (source, scrambled);
    source.presetManager.currentName = "Kid Voice";
    const auto blob = stateOf (source);

    VarnProcessor fresh, busy;
    // The second target starts from a factory program and an edited formant, so a restore that
    // left old values in place would fail here while passing on the fresh instance.
    busy.presetManager.loadFactoryPreset (15);
    setPlain (busy, "formant", -7.3f);

    for (auto* target : { &fresh, &busy })
    {
        restore (*target, blob);
        EXPECT_EQ (plainValues (*target), scrambled);
        EXPECT_EQ (target->presetManager.currentName.get(), "Kid Voice");
        EXPECT_EQ (stateOf (*target), blob); // and it writes the same blob again
    }
}

// The blob is spelled out here and not produced by the processor. A change made to writer and
// reader alike would still pass the round trip, but it would fail on this text and so break saved
// projects.
TEST (StateBlob, AProjectSavedByThisVersionKeepsLoading)
{
    const std::string stored =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZEBVARN preset=\"Octaver Wide\" version=\"1.0.0\">"
        "<PARAM id=\"character\" value=\"4.0\"/><PARAM id=\"dry\" value=\"12.5\"/><PARAM id=\"engine\" value=\"0.0\"/>"
        "<PARAM id=\"fine\" value=\"-17.0\"/><PARAM id=\"formant\" value=\"-2.5\"/><PARAM id=\"glide\" value=\"90.0\"/>"
        "<PARAM id=\"link\" value=\"1.0\"/><PARAM id=\"lowcut\" value=\"150.0\"/><PARAM id=\"mode\" value=\"2.0\"/>"
        "<PARAM id=\"output\" value=\"-3.5\"/><PARAM id=\"pitch\" value=\"-5.0\"/><PARAM id=\"wet\" value=\"70.0\"/>"
        "<PARAM id=\"width\" value=\"33.5\"/></ZEBVARN>";

    VarnProcessor processor;
    restore (processor, blobOf (stored));

    // Each of the 13 parameters has a value different from the fresh state, so one that was
    // skipped on loading would show.
    const PlainValues expected { { "mode", 2 },       { "pitch", -5 },    { "fine", -17 },  { "formant", -2.5f },
                                 { "glide", 90 },     { "width", 33.5f }, { "dry", 12.5f }, { "wet", 70 },
                                 { "output", -3.5f }, { "lowcut", 150 },  { "engine", 0 },  { "link", 1 },
                                 { "character", 4 } };
    EXPECT_EQ (plainValues (processor), expected);
    EXPECT_EQ (processor.presetManager.currentName.get(), "Octaver Wide");
    // The version attribute of the stored root stays in the live state tree after loading, unlike
    // in a fresh processor, whose tree has none.
    EXPECT_EQ (processor.parameters.state.getProperty ("version").toString(), "1.0.0");
}

// Each blob departs from the well-formed shape in one way and must still load. All carry a pitch
// of 7, which proves that the parameters were read and not just the name.
TEST (StateBlob, AcceptsWhatJuceAccepts)
{
    // The head has to leave the root element open, since the pitch goes inside it and the tail
    // closes it. A case can pass its own tail to add content or to damage the closing tag.
    const auto withPitch = [] (const std::string& head, const std::string& tail = "</ZEBVARN>") {
        return head + "<PARAM id=\"pitch\" value=\"7.0\"/>" + tail;
    };

    // The length field is only an upper limit: a length of 1 << 30 must stop at the data that is
    // there, and a length equal to the XML's own size hides the garbage behind it.
    const struct
    {
        const char* what;
        juce::MemoryBlock blob;
        // The name expected after loading; "Default" stands where the root has no preset
        // attribute. Each invalid byte turns into one replacement character (EF BF BD) while valid
        // ones stay: a, C3, 28, F0, 9F becomes a, replacement, (, replacement, replacement.
        std::string name; // UTF-8
    } cases[] = {
        { "length beyond the data", rawBlob (magic, 1u << 30, withPitch ("<ZEBVARN preset=\"Giant\">")), "Giant" },
        { "length cuts a trailing tail",
          rawBlob (magic, (juce::uint32) withPitch ("<ZEBVARN>").size(), withPitch ("<ZEBVARN>") + "garbage<<<"),
          "Default" },
        { "lower-case root", blobOf (withPitch ("<zebvarn preset=\"x\">", "</zebvarn>")), "x" },
        { "no preset attribute", blobOf (withPitch ("<ZEBVARN>")), "Default" },
        { "a name that is no program", blobOf (withPitch ("<ZEBVARN preset=\"Kid Voice\" version=\"9.9\">")),
          "Kid Voice" },
        { "a megabyte of attributes",
          blobOf (
              withPitch ("<ZEBVARN " + repeat ("a=\"0123456789\" ", 1) + "b=\"" + std::string (1 << 20, 'z') + "\">")),
          "Default" },
        { "many extra attributes",
          blobOf (withPitch ("<ZEBVARN preset=\"p\" " +
                             [] {
                                 std::string s;
                                 // The index makes every attribute name different, because a
                                 // repeated attribute is grounds for rejection, as the test of
                                 // refused blobs shows.
                                 for (int i = 0; i < 20000; ++i)
                                     s += "a" + std::to_string (i) + "=\"1\" ";
                                 return s;
                             }()
                             + ">")),
          "p" },
        { "nesting within bounds",
          blobOf (withPitch ("<ZEBVARN>", repeat ("<x>", 200) + repeat ("</x>", 200) + "</ZEBVARN>")), "Default" },
        { "invalid UTF-8 in a name", blobOf (withPitch ("<ZEBVARN preset=\"a\xC3\x28\xF0\x9F\">")),
          "a\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "a stray lead byte before the end", rawBlob (magic, 100, withPitch ("<ZEBVARN>", "</ZEBVARN\xF0")),
          "Default" },
        { "a byte-order mark's worth of noise after the text", blobOf (withPitch ("<ZEBVARN>") + "\xEF\xBB"),
          "Default" },
    };

    for (const auto& c : cases)
    {
        VarnProcessor processor;
        // A name that no case expects, so a restore that forgot to set the name would fail even
        // where "Default" is due.
        processor.presetManager.currentName = "before";
        restore (processor, c.blob);
        EXPECT_FLOAT_EQ (plainOf (processor, "pitch"), 7.0f) << c.what;
        EXPECT_EQ (processor.presetManager.currentName.get().toStdString(), c.name) << c.what;
    }
}

// Each blob must be refused as a whole. Most still contain a valid pitch element, so a reader that
// applied parameters before it had checked everything would be caught by the changed values.
TEST (StateBlob, RejectsEverythingElseWithoutAnyChange)
{
    const std::string param = "<PARAM id=\"pitch\" value=\"7.0\"/>";
    const std::string valid = "<ZEBVARN preset=\"Giant\">" + param + "</ZEBVARN>";
    const auto whole = blobOf (valid);
    // Works on a copy, so the valid blob stays intact for the end of the test. The first two bytes
    // differ (56 and 43), so swapping them does change the magic number.
    const auto swapped = [&] {
        auto b = whole;
        std::swap (static_cast<char*> (b.getData())[0], static_cast<char*> (b.getData())[1]);
        return b;
    }();
    // The root's preset attribute refers to the entity e, so reading the name would mean resolving
    // whatever the given subset declares.
    const auto dtd = [&] (const std::string& internalSubset) {
        return blobOf ("<!DOCTYPE ZEBVARN [" + internalSubset + "]><ZEBVARN preset=\"&e;\">" + param + "</ZEBVARN>");
    };

    // Header cases keep good text under a bad length, and text cases keep a good header. The
    // truncated XML has a length of 1000, more than its data; that alone is accepted elsewhere, so
    // the broken text is what must be refused. The nested entities grow tenfold a step: a is 10
    // characters, b 100, c 1000 and e 10000.
    const struct
    {
        const char* what;
        juce::MemoryBlock blob;
    } cases[] = {
        { "empty", {} },
        { "exactly 8 bytes", rawBlob (magic, 4, "") },
        { "magic bytes in another order", swapped },
        { "length 0", rawBlob (magic, 0, valid + '\0') },
        { "negative length", rawBlob (magic, 0x80000000u | (juce::uint32) valid.size(), valid + '\0') },
        { "not XML", blobOf ("hello, host") },
        { "truncated XML", rawBlob (magic, 1000, valid.substr (0, valid.size() / 2)) },
        { "another root", blobOf ("<PRESET>" + param + "</PRESET>") },
        { "a root that only starts alike", blobOf ("<ZEBVARNX>" + param + "</ZEBVARNX>") },
        { "a megabyte of attributes on another root",
          blobOf ("<OTHER a=\"" + std::string (1 << 20, 'x') + "\">" + param + "</OTHER>") },
        { "invalid UTF-8 in the tag", blobOf ("<ZEB\xFF\xFEVARN>" + param + "</ZEB\xFF\xFEVARN>") },
        { "deep nesting",
          blobOf ("<ZEBVARN>" + param + repeat ("<a>", 200000) + repeat ("</a>", 200000) + "</ZEBVARN>") },
        { "deep nesting hidden in attribute quotes",
          blobOf ("<ZEBVARN>" + param + repeat ("<a x=\"</b>\">", 100000) + "</ZEBVARN>") },
        { "an ampersand that no semicolon follows", blobOf ("<ZEBVARN>" + param + "a & b</ZEBVARN>") },
        { "a processing instruction inside the root",
          blobOf ("<?xml version=\"1.0\"?><ZEBVARN>" + param + "<?pi x?>text</ZEBVARN>") },
        { "a hex reference at the very end", rawBlob (magic, 100, "<ZEBVARN>" + param + "&#x4") },
        { "a repeated attribute", blobOf ("<ZEBVARN><PARAM id=\"pitch\" value=\"7.0\" value=\"50\"/></ZEBVARN>") },
        { "self-referencing entity", dtd ("<!ENTITY e \"&e;\">") },
        { "exponential entities",
          dtd ("<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
               "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY e \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">") },
        { "entity from a file", dtd ("<!ENTITY e SYSTEM \"/dev/zero\">") },
    };

    for (const auto& c : cases)
    {
        VarnProcessor processor;
        // Starts from values and a name of its own, so a reset to the defaults counts as a change
        // just as a partial load does.
        setAll (processor, scrambled);
        processor.presetManager.currentName = "Mine";
        const Snapshot before (processor);

        restore (processor, c.blob);
        EXPECT_TRUE (Snapshot (processor) == before) << c.what;
    }

    VarnProcessor processor;
    // A null pointer must be turned away before any read, although the size says 100 bytes. The
    // restore after it shows that the processor still takes a good blob.
    processor.setStateInformation (nullptr, 100);
    restore (processor, whole); // the table's blobs differ from this valid one only where they say
    EXPECT_FLOAT_EQ (plainOf (processor, "pitch"), 7.0f);
    EXPECT_EQ (processor.presetManager.currentName.get(), "Giant");
}

// Text that is no finite number must never reach the engine as NaN or infinity, because a
// parameter value is read directly by the audio code.
TEST (StateBlob, AStoredValueThatIsNoNumberReadsAsZero)
{
    VarnProcessor processor;
    setAll (processor, scrambled);
    // Glide and low cut are the telling cases: their results, 0 and 600, differ from the fresh
    // values of 40 and 100, so the stored text was read and not replaced by the default. 1e300 is
    // beyond what a float can hold and still has to end as 600. The last element has another tag
    // name but a real parameter id.
    restore (processor, blobOf ("<ZEBVARN><PARAM id=\"width\" value=\"nan\"/><PARAM id=\"pitch\" value=\"abc\"/>"
                                "<PARAM id=\"glide\" value=\"-inf\"/><PARAM id=\"lowcut\" value=\"1e300\"/>"
                                "<OTHER id=\"dry\" value=\"nan0.0\"/></ZEBVARN>"));

    // Looks at the raw values the engine gets and covers all ids, including those the blob does
    // not mention.
    for (const auto& id : allParameterIds)
        EXPECT_TRUE (std::isfinite (processor.parameters.getRawParameterValue (id)->load())) << id;

    EXPECT_FLOAT_EQ (plainOf (processor, "width"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "pitch"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "glide"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "lowcut"), 600.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "dry"), 0.0f);
}

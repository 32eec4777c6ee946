/*
 * Holds the factory programs, the voice characters and the plain-value setter to tables of
 * expected numbers, so a value changed in the product fails here until its row is changed too. The
 * usual path is to build a processor, move it to the scrambled values, load a program or
 * character, and read the plain values back. Starting scrambled matters: a parameter that the load
 * forgets keeps an odd value instead of passing as a default. Where the number and order of writes
 * count, a GestureRecorder is made after the setup, so that it holds only the gestures of the call
 * under test.
 */
#include "processor/PresetFixture.h"
#include "processor/VoiceCharacter.h"

#include <gtest/gtest.h>

namespace
{
// The table fills these fields by position. The floats share one type, so swapping two of them
// here or in a row still compiles and only shifts the expected values.
struct ExpectedProgram
{
    const char* name;
    float mode, pitch, fine, formant, glide, width, dry, wet, link, character;
};

// The factory table as the product documents it; output, lowcut and engine end at 0, 100, 1.
const ExpectedProgram expectedPrograms[] = {
    { "Default", 0, 0, 0, 0, 40, 0, 0, 100, 0, 0 },
    { "Kid Voice", 0, 5, 0, 4, 40, 0, 0, 100, 0, 1 },
    { "Giant", 0, -7, 0, -4, 40, 0, 0, 100, 0, 2 },
    { "Demon", 0, -12, 0, -5, 60, 0, 0, 100, 0, 3 },
    { "Chipmunk", 0, 12, 0, 0, 30, 0, 0, 100, 1, 4 },
    { "Robot", 0, 0, 0, 0, 0, 0, 0, 100, 0, 5 },
    { "Female Voice", 0, 4, 0, 3, 40, 0, 0, 100, 0, 6 },
    { "Male Voice", 0, -4, 0, -3, 40, 0, 0, 100, 0, 7 },
    { "Alien", 0, 7, 0, -6, 40, 0, 0, 100, 0, 8 },
    { "Anime", 0, 7, 0, 5, 30, 0, 0, 100, 0, 0 },
    { "Deep Trap Voice", 0, -3, 0, -2, 40, 20, 0, 100, 0, 0 },
    { "Pitch Up Hook", 0, 12, 0, 0, 20, 20, 0, 100, 0, 0 },
    { "Harmony 3rd Up", 1, 4, 0, 0, 40, 40, 100, 70, 0, 0 },
    { "Harmony 5th", 1, 7, 0, 0, 40, 40, 100, 70, 0, 0 },
    { "Harmony Octave Down", 1, -12, 0, 0, 40, 30, 100, 80, 0, 0 },
    { "Octaver Wide", 2, 0, 0, 0, 40, 70, 100, 70, 0, 0 },
    { "Subtle Doubler", 1, 0, 8, 0, 40, 80, 100, 50, 0, 0 },
};

// Spells a row out as all thirteen parameters, so a check covers the whole state and not just what
// the program names. The three constants are the parameters' defaults, which the reset has to
// bring back.
PlainValues valuesOf (const ExpectedProgram& p)
{
    return { { "mode", p.mode },
             { "pitch", p.pitch },
             { "fine", p.fine },
             { "formant", p.formant },
             { "glide", p.glide },
             { "width", p.width },
             { "dry", p.dry },
             { "wet", p.wet },
             { "output", 0 },
             { "lowcut", 100 },
             { "engine", 1 },
             { "link", p.link },
             { "character", p.character } };
}

// Only the values that differ between characters; the constant ones (mode, fine and dry 0, wet
// 100) are written out in the test that uses this.
struct ExpectedCharacter
{
    float pitch, formant, width, link;
};

// Indexed by character number, 0 to 8. Rows 0 and 5 are equal, so those two characters differ only
// in the character parameter itself.
const ExpectedCharacter expectedCharacters[] = {
    { 0, 0, 0, 0 }, { 5, 4, 0, 0 }, { -7, -4, 0, 0 }, { -12, -5, 0, 0 }, { 12, 0, 0, 1 },
    { 0, 0, 0, 0 }, { 4, 3, 0, 0 }, { -4, -3, 0, 0 }, { 7, -6, 0, 0 },
};

// Checks just the ids it is given: a parameter left out of the list goes unchecked.
void expectValues (VarnProcessor& processor, const PlainValues& expected, const juce::String& context)
{
    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (plainOf (processor, id), value) << context << " " << id;
}
} // namespace

TEST (FactoryPrograms, HostSeesSeventeenNamedProgramsAndAlwaysProgramZero)
{
    VarnProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), 17);

    for (int i = 0; i < 17; ++i)
        EXPECT_EQ (processor.getProgramName (i), expectedPrograms[i].name);

    // 17 is the first index past the end; a name outside the table is empty, not that of the
    // nearest program.
    for (int outside : { -1, 17, 1000 })
        EXPECT_EQ (processor.getProgramName (outside), juce::String()) << outside;

    // The load takes effect, yet the host is still told program 0. What was loaded can be read
    // only from the preset manager's name.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.presetManager.currentName.get(), "Demon");

    processor.changeProgramName (3, "Renamed");
    EXPECT_EQ (processor.getProgramName (3), "Demon");
}

TEST (FactoryPrograms, EachProgramResetsEverythingThenSetsItsValues)
{
    for (int i = 0; i < 17; ++i)
    {
        // A new processor for each program, so no value or name can carry over from the one
        // before.
        VarnProcessor processor;
        setAll (processor, scrambled);
        processor.setCurrentProgram (i);

        expectValues (processor, valuesOf (expectedPrograms[i]), expectedPrograms[i].name);
        EXPECT_EQ (processor.presetManager.currentName.get(), expectedPrograms[i].name);
    }
}

TEST (FactoryPrograms, LoadingIsThirteenResetGesturesThenTenValueGestures)
{
    VarnProcessor processor;
    GestureRecorder recorder (processor);
    processor.presetManager.loadFactoryPreset (16);

    // 13 + 10 = 23 gestures, with "pitch" among those that come twice. The processor is new and
    // already at its defaults, so the reset must send its gestures even where no value changes.
    juce::StringArray expected (allParameterIds);
    expected.addArray (
        juce::StringArray { "mode", "pitch", "fine", "formant", "glide", "width", "dry", "wet", "link", "character" });
    EXPECT_EQ (recorder.gestures(), expected);
}

TEST (FactoryPrograms, AnIndexWithoutAProgramChangesNothing)
{
    VarnProcessor processor;
    setAll (processor, scrambled);
    processor.presetManager.currentName = "Mine";
    GestureRecorder recorder (processor);

    // The extreme integers catch index arithmetic that would overflow or wrap into the table.
    for (int outside : { -1, 17, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        processor.setCurrentProgram (outside);

    // Values alone would not show a reset followed by a restore; an empty recorder does.
    EXPECT_TRUE (recorder.events.isEmpty());
    expectValues (processor, scrambled, "after out-of-range loads");
    EXPECT_EQ (processor.presetManager.currentName.get(), "Mine");
}

TEST (FactoryPrograms, ExcludedIdsSkipTheResetButNotTheProgramsPairs)
{
    VarnProcessor processor;
    setAll (processor, scrambled);
    // Exclusion holds back the reset only. The ids are matched by exact case, as the next two
    // checks show.
    processor.presetManager.excludedIds = { "lowcut", "glide" };
    EXPECT_TRUE (processor.presetManager.isExcluded ("glide"));
    EXPECT_FALSE (processor.presetManager.isExcluded ("Glide"));

    GestureRecorder recorder (processor);
    processor.presetManager.loadFactoryPreset (5); // Robot: glide 0

    EXPECT_FLOAT_EQ (plainOf (processor, "lowcut"), 300.0f); // not reset, not in the program
    EXPECT_FLOAT_EQ (plainOf (processor, "glide"), 0.0f);    // not reset, but the pair applies
    EXPECT_FLOAT_EQ (plainOf (processor, "output"), 0.0f);
    // The reset covers 13 - 2 = 11 parameters; the program then writes its ten pairs, the excluded
    // glide among them.
    EXPECT_EQ (recorder.gestures().size(), 11 + 10);
}

// Programs and characters keep their numbers in separate tables. Program c must sit at the same
// index as character c, so reordering the first nine programs breaks this test even if no value
// changes.
TEST (FactoryPrograms, CharacterProgramsMatchTheirCharacters)
{
    const auto programs = createFactoryPresets();

    for (int c = 1; c <= 8; ++c)
    {
        const auto& values = programs[(size_t) c].values;
        const auto find = [&] (const char* id) {
            for (const auto& [key, value] : values)
                if (key == id)
                    return value;
            // NaN equals nothing, so a missing pair fails the comparison. A 0 here would pass for
            // programs such as Robot, whose pitch is 0.
            return std::numeric_limits<float>::quiet_NaN();
        };

        EXPECT_EQ (find ("character"), (float) c);
        EXPECT_EQ (find ("pitch"), voiceCharacters[(size_t) c].pitch) << c;
        EXPECT_EQ (find ("formant"), voiceCharacters[(size_t) c].formant) << c;
        EXPECT_EQ (find ("link"), (float) voiceCharacters[(size_t) c].link) << c;
    }
}

TEST (SetPlainValue, SnapsClampsAndIsOneGesture)
{
    VarnProcessor processor;
    GestureRecorder recorder (processor);

    // Values snap to the step and clamp to the range: 0.26 goes to 0.3 in steps of 0.1, and 30
    // semitones to 24. Infinity ends at the top of the glide range, while NaN ends at 0 and not at
    // the default of 40.
    const struct
    {
        const char* id;
        float in, out;
    } cases[] = {
        { "pitch", 5.4f, 5 },
        { "pitch", 30, 24 },
        { "wet", 150, 100 },
        { "wet", -1, 0 },
        { "formant", 0.26f, 0.3f },
        { "lowcut", 5, 20 },
        { "mode", 1.6f, 2 },
        { "link", 0.7f, 1 },
        { "glide", std::numeric_limits<float>::infinity(), 500 },
        { "glide", std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
    {
        setPlainValue (*processor.parameters.getParameter (c.id), c.in);
        EXPECT_NEAR (plainOf (processor, c.id), c.out, 1.0e-5f) << c.id << " " << c.in;
        EXPECT_TRUE (std::isfinite (processor.parameters.getRawParameterValue (c.id)->load())) << c.id;
    }

    // One gesture for each call, even when nothing moves: wet starts at 100, and the 150 clamps to
    // 100 again.
    EXPECT_EQ (recorder.gestures().size(), (int) std::size (cases));
}

TEST (VoiceCharacters, EachCharacterSetsItsNineValuesAndKeepsTheRest)
{
    for (int index = -3; index <= 12; ++index)
    {
        // An index out of range takes the nearest character, so -3 acts as 0 and 12 as 8. Programs
        // differ: there such an index does nothing.
        const int row = juce::jlimit (0, 8, index);
        const auto& c = expectedCharacters[row];

        VarnProcessor processor;
        // Loaded for its name alone, since the next line overwrites the values. The name must
        // outlast the character, as checked at the end.
        processor.presetManager.loadFactoryPreset (12); // Harmony 3rd Up
        setAll (processor, scrambled);

        GestureRecorder recorder (processor);
        processor.applyCharacter (index);

        const juce::StringArray order {
            "character", "mode", "pitch", "formant", "width", "link", "fine", "dry", "wet"
        };
        EXPECT_EQ (recorder.gestures(), order) << index;

        // The nine written values plus glide, output, lowcut and engine, which must still hold
        // their scrambled values.
        expectValues (processor,
                      { { "character", (float) row },
                        { "mode", 0 },
                        { "pitch", c.pitch },
                        { "formant", c.formant },
                        { "width", c.width },
                        { "link", c.link },
                        { "fine", 0 },
                        { "dry", 0 },
                        { "wet", 100 },
                        { "glide", 250 },
                        { "output", -6 },
                        { "lowcut", 300 },
                        { "engine", 0 } },
                      "character " + juce::String (index));
        EXPECT_EQ (processor.presetManager.currentName.get(), "Harmony 3rd Up");
    }
}

/*
 * Fixes what a host sees of the thirteen parameters: their order, ids, ranges, defaults, choice
 * names and value texts. The tests read a newly built processor, through the host's indexed list
 * or by id, and compare it with literal rows. The text functions are then called directly as well,
 * to reach values that a parameter's range would not let through.
 */
#include "processor/ParameterLayout.h"
#include "processor/VarnProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The Unicode minus, three bytes in UTF-8, expected in the decibel texts. The other units are
// expected with a plain hyphen, as in "-12 st". The UTF-8 wrapper is needed because a juce::String
// built from a bare char pointer expects ASCII.
const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

// The id must exist: the lookup gives null for an unknown one, and the result is dereferenced at
// once.
juce::RangedAudioParameter& param (VarnProcessor& p, const char* id)
{
    return *p.parameters.getParameter (id);
}
} // namespace

TEST (ParameterLayout, HostSeesThirteenParametersInOrderWithTheirDefaults)
{
    VarnProcessor processor;
    const auto& params = processor.getParameters();

    struct Row
    {
        const char* id;
        const char* name;
        float defaultPlain;
        float start, end, interval;
    };

    // Row order is the host's index order, so inserting or moving a parameter shifts each row
    // after it.
    const Row rows[] = { { "mode", "Mode", 0, 0, 2, 1 },           { "pitch", "Pitch", 0, -24, 24, 1 },
                         { "fine", "Fine", 0, -100, 100, 1 },      { "formant", "Formant", 0, -12, 12, 0.1f },
                         { "glide", "Glide", 40, 0, 500, 1 },      { "width", "Width", 0, 0, 100, 0.1f },
                         { "dry", "Dry", 0, 0, 100, 0.1f },        { "wet", "Wet", 100, 0, 100, 0.1f },
                         { "output", "Output", 0, -24, 12, 0.1f }, { "lowcut", "Low Cut", 100, 20, 600, 1 },
                         { "engine", "Engine", 1, 0, 1, 1 },       { "link", "Link Formant", 0, 0, 1, 1 },
                         { "character", "Character", 0, 0, 8, 1 } };

    // Stops the test on a wrong count, because the loop and the casts below index up to 12.
    ASSERT_EQ (params.size(), 13);

    for (int i = 0; i < 13; ++i)
    {
        const auto& row = rows[i];
        // The host's list holds the base type; the id, the range and the conversion to plain
        // values belong to the ranged subclass.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        // The default is stored normalised from 0 to 1, so it goes through the range, skew
        // included, before it is compared with a plain value such as 40 ms.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultPlain) << row.id;
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultPlain) << row.id;
        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, row.start) << row.id;
        EXPECT_EQ (range.end, row.end) << row.id;
        EXPECT_EQ (range.interval, row.interval) << row.id;
        EXPECT_FALSE (range.symmetricSkew);
    }

    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (params[0]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (params[10]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[11]), nullptr);
    // The position in the list is the parameter's value: "None" is 0 and "Robot" is 5. Reordering
    // the names would change what a stored number means.
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (params[12])->choices.joinIntoString (","),
               "None,Kid,Giant,Demon,Chipmunk,Robot,Female,Male,Alien");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (params[0])->choices.joinIntoString (","),
               "SHIFT,HARMONY,OCTAVER");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (params[10])->choices.joinIntoString (","), "NATURAL,SMOOTH");
}

TEST (ParameterLayout, SkewedRangesPutTheirCentreMidway)
{
    VarnProcessor processor;
    // The skew that puts a centre c midway is log 0.5 / log ((c - start) / (end - start)). For
    // glide, centred on 60, that is 60 / 500 = 0.12; for the low cut, centred on 120, it is (120 -
    // 20) / (600 - 20) = 100 / 580.
    EXPECT_FLOAT_EQ (param (processor, "glide").getNormalisableRange().skew, std::log (0.5f) / std::log (0.12f));
    EXPECT_FLOAT_EQ (param (processor, "lowcut").getNormalisableRange().skew,
                     std::log (0.5f) / std::log (100.0f / 580.0f));
    EXPECT_NEAR (param (processor, "glide").convertFrom0to1 (0.5f), 60.0f, 1.0f);
    EXPECT_NEAR (param (processor, "lowcut").convertFrom0to1 (0.5f), 120.0f, 1.0f);
    // Ranges without skew have their plain middle there: (-24 + 12) / 2 = -6 for the output.
    EXPECT_FLOAT_EQ (param (processor, "width").convertFrom0to1 (0.5f), 50.0f);
    EXPECT_FLOAT_EQ (param (processor, "output").convertFrom0to1 (0.5f), -6.0f);
}

TEST (ParameterLayout, ValueTextsAsHostsShowThem)
{
    VarnProcessor processor;

    struct Row
    {
        const char* id;
        float plain;
        juce::String text;
    };

    // Halves round to the even number, so 12.5 gives 12 but 13.5 gives 14. The low cut reads OFF
    // up to 21 and shows a frequency from 22.
    const Row rows[] = {
        { "width", 12.5f, "12 %" },    { "width", 13.5f, "14 %" },      { "width", 0.0f, "0 %" },
        { "dry", 100.0f, "100 %" },    { "wet", 33.3f, "33 %" },        { "pitch", 0.0f, "0 st" },
        { "pitch", 7.0f, "+7 st" },    { "pitch", -12.0f, "-12 st" },   { "fine", -100.0f, "-100 ct" },
        { "fine", 0.0f, "0 ct" },      { "glide", 40.0f, "40 ms" },     { "lowcut", 20.0f, "OFF" },
        { "lowcut", 21.0f, "OFF" },    { "lowcut", 22.0f, "22 Hz" },    { "lowcut", 100.0f, "100 Hz" },
        { "output", 0.0f, "0.0 dB" },  { "output", 12.0f, "+12.0 dB" }, { "output", -24.0f, minus + "24.0 dB" },
        { "formant", -3.5f, "-3.5" },  { "formant", 0.0f, "0.0" },      { "mode", 2.0f, "OCTAVER" },
        { "engine", 0.0f, "NATURAL" }, { "character", 5.0f, "Robot" },  { "link", 1.0f, "On" },
    };

    for (const auto& row : rows)
    {
        auto& p = param (processor, row.id);
        // A host asking for 4 characters still gets the whole text.
        EXPECT_EQ (p.getText (p.convertTo0to1 (row.plain), 4), row.text) << row.id << " " << row.plain;
    }
}

// Called without a parameter, since a parameter would clamp first and 30 semitones would arrive as
// 24. A small negative percentage must not come out as "-0 %".
TEST (ParameterLayout, TextFunctionsFormatOutOfRangeValuesByTheSameRule)
{
    EXPECT_EQ (semitoneValueToText (30.0f, 0), "+30 st");
    EXPECT_EQ (lowCutValueToText (5.0f, 0), "OFF");
    EXPECT_EQ (percentValueToText (-0.5f, 0), "0 %");
    EXPECT_EQ (millisecondValueToText (2.5f, 0), "2 ms");
}

TEST (FormatDecibels, SignsRoundingAndTheUnicodeMinus)
{
    struct Row
    {
        float value;
        juce::String text;
    };

    // The sign follows the rounded number: 0.04 and -0.04 both become 0.0 and carry none, while
    // 0.05 rounds up to +0.1.
    for (const auto& row : { Row { 0.0f, "0.0 dB" }, Row { 0.04f, "0.0 dB" }, Row { -0.04f, "0.0 dB" },
                             Row { 0.05f, "+0.1 dB" }, Row { -0.1f, minus + "0.1 dB" }, Row { 12.0f, "+12.0 dB" },
                             Row { -24.0f, minus + "24.0 dB" }, Row { -6.0f, minus + "6.0 dB" } })
        EXPECT_EQ (formatDecibels (row.value), row.text) << row.value;

    // Compares the raw bytes, independently of the constant above. The literal is split because a
    // hex escape takes in each hex digit that follows it, and would swallow the 0 of "0.1".
    EXPECT_STREQ (formatDecibels (-0.1f).toRawUTF8(), "\xe2\x88\x92"
                                                      "0.1 dB");
}

/*
 * Pins the exact strings the editor's value formatters produce. A table of function, value and
 * expected text covers rounding, units and signs; the other tests check which minus character is
 * used, that the output text equals the parameter's own decibel text, and how UTF-8 bytes become a
 * juce::String.
 */
#include "editor/ValueTexts.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

namespace
{
// Built from the code point rather than from minusSign(), so the table does not rely on a function
// under test. It must stay above textCases, which uses it during static initialisation in order of
// definition.
const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);

struct TextCase
{
    const char* name;
    // One signature for all the formatters lets a single loop call them; name only labels a
    // failure.
    juce::String (*function) (float);
    float value;
    juce::String expected;
};

// Knob texts and the legend's pitch: signs, units and juce::roundToInt's halves to even.
const TextCase textCases[] = {
    { "pitch", pitchText, 7.0f, "+7 st" },
    { "pitch", pitchText, 0.0f, "0 st" },
    { "pitch", pitchText, -12.0f, minus + "12 st" },
    { "pitch", pitchText, 0.4f, "0 st" },
    { "pitch", pitchText, -0.4f, "0 st" },
    { "pitch", pitchText, 0.5f, "0 st" },
    { "pitch", pitchText, 1.5f, "+2 st" },
    { "pitch", pitchText, -2.5f, minus + "2 st" },
    { "pitch", pitchText, 24.0f, "+24 st" },
    { "pitch", pitchText, -24.0f, minus + "24 st" },
    { "formant", formantText, 2.5f, "+2.5" },
    { "formant", formantText, 0.04f, "0.0" },
    { "formant", formantText, -0.04f, "0.0" },
    { "formant", formantText, 0.0f, "0.0" },
    { "formant", formantText, -0.1f, minus + "0.1" },
    { "formant", formantText, 12.0f, "+12.0" },
    { "formant", formantText, -12.0f, minus + "12.0" },
    { "fine", fineText, -5.0f, "-5 ct" },
    { "fine", fineText, 50.0f, "50 ct" },
    { "glide", glideText, 120.4f, "120 ms" },
    { "glide", glideText, 2.5f, "2 ms" },
    { "width", widthText, 99.6f, "100 %" },
    { "lowcut", lowCutText, 20.0f, "OFF" },
    { "lowcut", lowCutText, 21.0f, "OFF" },
    { "lowcut", lowCutText, 22.0f, "22 Hz" },
    { "lowcut", lowCutText, 21.4f, "21 Hz" },
    { "lowcut", lowCutText, 400.0f, "400 Hz" },
    { "dry", dryText, 99.6f, "100 %" },
    { "dry", dryText, 0.0f, "0 %" },
    { "wet", wetText, 99.6f, "100 %" },
    { "wet", wetText, 70.0f, "70 %" },
    { "output", outputText, 0.04f, "0.0 dB" },
};
} // namespace

TEST (ValueTexts, EachFunctionWritesItsValue)
{
    // The low cut rows show that OFF is decided on the unrounded value: 21.0 gives OFF, but 21.4
    // gives "21 Hz" although it rounds to the same number.
    for (const auto& c : textCases)
        EXPECT_EQ (c.function (c.value), c.expected) << c.name << " " << c.value;
}

TEST (ValueTexts, NegativesUseTheMinusSignOnlyForPitchAndFormant)
{
    EXPECT_EQ (minusSign().length(), 1);
    EXPECT_EQ (minusSign()[0], (juce::juce_wchar) 0x2212);

    for (const float value : { -1.0f, -7.0f, -24.0f })
    {
        EXPECT_FALSE (pitchText (value).containsChar ('-')) << value;
        EXPECT_FALSE (formantText (value).containsChar ('-')) << value;
        EXPECT_TRUE (pitchText (value).startsWith (minusSign())) << value;
        EXPECT_TRUE (formantText (value).startsWith (minusSign())) << value;
    }

    // The host's own text writes a hyphen-minus; the editor's differs only in that character.
    EXPECT_EQ (pitchText (-7.0f).replace (minusSign(), "-"), semitoneValueToText (-7.0f, 20));
}

TEST (ValueTexts, OutputIsTheParameterDecibelText)
{
    for (const float value : { -60.0f, -12.5f, -0.04f, 0.0f, 0.06f, 6.0f, 12.0f })
        EXPECT_EQ (outputText (value), formatDecibels (value)) << value;
}

TEST (ValueTexts, FromUtf8DecodesMultiByteCharacters)
{
    // 13 bytes become 12 characters, as c3 81 is the single character at index 5. The S after \x81
    // is no hex digit, so the escape ends there.
    const auto text = fromUtf8 ("VOZ M\xc3\x81S FINA");
    EXPECT_EQ (text.length(), 12);
    EXPECT_EQ (text[5], (juce::juce_wchar) 0x00c1);
    EXPECT_EQ (fromUtf8 ("\xe2\x88\x92"), minusSign());
    EXPECT_TRUE (fromUtf8 (nullptr).isEmpty());
    EXPECT_TRUE (fromUtf8 ("").isEmpty());
}

/*
 * Formats plain parameter values as the short texts shown in the editor. The knob texts are
 * captureless lambdas stored as plain function pointers, and those with an integer and a unit
 * share withUnit. Pitch and formant build their sign separately with minusSign, whereas withUnit
 * leaves a negative number its ASCII hyphen.
 */
#include "editor/ValueTexts.h"

#include "engine/VarnEngine.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <cstdlib>

namespace
{
juce::String withUnit (float value, const char* unit)
{
    return juce::String (juce::roundToInt (value)) + unit;
}
} // namespace

juce::String pitchText (float semitones)
{
    const int n = juce::roundToInt (semitones);
    // The sign comes from the rounded number, so -0.4 reads "0 st" and not a signed zero.
    const juce::String sign = n > 0 ? juce::String ("+") : (n < 0 ? minusSign() : juce::String());
    return sign + juce::String (std::abs (n)) + " st";
}

juce::String formantText (float semitones)
{
    const juce::String sign =
        semitones > 0.04f ? juce::String ("+") : (semitones < -0.04f ? minusSign() : juce::String());
    return sign + juce::String (std::abs (semitones), 1);
}

const ValueTextFunction fineText = [] (float value) { return withUnit (value, " ct"); };
const ValueTextFunction glideText = [] (float value) { return withUnit (value, " ms"); };
const ValueTextFunction widthText = [] (float value) { return withUnit (value, " %"); };
const ValueTextFunction lowCutText = [] (float value) {
    return value <= VarnEngine::lowCutOffHz ? juce::String ("OFF") : withUnit (value, " Hz");
};
const ValueTextFunction dryText = [] (float value) { return withUnit (value, " %"); };
const ValueTextFunction wetText = [] (float value) { return withUnit (value, " %"); };
const ValueTextFunction outputText = [] (float value) { return formatDecibels (value); };

juce::String minusSign()
{
    return fromUtf8 ("\xe2\x88\x92");
}

juce::String fromUtf8 (const char* utf8)
{
    // A juce::String built straight from a char pointer expects ASCII, so multi-byte text such as
    // U+2212 has to go through CharPointer_UTF8.
    return utf8 == nullptr ? juce::String() : juce::String (juce::CharPointer_UTF8 (utf8));
}

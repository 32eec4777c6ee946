/*
 * Defines the parameters with their ranges, defaults and value texts. The layout function wraps
 * the formatting functions as callbacks, so a parameter's own text carries its unit and sign.
 * Ranges and choices are in plain units; preset files store those same units, which makes a
 * choice's position in its list part of the saved data.
 */
#include "processor/ParameterLayout.h"

#include "engine/VarnEngine.h"
#include "processor/ParameterIds.h"
#include "processor/VoiceCharacter.h"

#include <cmath>

juce::String formatDecibels (float decibels)
{
    auto v = decibels;

    // Values that would print as 0.0 become exact zero, so -0.04 gives "0.0 dB" without a sign.
    if (std::abs (v) < 0.05f)
        v = 0.0f;

    const juce::String magnitude ((double) std::abs (v), 1, false);
    // The sign is put in front of the absolute value by hand. U+2212 is three UTF-8 bytes, and
    // CharPointer_UTF8 has them read as one character.
    const juce::String sign = v < 0.0f ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"))
                                       : (v > 0.0f ? juce::String ("+") : juce::String());
    return sign + magnitude + " dB";
}

// Hosts may ask for a short text; these never shorten it.
juce::String percentValueToText (float value, int)
{
    return juce::String (juce::roundToInt (value)) + " %";
}

juce::String semitoneValueToText (float value, int)
{
    const auto r = juce::roundToInt (value);
    // juce::String supplies the minus itself, so just the plus is added: 7 gives "+7 st", -7 gives
    // "-7 st" and 0 gives "0 st".
    return (r > 0 ? "+" : "") + juce::String (r) + " st";
}

juce::String centValueToText (float value, int)
{
    return juce::String (juce::roundToInt (value)) + " ct";
}

juce::String millisecondValueToText (float value, int)
{
    return juce::String (juce::roundToInt (value)) + " ms";
}

juce::String decibelValueToText (float value, int)
{
    return formatDecibels (value);
}

juce::String lowCutValueToText (float value, int)
{
    // At or below the engine's lowCutOffHz the text names a state instead of a frequency.
    if (value <= VarnEngine::lowCutOffHz)
        return "OFF";

    return juce::String (juce::roundToInt (value)) + " Hz";
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Float = juce::AudioParameterFloat;
    using Choice = juce::AudioParameterChoice;
    using Attributes = juce::AudioParameterFloatAttributes;
    using Range = juce::NormalisableRange<float>;

    const auto id = [] (const char* name) { return juce::ParameterID { name, 1 }; };
    const auto withText = [] (juce::String (*fn) (float, int)) {
        return Attributes().withStringFromValueFunction (fn);
    };
    const auto percent = withText (percentValueToText);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // A saved choice is its index in this list, so inserting or moving a string would change what
    // existing presets select.
    layout.add (std::make_unique<Choice> (id (ParameterIds::mode), "Mode",
                                          juce::StringArray { "SHIFT", "HARMONY", "OCTAVER" }, VoiceMode::shift));
    layout.add (std::make_unique<Float> (id (ParameterIds::pitch), "Pitch", Range (-24.0f, 24.0f, 1.0f, 1.0f), 0.0f,
                                         withText (semitoneValueToText)));
    layout.add (std::make_unique<Float> (id (ParameterIds::fine), "Fine", Range (-100.0f, 100.0f, 1.0f, 1.0f), 0.0f,
                                         withText (centValueToText)));
    layout.add (
        std::make_unique<Float> (id (ParameterIds::formant), "Formant", Range (-12.0f, 12.0f, 0.1f, 1.0f), 0.0f));

    Range glide (0.0f, 500.0f, 1.0f);
    // Puts 60 ms at the middle of the control's travel, where a linear range would have 250,
    // leaving more room for short glides.
    glide.setSkewForCentre (60.0f);
    layout.add (
        std::make_unique<Float> (id (ParameterIds::glide), "Glide", glide, 40.0f, withText (millisecondValueToText)));

    layout.add (
        std::make_unique<Float> (id (ParameterIds::width), "Width", Range (0.0f, 100.0f, 0.1f, 1.0f), 0.0f, percent));
    layout.add (
        std::make_unique<Float> (id (ParameterIds::dry), "Dry", Range (0.0f, 100.0f, 0.1f, 1.0f), 0.0f, percent));
    layout.add (
        std::make_unique<Float> (id (ParameterIds::wet), "Wet", Range (0.0f, 100.0f, 0.1f, 1.0f), 100.0f, percent));
    layout.add (std::make_unique<Float> (id (ParameterIds::output), "Output", Range (-24.0f, 12.0f, 0.1f, 1.0f), 0.0f,
                                         withText (decibelValueToText)));

    Range lowCut (20.0f, 600.0f, 1.0f);
    // The middle of the travel is 120 Hz; without the skew it would be 310, (20 + 600) / 2.
    lowCut.setSkewForCentre (120.0f);
    layout.add (
        std::make_unique<Float> (id (ParameterIds::lowcut), "Low Cut", lowCut, 100.0f, withText (lowCutValueToText)));

    layout.add (std::make_unique<Choice> (id (ParameterIds::engine), "Engine",
                                          juce::StringArray { "NATURAL", "SMOOTH" }, EngineType::smooth));
    layout.add (std::make_unique<juce::AudioParameterBool> (id (ParameterIds::link), "Link Formant", false));
    // The factory rows store CharacterIndex values, which index this list, so both must keep the
    // same order.
    layout.add (std::make_unique<Choice> (
        id (ParameterIds::character), "Character",
        juce::StringArray { "None", "Kid", "Giant", "Demon", "Chipmunk", "Robot", "Female", "Male", "Alien" },
        CharacterIndex::none));
    return layout;
}

#pragma once

#include <juce_core/juce_core.h>

/** The editor's own texts for parameter values: the knobs' value lines and the display's legend.
    Each reads nothing but its argument (a plain value); message thread. Integer texts round with
    juce::roundToInt, halves to the even neighbour. */

/** A knob's value-text function. */
using ValueTextFunction = juce::String (*) (float);

/** "+7 st", "0 st", "−12 st" (U+2212 for a negative pitch). */
juce::String pitchText (float semitones);

/** "+2.5", "0.0", "−0.1": one decimal, a sign only beyond 0.04 either side. */
juce::String formantText (float semitones);

extern const ValueTextFunction fineText;   // "-5 ct"
extern const ValueTextFunction glideText;  // "120 ms"
extern const ValueTextFunction widthText;  // "100 %"
extern const ValueTextFunction lowCutText; // "OFF" at the engine's off threshold or below, else "80 Hz"
extern const ValueTextFunction dryText;    // "0 %"
extern const ValueTextFunction wetText;    // "100 %"
extern const ValueTextFunction outputText; // the parameter's own decibel text

/** U+2212 MINUS SIGN. */
juce::String minusSign();

/** The string decoded from UTF-8 bytes; null gives an empty string. */
juce::String fromUtf8 (const char* utf8);

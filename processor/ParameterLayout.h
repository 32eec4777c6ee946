#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The thirteen parameters, in the order hosts see them. IDs never change. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** "+1.5 dB", "0.0 dB", "−0.1 dB" (U+2212): one decimal, no sign inside ±0.05. */
juce::String formatDecibels (float decibels);

juce::String percentValueToText (float value, int maximumStringLength);
juce::String semitoneValueToText (float value, int maximumStringLength);
juce::String centValueToText (float value, int maximumStringLength);
juce::String millisecondValueToText (float value, int maximumStringLength);
juce::String decibelValueToText (float value, int maximumStringLength);
juce::String lowCutValueToText (float value, int maximumStringLength);

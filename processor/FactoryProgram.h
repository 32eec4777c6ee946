#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

/** A factory preset: a name and (parameter ID, plain value) pairs applied in order. */
struct FactoryProgram
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

/** One row of the factory table. Pitch and formant in semitones, fine in cents, glide in ms,
    width/dry/wet in percent; mode, link and character as their plain indices. */
struct FactoryPresetRow
{
    const char* name;
    int32_t mode;
    float pitch, fine, formant, glide, width, dry, wet;
    int32_t link;
    int32_t character;
};

/** The seventeen factory programs, in host program order. Each holds the same ten pairs, in the
    order mode, pitch, fine, formant, glide, width, dry, wet, link, character. */
std::vector<FactoryProgram> createFactoryPresets();

#pragma once

#include <array>
#include <cstdint>

/** A voice character button's settings: pitch and formant in semitones, width in percent,
    link 0 or 1. Robot has no values of its own; the engine's robot flag follows "character". */
struct VoiceCharacter
{
    float pitch;
    float formant;
    float width;
    int32_t link;
};

/** Indexed by the "character" choice: None, Kid, Giant, Demon, Chipmunk, Robot, Female, Male, Alien. */
extern const std::array<VoiceCharacter, 9> voiceCharacters;

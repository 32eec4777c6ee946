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

/** Choice indices of the "character" parameter; also the rows of voiceCharacters. */
namespace CharacterIndex
{
inline constexpr int none = 0;
inline constexpr int kid = 1;
inline constexpr int giant = 2;
inline constexpr int demon = 3;
inline constexpr int chipmunk = 4;
inline constexpr int robot = 5;
inline constexpr int female = 6;
inline constexpr int male = 7;
inline constexpr int alien = 8;
inline constexpr int count = 9;
} // namespace CharacterIndex

/** Indexed by the "character" choice: None, Kid, Giant, Demon, Chipmunk, Robot, Female, Male, Alien. */
extern const std::array<VoiceCharacter, CharacterIndex::count> voiceCharacters;

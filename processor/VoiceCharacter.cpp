#include "processor/VoiceCharacter.h"

// clang-format off
const std::array<VoiceCharacter, CharacterIndex::count> voiceCharacters { {
    //  pitch  formant width link
    {    0,     0,     0,    0 }, // None
    {    5,     4,     0,    0 }, // Kid
    {   -7,    -4,     0,    0 }, // Giant
    {  -12,    -5,     0,    0 }, // Demon
    {   12,     0,     0,    1 }, // Chipmunk
    {    0,     0,     0,    0 }, // Robot
    {    4,     3,     0,    0 }, // Female
    {   -4,    -3,     0,    0 }, // Male
    {    7,    -6,     0,    0 }, // Alien
} };
// clang-format on

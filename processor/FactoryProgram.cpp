#include "processor/FactoryProgram.h"

namespace
{
// clang-format off
constexpr FactoryPresetRow factoryRows[] = {
    //  name                   mode pitch fine formant glide width  dry   wet  link char
    { "Default",               0,    0,   0,    0,     40,    0,    0,  100,  0,   0 },
    { "Kid Voice",             0,    5,   0,    4,     40,    0,    0,  100,  0,   1 },
    { "Giant",                 0,   -7,   0,   -4,     40,    0,    0,  100,  0,   2 },
    { "Demon",                 0,  -12,   0,   -5,     60,    0,    0,  100,  0,   3 },
    { "Chipmunk",              0,   12,   0,    0,     30,    0,    0,  100,  1,   4 },
    { "Robot",                 0,    0,   0,    0,      0,    0,    0,  100,  0,   5 },
    { "Female Voice",          0,    4,   0,    3,     40,    0,    0,  100,  0,   6 },
    { "Male Voice",            0,   -4,   0,   -3,     40,    0,    0,  100,  0,   7 },
    { "Alien",                 0,    7,   0,   -6,     40,    0,    0,  100,  0,   8 },
    { "Anime",                 0,    7,   0,    5,     30,    0,    0,  100,  0,   0 },
    { "Deep Trap Voice",       0,   -3,   0,   -2,     40,   20,    0,  100,  0,   0 },
    { "Pitch Up Hook",         0,   12,   0,    0,     20,   20,    0,  100,  0,   0 },
    { "Harmony 3rd Up",        1,    4,   0,    0,     40,   40,  100,   70,  0,   0 },
    { "Harmony 5th",           1,    7,   0,    0,     40,   40,  100,   70,  0,   0 },
    { "Harmony Octave Down",   1,  -12,   0,    0,     40,   30,  100,   80,  0,   0 },
    { "Octaver Wide",          2,    0,   0,    0,     40,   70,  100,   70,  0,   0 },
    { "Subtle Doubler",        1,    0,   8,    0,     40,   80,  100,   50,  0,   0 },
};
// clang-format on
} // namespace

std::vector<FactoryProgram> createFactoryPresets()
{
    std::vector<FactoryProgram> programs;
    programs.reserve (std::size (factoryRows));

    for (const auto& row : factoryRows)
    {
        programs.push_back ({ row.name,
                              { { "mode", (float) row.mode },
                                { "pitch", row.pitch },
                                { "fine", row.fine },
                                { "formant", row.formant },
                                { "glide", row.glide },
                                { "width", row.width },
                                { "dry", row.dry },
                                { "wet", row.wet },
                                { "link", (float) row.link },
                                { "character", (float) row.character } } });
    }

    return programs;
}

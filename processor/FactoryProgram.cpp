/*
 * Turns a compile-time table into the preset list that PresetManager owns. A row's position
 * becomes its program index, and its name is what PresetManager searches to find the current
 * preset, so moving or renaming a row changes what hosts and lookups find. Values are in plain
 * units, not normalised ones, and pass through setPlainValue when a preset is loaded.
 */
#include "processor/FactoryProgram.h"

#include "engine/VarnEngine.h"
#include "processor/ParameterIds.h"
#include "processor/VoiceCharacter.h"

namespace
{
namespace m = VoiceMode;
namespace c = CharacterIndex;

// clang-format off
constexpr FactoryPresetRow factoryRows[] = {
    //  name                   mode        pitch fine formant glide width dry  wet link character
    { "Default",             m::shift,      0,   0,    0,    40,    0,    0, 100, 0, c::none },
    { "Kid Voice",           m::shift,      5,   0,    4,    40,    0,    0, 100, 0, c::kid },
    { "Giant",               m::shift,     -7,   0,   -4,    40,    0,    0, 100, 0, c::giant },
    { "Demon",               m::shift,    -12,   0,   -5,    60,    0,    0, 100, 0, c::demon },
    { "Chipmunk",            m::shift,     12,   0,    0,    30,    0,    0, 100, 1, c::chipmunk },
    { "Robot",               m::shift,      0,   0,    0,     0,    0,    0, 100, 0, c::robot },
    { "Female Voice",        m::shift,      4,   0,    3,    40,    0,    0, 100, 0, c::female },
    { "Male Voice",          m::shift,     -4,   0,   -3,    40,    0,    0, 100, 0, c::male },
    { "Alien",               m::shift,      7,   0,   -6,    40,    0,    0, 100, 0, c::alien },
    { "Anime",               m::shift,      7,   0,    5,    30,    0,    0, 100, 0, c::none },
    { "Deep Trap Voice",     m::shift,     -3,   0,   -2,    40,   20,    0, 100, 0, c::none },
    { "Pitch Up Hook",       m::shift,     12,   0,    0,    20,   20,    0, 100, 0, c::none },
    { "Harmony 3rd Up",      m::harmony,    4,   0,    0,    40,   40,  100,  70, 0, c::none },
    { "Harmony 5th",         m::harmony,    7,   0,    0,    40,   40,  100,  70, 0, c::none },
    { "Harmony Octave Down", m::harmony,  -12,   0,    0,    40,   30,  100,  80, 0, c::none },
    { "Octaver Wide",        m::octaver,    0,   0,    0,    40,   70,  100,  70, 0, c::none },
    { "Subtle Doubler",      m::harmony,    0,   8,    0,    40,   80,  100,  50, 0, c::none },
};
// clang-format on
} // namespace

// The rows hold no output, lowcut or engine value. PresetManager::loadFactoryPreset resets
// parameters to their defaults before it applies these pairs, so a parameter missing here starts
// from its default, unless it is excluded, and not from the previous preset.
std::vector<FactoryProgram> createFactoryPresets()
{
    std::vector<FactoryProgram> programs;
    programs.reserve (std::size (factoryRows));

    namespace id = ParameterIds;

    for (const auto& row : factoryRows)
    {
        // The pairs are applied from first to last, one host gesture for each. Pair values are
        // float, hence the casts of the index columns: "Harmony 3rd Up" gives pitch 4, dry 100 and
        // wet 70, with link as 0.0.
        programs.push_back ({ row.name,
                              { { id::mode, (float) row.mode },
                                { id::pitch, row.pitch },
                                { id::fine, row.fine },
                                { id::formant, row.formant },
                                { id::glide, row.glide },
                                { id::width, row.width },
                                { id::dry, row.dry },
                                { id::wet, row.wet },
                                { id::link, (float) row.link },
                                { id::character, (float) row.character } } });
    }

    return programs;
}

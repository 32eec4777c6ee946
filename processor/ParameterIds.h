#pragma once

/** The thirteen parameter IDs. They are stored in every saved project and preset file: never
    change one. */
namespace ParameterIds
{
inline constexpr const char* mode = "mode";
inline constexpr const char* pitch = "pitch";
inline constexpr const char* fine = "fine";
inline constexpr const char* formant = "formant";
inline constexpr const char* glide = "glide";
inline constexpr const char* width = "width";
inline constexpr const char* dry = "dry";
inline constexpr const char* wet = "wet";
inline constexpr const char* output = "output";
inline constexpr const char* lowcut = "lowcut";
inline constexpr const char* engine = "engine";
inline constexpr const char* link = "link";
inline constexpr const char* character = "character";
} // namespace ParameterIds

#pragma once

/** The maker's web site, opened from the header menu. */
namespace WebSite
{
inline constexpr const char* address = "https://dunmere.example";
inline constexpr const char* domain = "dunmere.example";
} // namespace WebSite

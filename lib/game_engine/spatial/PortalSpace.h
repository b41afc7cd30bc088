// Portal-space codes: what every region, portal end, mesh item and mesh section of a portal system carries,
// and their names in traces and reports.
#pragma once

#include <cstdint>
#include <string>

namespace PortalSpace {

constexpr int32_t kOutside = 14;
constexpr int32_t kSky = 18;
constexpr int32_t kSubregion0 = 26;
constexpr int32_t kLod = 36;
constexpr int32_t kUndefined = 37;
constexpr int32_t kAntiportal = 38;
constexpr int32_t kNumberedBase = 100;
constexpr int32_t kTerrainOnly = 999;
constexpr int32_t kLod1 = 1001;
constexpr int32_t kLast = 1010;

// "PS_SPACEA" .. "PS_SPACEZ" (14 "PS_OUTSIDE", 18 "PS_SKY"), "PS_SUBREGION0" .. "PS_SUBREGION9", "PS_LOD",
// "PS_UNDEFINED", "PS_ANTIPORTAL", "PS_SPACE%03d (%03d)" for 100 .. 998, "PS_TERRAIN_ONLY", "PS_LOD1" ..
// "PS_LOD9", "PS_LASTSPACE"; "invalid portal space!" for any other code.
std::string Name(int32_t code);
// 'a' .. 'z' and 'A' .. 'Z' give 0 .. 25; any other character kUndefined.
int32_t FromLetter(char letter);

} // namespace PortalSpace

inline std::string PortalSpaceName(int32_t code)
{
    return PortalSpace::Name(code);
}
inline int32_t PortalSpaceFromLetter(char letter)
{
    return PortalSpace::FromLetter(letter);
}

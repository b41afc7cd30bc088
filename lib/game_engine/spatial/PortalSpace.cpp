// Portal-space names.
#include "game_engine/spatial/PortalSpace.h"

#include <cstdio>

namespace PortalSpace {

// Turns space codes into names for traces, and letters into codes. The tests run in order, and the
// fixed codes within 0 .. 25 must come first: 14 gives "PS_OUTSIDE", not "PS_SPACEO".
std::string Name(int32_t code)
{
    char text[40];
    if (code == kOutside)
        return "PS_OUTSIDE";
    if (code == kSky)
        return "PS_SKY";
    if (code >= 0 && code <= 25)
        return std::string("PS_SPACE") + char('A' + code);
    if (code >= kSubregion0 && code <= kSubregion0 + 9)
        return std::string("PS_SUBREGION") + char('0' + code - kSubregion0);
    if (code == kLod)
        return "PS_LOD";
    if (code == kUndefined)
        return "PS_UNDEFINED";
    if (code == kAntiportal)
        return "PS_ANTIPORTAL";
    // Stops at 998 because 999 has its own name; 107 gives "PS_SPACE007 (107)".
    if (code >= kNumberedBase && code <= 998) {
        std::snprintf(text, sizeof text, "PS_SPACE%03d (%03d)", code - kNumberedBase, code);
        return text;
    }
    if (code == kTerrainOnly)
        return "PS_TERRAIN_ONLY";
    if (code >= kLod1 && code <= kLod1 + 8)
        return std::string("PS_LOD") + char('1' + code - kLod1);
    if (code == kLast)
        return "PS_LASTSPACE";
    return "invalid portal space!";
}

int32_t FromLetter(char letter)
{
    // Case does not matter: 'c' and 'C' both give 2. 'o' gives 14, which is kOutside, and 's'
    // gives 18, kSky.
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a';
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    return kUndefined;
}

} // namespace PortalSpace

// The outfit logos among the engine's materials: "oi_decal" names with a decal number and an optional
// suffix that keeps the logo to one empire.
#pragma once

#include <cstdint>
#include <string_view>

struct OutfitDecalName {
    uint32_t decal = 0;
    // A suffix followed the number.
    bool hasSuffix = false;
    // The empire the suffix names ("tr" 0, "nc" 1, "vs" 2, any case); -1 for any other suffix.
    int32_t empire = -1;
};

// "oi_decal" (ASCII case ignored), one or more decimal digits, then optionally "_" and at most two
// non-blank characters taken as the suffix; what follows is ignored. False for any other name and for a
// number beyond 32 bits.
bool ParseOutfitDecalName(std::string_view name, OutfitDecalName& out);

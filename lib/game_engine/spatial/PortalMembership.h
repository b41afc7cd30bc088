// Which portal spaces a tracked object is in, as the renderer's sphere test reads it.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

// Space codes: kNoSpace in both slots means the object is not restricted to what the portals show.
struct PortalMembership {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Portalmembership;
    static constexpr int32_t kNoSpace = 37;
    static constexpr int32_t kOutside = 14;

    int32_t spaceCodes[2] = {kNoSpace, kNoSpace};

    bool IsRestricted() const { return spaceCodes[0] != kNoSpace || spaceCodes[1] != kNoSpace; }
};

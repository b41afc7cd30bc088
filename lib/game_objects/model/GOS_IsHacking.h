// The state of the avatar that is hacking a target.
#pragma once

#include "game_objects/model/GameObjectState.h"

#include <cstdint>

// Id 8, carried by the hacker; made empty and then filled by whoever starts the hack. A duration of -1
// (milliseconds) means no progress reports.
class GOS_IsHacking : public GameObjectState {
public:
    static constexpr const char* kName = "GameObjectState::GOS_IsHacking";

    GOS_IsHacking() : GameObjectState(kStateHacking, kName, nullptr) {}

    uint16_t targetGuid = 0;
    uint16_t hackerGuid = 0;
    int32_t duration = -1;
};

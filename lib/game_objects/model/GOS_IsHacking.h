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

    // Ends when the hack can no longer be made from where the hacker stands, or when an avatar no longer
    // holds a remote electronics kit with its trigger held; otherwise reports the share of the duration.
    bool Update(float seconds) override;

    uint16_t targetGuid = 0;
    uint16_t hackerGuid = 0;
    int32_t duration = -1;
};

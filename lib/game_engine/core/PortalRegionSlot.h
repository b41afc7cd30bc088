// One remembered portal region of a moving object: the region code and where the object was when the code
// was last confirmed.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

// A region code is (leaf id << 10) | portal-space code; kEmpty marks a slot that remembers nothing.
struct PortalRegionSlot {
    static constexpr int32_t kEmpty = 37;
    // How far, squared and in x and y only, the object may move from where the slot was refreshed before the
    // slot forgets its region.
    static constexpr float kExpiryDistanceSquared = 1.0f;

    int32_t code = kEmpty;
    Vector3d position;

    void Set(int32_t newCode, const Vector3d& at)
    {
        code = newCode;
        position = at;
    }
    // True when the slot is empty, or becomes empty because the object has moved at least one unit away in x
    // and y; false while it still remembers its region.
    bool ExpireIfMoved(const Vector3d& at);
};

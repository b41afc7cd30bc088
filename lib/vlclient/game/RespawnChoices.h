// The respawn choices the game controller keeps for the overhead map: for each of the six respawn types a
// zone and a place, and which types the player may choose.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <array>
#include <cstdint>

struct RespawnChoices {
    static constexpr int32_t kCount = 6;
    // The place of a choice that has none.
    static constexpr Vector3d UnsetPosition() { return {-234234.0f, -23424.0f, 0.0f}; }

    // Sets or clears the type's bit of the availability mask; types beyond 0..5 change nothing.
    void SetAvailable(int32_t type, bool available)
    {
        if (type < 0 || type >= kCount)
            return;
        const uint32_t bit = 1u << type;
        availableMask = available ? (availableMask | bit) : (availableMask & ~bit);
    }
    bool IsAvailable(int32_t type) const
    {
        return type >= 0 && type < kCount && (availableMask >> type & 1u) != 0;
    }

    std::array<int32_t, kCount> zoneIds{};
    std::array<Vector3d, kCount> positions{UnsetPosition(), UnsetPosition(), UnsetPosition(),
                                           UnsetPosition(), UnsetPosition(), UnsetPosition()};
    uint32_t availableMask = 0;
};

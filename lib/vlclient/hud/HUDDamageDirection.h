// The damage direction display drawn on the HUD page, as the HUD updates it each frame.
#pragma once

#include <cstdint>

class HUDDamageDirection {
public:
    virtual ~HUDDamageDirection() = default;
    virtual void Update() {}
    // A hit from the source (its guid) in the direction (16384 steps a turn); refreshOnly only refreshes.
    virtual void AddHit(uint16_t /*source*/, int32_t /*direction*/, float /*amount*/, bool /*refreshOnly*/) {}
};

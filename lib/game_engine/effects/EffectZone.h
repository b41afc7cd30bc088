// A sphere that hides the effects inside it from viewers outside it, and the reverse.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

struct EffectZone {
    uint8_t enabled = 0;
    int32_t key = 0;
    Vector3d centre;
    float radius = 0.0f;
    float radiusSquared = 0.0f;

    // Strictly inside: the squared distance below the squared radius.
    bool Holds(const Vector3d& point) const { return point.DistanceSquared(centre) < radiusSquared; }
};

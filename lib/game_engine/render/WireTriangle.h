// One queued debug wire triangle: its corners, colour and remaining lifetime.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

struct WireTriangle {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Wiretri;

    Vector3d p0;
    Vector3d p1;
    Vector3d p2;
    uint32_t colour = 0xFF000000; // ARGB, alpha always 0xFF
    float lifetime = 0.0f;        // seconds left
};

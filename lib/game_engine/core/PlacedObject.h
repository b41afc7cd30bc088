// What the world editor reads of one placed object of the objects quadtree.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

struct PlacedObject {
    const char* name = "null"; // the mesh system it places
    int32_t id = 0;
    Vector3d position;
    Vector3d scale{1.0f, 1.0f, 1.0f};
    int32_t angles[3] = {0, 0, 0}; // 16384 units to the turn
    bool selected = false;
};

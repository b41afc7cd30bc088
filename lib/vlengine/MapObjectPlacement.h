// One map object placed by the world, or queued by the world's commands until the load places it.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

struct MapObjectPlacement {
    // Id classes of queued objects.
    static constexpr int32_t kExactObjectIds = 10000;
    static constexpr int32_t kRelativeObjectIds = 5000;

    // The rotation matrix of the angles with the position as translation.
    static Matrix TransformOf(const Vector3d& position, const int32_t rotation[3]);

    InternedName name; // the mesh system
    int32_t id = 0;    // queued: the id class; placed: the id in the objects quadtree
    Vector3d position;
    Vector3d scale{1.0f, 1.0f, 1.0f};
    int32_t rotation[3] = {0, 0, 0}; // 16384 per turn
    Matrix transform{};
};

// What the world's map answers about the ground: the surface type at a world point.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

// Registered by the map loading with the decal factory, which asks it about hits on terrain.
class SurfaceTypeProvider {
public:
    virtual ~SurfaceTypeProvider() = default;
    // A surface type number of the renderer's material type table.
    virtual int32_t GetSurfaceType(const Vector3d& point) = 0;
};

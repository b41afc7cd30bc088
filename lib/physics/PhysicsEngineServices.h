// The engine operations the physics simulation calls: debug shapes.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

// Colours are 0xRRGGBB; the last value of each shape is the engine's lifetime argument.
class PhysicsEngineServices {
public:
    virtual ~PhysicsEngineServices() = default;

    virtual void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float value) = 0;
    virtual void DebugCross(const Vector3d& point, uint32_t colour, float value) = 0;
    // A wire box between two corners, moved by a transform.
    virtual void DebugBox(const Vector3d& minimum, const Vector3d& maximum, const Matrix& transform,
                          uint32_t colour, float value) = 0;
};

// The physics simulation's engine services over the running engine.
#pragma once

#include "physics/PhysicsEngineServices.h"

// Forwards to Engine3d::Get(); does nothing while there is no engine.
class EnginePhysicsServices final : public PhysicsEngineServices {
public:
    void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float value) override;
    void DebugCross(const Vector3d& point, uint32_t colour, float value) override;
    void DebugBox(const Vector3d& minimum, const Vector3d& maximum, const Matrix& transform, uint32_t colour,
                  float value) override;
};

// The physics simulation's engine services over the running engine.
#pragma once

#include "physics/PhysicsEngineServices.h"

// Forwards to Engine3d::Get(); does nothing while there is no engine. The engine keeps no mesh sequences yet,
// so every bone reads as absent and bone writes go nowhere.
class EnginePhysicsServices final : public PhysicsEngineServices {
public:
    void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float value) override;
    void DebugCross(const Vector3d& point, uint32_t colour, float value) override;
    void DebugBox(const Vector3d& minimum, const Vector3d& maximum, const Matrix& transform, uint32_t colour,
                  float value) override;
    int32_t GetBoneIndex(EngineHandle* mesh, InternedName bone) override;
    bool GetBonePosition(EngineHandle* mesh, int32_t bone, Vector3d& position) override;
    bool GetBoneQuaternion(EngineHandle* mesh, int32_t bone, Quaternion& rotation) override;
    void SetBoneOffset(EngineHandle* mesh, int32_t bone, const Vector3d& offset) override;
    void SetQuat(EngineHandle* mesh, int32_t bone, const Quaternion& rotation) override;
    void SetBoneRotation(EngineHandle* mesh, int32_t bone, const EulerAngles16& angles) override;
};

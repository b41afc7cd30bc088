// The engine operations the physics simulation calls: debug shapes and the bones of meshes.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

struct EngineHandle;

// Colours are 0xRRGGBB; the last value of each shape is the engine's lifetime argument.
class PhysicsEngineServices {
public:
    virtual ~PhysicsEngineServices() = default;

    virtual void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float value) = 0;
    virtual void DebugCross(const Vector3d& point, uint32_t colour, float value) = 0;
    // A wire box between two corners, moved by a transform.
    virtual void DebugBox(const Vector3d& minimum, const Vector3d& maximum, const Matrix& transform,
                          uint32_t colour, float value) = 0;

    // Bones of a mesh sequence. An index of 0 stands for no bone: the mesh has none of that name, or there is
    // no mesh.
    virtual int32_t GetBoneIndex(EngineHandle* mesh, InternedName bone) = 0;
    // The bone's world position and orientation; false (outputs untouched) for a bone the mesh does not have.
    virtual bool GetBonePosition(EngineHandle* mesh, int32_t bone, Vector3d& position) = 0;
    virtual bool GetBoneQuaternion(EngineHandle* mesh, int32_t bone, Quaternion& rotation) = 0;
    // The translation offset of a bone, and an orientation that overrides its animation.
    virtual void SetBoneOffset(EngineHandle* mesh, int32_t bone, const Vector3d& offset) = 0;
    virtual void SetQuat(EngineHandle* mesh, int32_t bone, const Quaternion& rotation) = 0;
    // A bone's rotation as three angles of 16384 units a turn, overriding its animation.
    virtual void SetBoneRotation(EngineHandle* mesh, int32_t bone, const EulerAngles16& angles) = 0;
};

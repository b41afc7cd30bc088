// Debug shapes through the engine's wire drawing.
#include "physics/EnginePhysicsServices.h"

#include "game_engine/core/Engine3d.h"

void EnginePhysicsServices::DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float value)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->DebugSphere(centre, radius, colour, value);
}

void EnginePhysicsServices::DebugCross(const Vector3d& point, uint32_t colour, float value)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->DebugCross(point, colour, value);
}

void EnginePhysicsServices::DebugBox(const Vector3d& minimum, const Vector3d& maximum,
                                     const Matrix& transform, uint32_t colour, float value)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->DebugWireBox(minimum, maximum, transform, colour, value);
}

// Mesh sequences and their skeletons are not part of the engine yet: no mesh has a bone.

int32_t EnginePhysicsServices::GetBoneIndex(EngineHandle*, InternedName)
{
    return 0;
}

bool EnginePhysicsServices::GetBonePosition(EngineHandle*, int32_t, Vector3d&)
{
    return false;
}

bool EnginePhysicsServices::GetBoneQuaternion(EngineHandle*, int32_t, Quaternion&)
{
    return false;
}

void EnginePhysicsServices::SetBoneOffset(EngineHandle*, int32_t, const Vector3d&)
{
}

void EnginePhysicsServices::SetQuat(EngineHandle*, int32_t, const Quaternion&)
{
}

void EnginePhysicsServices::SetBoneRotation(EngineHandle*, int32_t, const EulerAngles16&)
{
}

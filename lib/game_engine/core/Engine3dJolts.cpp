// The engine's camera-jolt members: forwards to the renderer's jolt source.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/Vector3d.h"
#include "game_engine/render/RenderCore.h"

bool Engine3d::SetJoltCameraSource(InternedName animationName)
{
    RenderCore* core = RenderCore::Get();
    return core && core->SetJoltCameraSource(animationName);
}

const InternedName* Engine3d::GetJoltKeys(int32_t& count)
{
    const RenderCore* core = RenderCore::Get();
    // Without a renderer the count is not written, so test the pointer before reading it.
    return core ? core->GetJoltNames(count) : nullptr;
}

bool Engine3d::TriggerJolt(InternedName key, const Vector3d& position, float range, float strength,
                           float rate)
{
    RenderCore* core = RenderCore::Get();
    return core && core->StartJolt(key, position, range, strength, rate);
}

bool Engine3d::EvaluateJolt(float step, const Vector3d& point, Vector3d& offset, EngineAngles& angles)
{
    RenderCore* core = RenderCore::Get();
    if (!core)
        return false;
    // The renderer writes into locals first. The caller's offset and angles are changed only once
    // UpdateJolt has reported a result, so on false they keep their old values.
    Vector3d moved;
    int32_t turned[3];
    if (!core->UpdateJolt(step, point, moved, turned))
        return false;
    offset = moved;
    // The three integers are taken in x, y, z order.
    angles = {turned[0], turned[1], turned[2]};
    return true;
}

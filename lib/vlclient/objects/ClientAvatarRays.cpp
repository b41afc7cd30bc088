// The avatar's queued rays: the heavy armour's anchor spikes, whose hits get the anchor decal, and the check
// that a soldier leaving a seat does not end up behind a wall.
#include "game_engine/spatial/RaytraceTask.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectManager.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

namespace {

// What each of the avatar's rays is for, handed back as the ray's user word.
constexpr int32_t kAnchorSpikeRay = 1;
constexpr int32_t kSeatExitRay = 2;
// The rays wait in the engine's normal queue.
constexpr int32_t kNormalRayPriority = 1;
constexpr int32_t kSpikeRayFlags = kRaytraceTerrain | kRaytraceObjects;
constexpr int32_t kExitRayFlags = kRaytraceTerrain | kRaytraceObjects | kRaytraceSpherePacks;
// Each spike's ray runs from its leg's calf to just below the spike's tip.
constexpr float kSpikeReach = 0.2f;
constexpr const char* kAnchorDecal = "decal_trheavy_anchor";
// The exit check aims this far above the exit point.
constexpr float kExitCheckHeight = 0.8f;

struct SpikeRay {
    const char* calf;
    const char* spike;
};
constexpr SpikeRay kSpikeRays[] = {
    {"bip01_r_calf", "bip01_r_spike0"},
    {"bip01_r_calf", "bip01_r_spike1"},
    {"bip01_l_calf", "bip01_l_spike0"},
    {"bip01_l_calf", "bip01_l_spike1"},
};

} // namespace

void ClientAvatar::PlaceAnchorDecals()
{
    EngineHandle* body = GetMeshSequence(0);
    if (body == nullptr || !IsDrawnNow())
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (const SpikeRay& ray : kSpikeRays) {
        const int32_t calf = engine.GetBoneIndex(body, InternedName(ray.calf));
        const int32_t spike = engine.GetBoneIndex(body, InternedName(ray.spike));
        Vector3d from, to;
        if (calf <= 0 || spike <= 0 || !engine.GetBonePos(body, calf, from) ||
            !engine.GetBonePos(body, spike, to))
            continue;
        to.z -= kSpikeReach;
        engine.QueueRaytraceWithListener(from, to, this, kAnchorSpikeRay, GetGuid(), kNormalRayPriority,
                                         kSpikeRayFlags);
    }
}

void ClientAvatar::CheckSeatExit(const Vector3d& exit)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || m_vehicleGuid < 0 || avatar->mManager == nullptr)
        return;
    GameObject* vehicle = avatar->mManager->GetObject(static_cast<uint16_t>(m_vehicleGuid));
    // A carried vehicle is left at its carrier's bay, which the carrier's own exit places.
    if (vehicle == nullptr || vehicle->mParent != nullptr)
        return;
    m_seatExitCheckFallback = vehicle->mPosition;
    const Vector3d from = vehicle->mPosition + Vector3d{0.0f, 0.0f, vehicle->GetRadius()};
    const Vector3d to = exit + Vector3d{0.0f, 0.0f, kExitCheckHeight};
    ClientObjectHost::Get().GetEngine().QueueRaytraceWithListener(
        from, to, this, kSeatExitRay, vehicle->GetGuid(), kNormalRayPriority, kExitRayFlags);
}

void ClientAvatar::OnRaytraceDone(bool hit, RaytraceTask& task)
{
    if (!hit)
        return;
    switch (task.userWord) {
    case kAnchorSpikeRay:
        ClientObjectHost::Get().GetEngine().PlaceDecalByName(kAnchorDecal, &task);
        break;
    case kSeatExitRay:
        // Something stands between the vehicle and the exit point: the soldier gets out at the vehicle.
        if (task.hitGuid != GetGuid()) {
            SetPendingPosition(m_seatExitCheckFallback);
            if (GameObject* generic = GetGameObject())
                generic->SetPosition(m_seatExitCheckFallback);
        }
        break;
    default:
        break;
    }
}

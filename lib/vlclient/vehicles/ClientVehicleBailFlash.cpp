// The landing flash of a vehicle let go in the air: it falls until it is near the ground, then it is set down
// there with a flash and its fall stops.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_engine/core/EngineAngle.h"
#include "game_objects/model/GameObject.h"
#include "physics/Physics.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>
#include <cmath>

namespace {

// How near the ground the falling vehicle is set down.
constexpr float kBailFlashHeight = 4.0f;
// How near the water's surface it counts as meeting it (a floating hull rests just above it).
constexpr float kBailWaterReach = 0.5f;
constexpr float kBailFlashGravity = 9.81f;
constexpr int32_t kBailFlashEffectMode = 1; // free, at a point

} // namespace

float ClientVehicle::BailLandingHeight(const Vector3d& point)
{
    // The terrain, and with physics the highest surface its ground query meets (a roof, a bridge).
    float ground = GetGroundHeight(point, true);
    if (GetPhysics() != nullptr)
        ground = std::max(ground, GetGroundHeight(point, false));
    return ground;
}

void ClientVehicle::PlayBailImpactFlash()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    const Vector3d at = generic->mPosition;
    const float ground = BailLandingHeight(at);
    if (!std::isfinite(at.z) || !std::isfinite(ground))
        return;
    // Over the map's water the vehicle meets the surface first, however deep the water: the flash is on the
    // water, and the water (for a class that floats) or the bed takes the vehicle from there.
    float surface = 0.0f;
    bool secondLayer = false;
    if (WaterHeightManager::Instance().GetWaterInfoAt(at.x, at.y, surface, secondLayer) && surface > ground) {
        if (at.z - surface > kBailWaterReach)
            return;
        const Vector3d splash{at.x, at.y, surface};
        const EngineAngles none{};
        ClientObjectHost::Get().GetEngine().CreateEffect(InternedName("vehicle_bail_impact_flash"), &splash,
                                                         &none, nullptr, 0, kBailFlashEffectMode);
        SetStateFlag(kStateBailFlashPending, false);
        return;
    }
    if (at.z - ground > kBailFlashHeight)
        return;
    const Vector3d landed{at.x, at.y, ground};
    Physics* physics = GetPhysics();
    if (physics != nullptr)
        physics->WarpToPosition(landed);
    generic->SetPosition(landed);
    const EngineAngles none{};
    ClientObjectHost::Get().GetEngine().CreateEffect(InternedName("vehicle_bail_impact_flash"), &landed, &none,
                                                     nullptr, 0, kBailFlashEffectMode);
    SetStateFlag(kStateBailFlashPending, false);
    if (physics == nullptr)
        return;
    // The body is held up against its weight for the step it lands in, and its fall ends.
    const float mass = physics->GetTotalMass() > 0.0f || m_definition == nullptr ? physics->GetTotalMass()
                                                                                 : m_definition->mass;
    if (PhysicsPart* root = GetRootBodyIndex())
        physics->AddModelForce(root, 0.0f, 0.0f, mass * kBailFlashGravity);
    physics->SetVelocityVector({0.0f, 0.0f, 0.0f});
    SetVelocity({0.0f, 0.0f, 0.0f});
}

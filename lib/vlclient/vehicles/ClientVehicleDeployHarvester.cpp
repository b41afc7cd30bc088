// The resource harvester: its harvest and unload effects with their sounds, its reaction to being deployed
// (the unload request to a silo in range), the silo and warpgate tests, and the offline harvester that
// gathers and empties itself into the silo.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/BuildingResourceSilo.h"
#include "game_objects/model/FacilityRegistry.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleKind.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/PlacedObjectFrame.h"

#include <cmath>

namespace {

// How fast the harvest and unload effects fade in and out.
constexpr float kHarvestFadeIn = 2.0f;
constexpr float kHarvestFadeOut = 1.0f;
// What the offline harvester gathers or unloads each update.
constexpr float kHarvestPerUpdate = 2.0f;
// The most the offline harvester still unloads in one go, and the share of the transfer the silo's
// building shows.
constexpr float kMaxUnloadGap = 1000.0f;
constexpr float kSiloIndicatorScale = 0.01f;

} // namespace

void ClientVehicle::SetHarvesting(bool on)
{
    EngineHandle* package = GetEffectPackage(0);
    if (package == nullptr || on == HasStateFlag(kStateHarvestEffect))
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (on)
        engine.FadeInKey(package, InternedName("harvest"), kHarvestFadeIn);
    else
        engine.FadeOutKey(package, InternedName("harvest"), kHarvestFadeOut);
    SetStateFlag(kStateHarvestEffect, on);
    if (m_definition != nullptr)
        PlaySoundOnce(on ? "ANT_initiate_harvest.wav" : "ANT_end_harvest.wav",
                      m_definition->sound_special_mode.range, m_definition->sound_special_mode.volume);
}

void ClientVehicle::SetUnloading(bool on)
{
    EngineHandle* package = GetEffectPackage(0);
    if (package == nullptr || on == HasStateFlag(kStateUnloadEffect))
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (on)
        engine.FadeInKey(package, InternedName("unload"), kHarvestFadeIn);
    else
        engine.FadeOutKey(package, InternedName("unload"), kHarvestFadeOut);
    SetStateFlag(kStateUnloadEffect, on);
    if (m_definition != nullptr)
        PlaySoundOnce(on ? "ANT_initiate_silo_transfer.wav" : "ANT_end_silo_transfer.wav",
                      m_definition->sound_unload.range, m_definition->sound_unload.volume);
}

void ClientVehicle::OnHarvesterState(int32_t state)
{
    if (state == kDeployStateUndeployed || state == kDeployStateUndeploying) {
        SetHarvesting(false);
        SetUnloading(false);
        return;
    }
    if (state != kDeployStateDeployed)
        return;
    uint16_t siloGuid = 0;
    const bool silo = FindNearestSilo(siloGuid);
    ClientObjectHost& host = ClientObjectHost::Get();
    if (host.IsOfflineTraining()) {
        silo ? SetUnloading(true) : SetHarvesting(true);
        return;
    }
    // Online the server answers the request with the unload or refuel attribute, which starts the effect.
    if (silo)
        if (VlComm* comm = host.GetComm())
            comm->SendUseItem(GetGuid(), 0, siloGuid, 0, -1, false, nullptr, nullptr, nullptr);
}

bool ClientVehicle::FindNearestSilo(uint16_t& guid)
{
    GameObject* generic = GetGameObject();
    GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
    FacilityRegistry* facilities = manager != nullptr ? manager->GetFacilityRegistry() : nullptr;
    if (facilities == nullptr)
        return false;
    const Vector3d& at = generic->mPosition;
    Building* own = facilities->FindNearestBuilding(at, generic->mEmpire, true);
    Building* any = facilities->FindNearestBuilding(at, -1, true);
    Building* building = any;
    if (any == nullptr ||
        (own != nullptr && own->mPosition.DistanceSquared(at) < any->mPosition.DistanceSquared(at)))
        building = own;
    BuildingResourceSilo* silo = building != nullptr ? building->GetResourceSilo() : nullptr;
    if (silo == nullptr)
        return false;
    const float radius = silo->GetUseRadius();
    const Vector3d toVehicle = at - silo->mPosition;
    if (toVehicle.x * toVehicle.x + toVehicle.y * toVehicle.y + toVehicle.z * toVehicle.z >= radius * radius)
        return false;
    // Only from the silo's front (its +x side).
    const Vector3d front = RotateOffset(Vector3d{1.0f, 0.0f, 0.0f}, silo->mOrientation);
    if (toVehicle.x * front.x + toVehicle.y * front.y + toVehicle.z * front.z <= 0.0f)
        return false;
    guid = silo->GetGuid();
    return true;
}

bool ClientVehicle::IsNearWarpgate()
{
    GameObject* generic = GetGameObject();
    GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
    if (manager == nullptr)
        return false;
    GameObject* gate = manager->FindNearestObject(generic->mPosition, kGameObjectTypeWarpgate);
    if (gate == nullptr)
        return false;
    const float radius = gate->GetRadius();
    return gate->mPosition.DistanceSquared(generic->mPosition) < radius * radius;
}

void ClientVehicle::SimulateOfflineHarvester()
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || GetVehicleKind() != kVehicleKindAnt ||
        !ClientObjectHost::Get().IsOfflineTraining())
        return;
    const float maxLevel = vehicle->GetMaxResourceLevel();
    const float level = vehicle->GetResourceLevel();
    if (HasStateFlag(kStateHarvestEffect)) {
        // Full: the harvester folds up.
        if (level >= maxLevel)
            SetDeployState(kDeployStateUndeploying, false, true);
        else
            vehicle->SetResourceLevel(std::fmin(level + kHarvestPerUpdate, maxLevel));
    }
    if (!HasStateFlag(kStateUnloadEffect))
        return;
    uint16_t siloGuid = 0;
    const float gap = maxLevel - level;
    // Empty, or no silo to take it: the harvester folds up.
    if (level <= 0.0f || !FindNearestSilo(siloGuid) || gap > kMaxUnloadGap) {
        SetDeployState(kDeployStateUndeploying, false, true);
        return;
    }
    GameObjectManager* manager = vehicle->mManager;
    GameObject* silo = manager != nullptr ? manager->GetObject(siloGuid) : nullptr;
    GameObject* building = silo != nullptr ? silo->mParent : nullptr;
    if (building != nullptr && building->IsKindOf(kGameObjectTypeBuilding))
        ClientObjectHost::Get().DeliverBuildingResourceLevel(
            building->mMapObjectId, static_cast<int32_t>(std::lround(gap * kSiloIndicatorScale)));
    vehicle->SetResourceLevel(std::fmax(level - kHarvestPerUpdate, 0.0f));
}

// The deploy request of a vehicle's deployment point: the refusals (an object on the scoop, a vehicle pad
// close by, a harvester with nothing to do here, speed), then the local change offline or the request to the
// world server.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_objects/model/BuildingResourceSilo.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleKind.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientObjectHost.h"

namespace {

// No vehicle deploys this close to a vehicle creation pad, nor moving faster than this.
constexpr float kDeployPadClearance = 15.0f;
constexpr float kDeploySpeedLimit = 2.0f;
// A harvester near a warpgate with more than this has no business deploying there; a silo this full takes
// nothing.
constexpr float kDeployHarvesterGateLevel = 9.0f;
constexpr float kDeploySiloFullLevel = 9.0f;

void ShowDeployRefusal(const char* key)
{
    if (HUD* hud = ClientObjectHost::Get().GetHud())
        hud->ShowLocalizedMessage(key);
}

} // namespace

void ClientVehicle::RequestDeploy(int32_t point)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    if (GetRotatedChild() != nullptr) {
        ShowDeployRefusal("@OnScoopCannotDeploy");
        return;
    }
    GameObjectManager* manager = vehicle->mManager;
    if (manager != nullptr &&
        manager->FindNearestObjectWithin(vehicle->mPosition, kGameObjectTypeVehicleCreationPad,
                                         kDeployPadClearance) != nullptr) {
        PrintLocalized("@CannotDeploy_TooCloseToVehiclePad", nullptr, nullptr);
        return;
    }
    const int32_t state = vehicle->GetDeployState();
    if (GetVehicleKind() == kVehicleKindAnt && state == kDeployStateUndeployed) {
        const bool nearGate = IsNearWarpgate();
        uint16_t siloGuid = 0;
        const bool silo = FindNearestSilo(siloGuid);
        const float level = vehicle->GetResourceLevel();
        if (nearGate && level > kDeployHarvesterGateLevel)
            return;
        if (!nearGate && !silo)
            return;
        if (silo) {
            GameObject* siloObject = manager != nullptr ? manager->GetObject(siloGuid) : nullptr;
            const auto* siloTerminal = dynamic_cast<const BuildingResourceSilo*>(siloObject);
            const float siloLevel = siloTerminal != nullptr ? siloTerminal->GetResourceLevel() : 0.0f;
            if (level == 0.0f || siloLevel > kDeploySiloFullLevel)
                return;
        }
    }
    if (m_deployRig == nullptr || (state != kDeployStateUndeployed && state != kDeployStateDeployed))
        return;
    if (vehicle->mVelocity.Length() > kDeploySpeedLimit) {
        ShowDeployRefusal("@TooFastToDeploy");
        return;
    }
    SetOwnDriveFlags(kDriveCruise, false);
    const int32_t next = state == kDeployStateUndeployed ? kDeployStateDeploying : kDeployStateUndeploying;
    if (host.IsOfflineTraining()) {
        SetDeployState(next, false, true);
        return;
    }
    GameObject* player = host.GetPlayerObject();
    VlComm* comm = host.GetComm();
    if (player != nullptr && comm != nullptr)
        comm->SendDeployRequest(player->GetGuid(), vehicle->GetGuid(), point, next);
}

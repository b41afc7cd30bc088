// The markers a vehicle shows the player standing by it: at each mount zone whether he may get in there.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/EffectSwitchRecord.h"
#include "vlclient/vehicles/ClientVehicleSeat.h"

namespace {

// The markers show to a player within 10 m of a vehicle standing (nearly) still.
constexpr float kMarkerDistanceSquared = 100.0f;
constexpr float kMarkerMaxSpeed = 2.0f;
constexpr float kMarkerInterval = 0.25f;
constexpr int32_t kBuildingOffline = 1;

} // namespace

ClientVehicle::MarkerChoice ClientVehicle::MountMarkerChoice(bool mountingAllowed, bool seatsReady, int32_t reason)
{
    if (!mountingAllowed)
        return kMarkerRefused;
    if (!seatsReady)
        return kMarkerNone;
    switch (reason) {
    case Vehicle::kMountAllowed:
        return kMarkerAllowed;
    case Vehicle::kMountArmorNotAllowed:
    case Vehicle::kMountNoAccess:
        return kMarkerRefused;
    default:
        return kMarkerNone;
    }
}

bool ClientVehicle::ShowsMountMarkersTo(GameObject* player)
{
    Vehicle* vehicle = GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    if (properties == nullptr || player == nullptr || !properties->hasattachedmountzones)
        return false;
    if (HasStateFlag(kStateWrecked) || HasStateFlag(kStateUnpoweredBuilding) || player->mParent != nullptr)
        return false;
    const Vector3d d = player->mPosition - vehicle->mPosition;
    if (d.x * d.x + d.y * d.y + d.z * d.z > kMarkerDistanceSquared || GetSpeed() > kMarkerMaxSpeed)
        return false;
    if (vehicle->IsDestroyed() || vehicle->IsDeconstructing())
        return false;
    return vehicle->mEmpire == GameObject::kEmpireNone || vehicle->mEmpire == player->mEmpire || vehicle->IsHacked();
}

void ClientVehicle::UpdateMountZoneMarkers(GameObject* player)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    auto zoneAt = [&](int32_t i) { return dynamic_cast<ClientMountZone*>(vehicle->GetMountZone(i)); };
    if (!ShowsMountMarkersTo(player)) {
        if (HasStateFlag(kStateSeatMarkers)) {
            for (int32_t i = 0; i < vehicle->GetMountZoneCount(); ++i) {
                if (ClientMountZone* zone = zoneAt(i)) {
                    zone->HideFirstEffect();
                    zone->HideSecondEffect();
                }
            }
            SetStateFlag(kStateSeatMarkers, false);
        }
        return;
    }
    if (HasStateFlag(kStateSeatMarkers) && !HasStateFlag(kStateZoneMarkersRefresh) &&
        !HasDriveFlag(kDriveSeatMarkersRefresh))
        return;
    SetOwnDriveFlags(kDriveSeatMarkersRefresh, false);
    bool allowed = true;
    if (auto* building = dynamic_cast<Building*>(vehicle->mParent))
        allowed = building->GetPowerState() != kBuildingOffline;
    for (int32_t i = 0; i < vehicle->GetMountZoneCount(); ++i) {
        ClientMountZone* zone = zoneAt(i);
        if (zone == nullptr)
            continue;
        bool ready = true;
        for (size_t p = 0; p < zone->GetPointCount(); ++p) {
            ClientVehicleSeat* seat = ClientVehicleSeat::Of(zone->GetPoint(p));
            if (seat != nullptr && !seat->IsReady())
                ready = false;
        }
        int32_t reason = Vehicle::kMountAllowed;
        vehicle->CheckMount(player, zone, reason);
        const MarkerChoice choice = MountMarkerChoice(allowed, ready, reason);
        if (!ready)
            SetOwnDriveFlags(kDriveSeatMarkersRefresh, true);
        if (choice == kMarkerAllowed)
            zone->ShowFirstEffect();
        else
            zone->HideFirstEffect();
        if (choice == kMarkerRefused)
            zone->ShowSecondEffect();
        else
            zone->HideSecondEffect();
    }
    SetStateFlag(kStateSeatMarkers, true);
}

void ClientVehicle::UpdateZoneMarkers(float seconds)
{
    m_markerTimer -= seconds;
    if (m_markerTimer > 0.0f)
        return;
    m_markerTimer = kMarkerInterval;
    UpdateMountZoneMarkers(ClientObjectHost::Get().GetPlayerObject());
    SetStateFlag(kStateZoneMarkersRefresh, false);
}

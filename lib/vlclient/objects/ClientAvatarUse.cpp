// The avatar's use of things: a vehicle's seats, trunk and equipment through UseObject with its checks in
// order, items used on other objects, and the use that waits for the held item to be put away.
#include "game_objects/definitions/CertificationCatalog.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/EquipmentMountPoint.h"
#include "game_objects/model/EquipmentMountZone.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/game_object_events.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <cmath>
#include <limits>

namespace {

// Within this distance of a trunk, mount zone or equipment zone the avatar reaches it.
constexpr float kUseReach = 2.25f;
// A vehicle faster than this is not mounted.
constexpr float kMountSpeedLimit = 2.0f;
// The seconds the events are held after a mount request.
constexpr float kMountHoldSeconds = 0.5f;
// The orbital shuttle's flight state while it is docked.
constexpr int32_t kShuttleDocked = 10;
// The deploy state in which a vehicle's equipment is used.
constexpr int32_t kDeployed = 3;
// The request the dismount is remembered as: the events it holds don't make the avatar busy for a use.
constexpr int32_t kDismountRequest = 27;
// The events a pending use target is watched for: destroyed and being deleted.
constexpr int32_t kDestroyedEvent = 13;
constexpr int32_t kDeletedEvent = 22;
// The generic avatar's queued put-away command.
constexpr int32_t kCommandHolster = 8;
// The holster slots an offline pick-up fills first.
constexpr int32_t kLastHolsterSlot = 5;
// How long the mission script waits for a hack: a capture terminal, anything else.
constexpr uint32_t kCaptureHackMs = 15000;
constexpr uint32_t kHackMs = 5000;

float Distance(const Vector3d& a, const Vector3d& b)
{
    const Vector3d d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

bool EventsHeld(const GameObject& object)
{
    return (object.mFlags & GameObject::kFlagEventsHeld) != 0;
}

} // namespace

bool ClientAvatar::UseObject(GameObject* object)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || object == nullptr || !object->IsKindOf(kGameObjectTypeVehicle))
        return false;
    auto* vehicle = static_cast<Vehicle*>(object);
    ClientGameObject* vehicleClient = vehicle->mClientObject;
    if (vehicleClient == nullptr || vehicleClient->GetRegion() != GetRegion())
        return false;
    ClientObjectHost& host = ClientObjectHost::Get();
    const bool offline = host.IsOfflineTraining();
    bool resuming = false;

    if (HasControlFlag(AvatarFlags::kControlSeatSequence) || m_ridingObject != nullptr) {
        ShowBusy();
        return false;
    }
    if (vehicle->IsKindOf(kGameObjectTypeFlightVehicle) &&
        vehicle->GetVehicleKind() == kVehicleKindOrbitalShuttle &&
        static_cast<FlightVehicle*>(vehicle)->GetFlightState() != kShuttleDocked) {
        ShowRefusal("@OSMustBeDockedToMount");
        if (m_pendingUseTarget == nullptr)
            return false;
        StopUsingObject();
        return false;
    }
    if (m_pendingUseTarget != nullptr) {
        if (m_pendingUseTarget != object) {
            StopUsingObject();
            return false;
        }
        // The use that waited for the put-away goes on now.
        StopUsingObject();
        resuming = true;
    }
    auto* clientVehicle = dynamic_cast<ClientVehicle*>(vehicleClient);
    if (clientVehicle != nullptr && (clientVehicle->GetVehicleStateFlags() & ClientVehicle::kStateWrecked) != 0)
        return false;
    GameObject* parent = vehicle->mParent;
    const bool inBuilding = parent != nullptr && parent->IsKindOf(kGameObjectTypeBuilding);
    if (inBuilding && static_cast<Building*>(parent)->GetPowerState() == Building::kUnpowered) {
        StopUsingObject();
        ShowRefusal("@VehicleMount_BuildingHasNoPower");
        return false;
    }
    if (EventsHeld(*avatar)) {
        if (m_lastRequestedAction != kDismountRequest)
            ShowBusy();
        return false;
    }
    if (Distance(avatar->mPosition, vehicle->mPosition) > vehicle->GetUseRadius()) {
        ShowRefusal("@TooFarFromObject");
        return false;
    }
    if (inBuilding && !offline && vehicle->mEmpire != avatar->mEmpire &&
        vehicle->GetHackingEmpire() != avatar->mEmpire) {
        if (HUD* hud = Hud())
            hud->ShowDifferingVehicleEmpire(vehicle->GetClassName());
        return false;
    }
    if (!offline) {
        const MessageVector velocity = vehicle->GetVelocity();
        if (std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z) >
            kMountSpeedLimit) {
            ShowRefusal("@TooFastToMount");
            return false;
        }
    }

    const Vector3d here = avatar->mPosition;
    float mountDistance = std::numeric_limits<float>::max();
    float equipDistance = std::numeric_limits<float>::max();
    float trunkDistance = std::numeric_limits<float>::max();
    VehicleMountZone* mountZone = vehicle->FindNearestMountZone(here, false, mountDistance);
    EquipmentMountZone* equipZone = vehicle->FindNearestEquipmentMountZone(here, false, equipDistance);
    if (!vehicle->GetTrunkDistance(here, trunkDistance))
        trunkDistance = std::numeric_limits<float>::max();
    if (mountZone == nullptr)
        mountDistance = std::numeric_limits<float>::max();
    if (equipZone == nullptr)
        equipDistance = std::numeric_limits<float>::max();

    // The held item goes away first; the use resumes when the put-away animation is over.
    const auto waitForPutAway = [&] {
        StopUsingObject();
        avatar->StartAutoHolstering();
        m_pendingUseTarget = object;
        if (GameObjectManager* manager = GameObjectManager::Instance()) {
            manager->StartObservingObject(this, object, kDeletedEvent);
            manager->StartObservingObject(this, object, kDestroyedEvent);
        }
        return false;
    };
    const bool holding = avatar->GetHeldObject() != nullptr && avatar->GetArmorType() != Avatar::kArmorHeavy;
    if (offline && holding && !resuming && vehicle->GetVehicleKind() != 0)
        return waitForPutAway();

    const bool trunkNearest = trunkDistance < mountDistance && trunkDistance < equipDistance;
    if (trunkNearest) {
        if (trunkDistance >= kUseReach)
            return false;
        if (offline) {
            host.UseObjectLocally(GetGuid(), 0, vehicle->GetGuid());
            return true;
        }
        if (VlComm* comm = Comm())
            comm->SendUseItem(GetGuid(), vehicle->GetGuid(), vehicle->GetGuid(), vehicle->mProperties->class_code,
                              -1, false, nullptr, nullptr, nullptr);
        return true;
    }
    if (mountDistance >= kUseReach && equipDistance >= kUseReach) {
        ShowRefusal("@TooFarFromObject");
        return false;
    }
    if (mountZone != nullptr && mountDistance < equipDistance) {
        VehicleSeat* seat = mountZone->FindFreeMountPoint();
        if (offline) {
            if (!vehicle->GetVehicleProperties()->hasattachedmountzones)
                return false;
            if (seat == nullptr) {
                host.DebugOutput("ClientAvatar::UseObject: Mount zone has no available mount points.");
                return false;
            }
            host.MountVehicleLocally(GetGuid(), vehicle->GetGuid(), seat->mSlotIndex);
            vehicle->SetEmpire(avatar->mEmpire);
            return true;
        }
        if (seat == nullptr)
            return false;
        if (!seat->AllowsArmorType(avatar->GetArmorType())) {
            ShowRefusal("@ArmorTypeCannotMount");
            return false;
        }
        const InternedName certification = vehicle->mProperties->certification;
        const bool certified = certification == NullName() || certification == InternedName("none") ||
                               certification == NoCertificationName() || avatar->HasCertification(certification);
        if (seat->IsDriverSeat() && !certified) {
            ShowRefusal("@NotCertifiedToDrive");
            return false;
        }
        if (holding && !resuming)
            return waitForPutAway();
        if (!vehicle->GetVehicleProperties()->hasattachedmountzones) {
            m_watchedVehicle = object;
            if (GameObjectManager* manager = GameObjectManager::Instance())
                manager->StartObservingObject(this, object, kDeletedEvent);
        }
        if (VlComm* comm = Comm())
            comm->SendMountVehicle(GetGuid(), vehicle->GetGuid(), static_cast<uint8_t>(seat->mSlotIndex));
        HoldEvents(kMountHoldSeconds);
        return true;
    }
    if (equipZone == nullptr) {
        PrintRefusal("@EquipNoZone");
        return false;
    }
    EquipmentMountPoint* point = equipZone->FindFreeMountPoint();
    if (point == nullptr || point->GetProperties() == nullptr) {
        PrintRefusal("@EquipZoneNoPt");
        return false;
    }
    if (point->GetProperties()->occupantnotneeded) {
        // The deployment point: only the vehicle's own empire deploys it (or folds it up).
        if (avatar->mEmpire != vehicle->mEmpire) {
            PrintRefusal("@DifferingDeployVehicleEmpire");
            return false;
        }
        if (clientVehicle == nullptr)
            return false;
        clientVehicle->RequestDeploy(point->GetProperties()->number);
        return true;
    }
    if (vehicle->GetDeployState() != kDeployed) {
        PrintRefusal("@VehicleMustBeDeployed");
        return false;
    }
    GameObject* equipment = point->mOccupant;
    if (equipment == nullptr) {
        PrintRefusal("@EquipSlotNotOccupied");
        return false;
    }
    if (offline) {
        if (equipment->IsKindOf(kGameObjectTypeSpawnTerminal)) {
            PrintRefusal("@CannotBindIfNotConnected");
            return true;
        }
        if (equipment->IsKindOf(kGameObjectTypeTerminal)) {
            PrintRefusal("@CannotUseTermIfNotConnected");
            return true;
        }
        return false;
    }
    if (!equipment->IsKindOf(kGameObjectTypeTerminal))
        return false;
    if (VlComm* comm = Comm())
        comm->SendUseItem(GetGuid(), 0, equipment->GetGuid(), equipment->mProperties->class_code, -1, false,
                          nullptr, nullptr, nullptr);
    return true;
}

void ClientAvatar::RecordTimedAction(GameObject* target, GameObject* item)
{
    // A hacking tool starts a hack, a repair or medical tool a repair (a heal counts as one): the server runs
    // it until its result, or until the avatar calls it off.
    int32_t action = 0;
    if (item != nullptr && item->IsKindOf(kGameObjectTypeRek))
        action = AvatarActionRecord::kHack;
    else if (item != nullptr &&
             (item->IsKindOf(kGameObjectTypeNanoDispenser) || item->IsKindOf(kGameObjectTypeApplicator) ||
              item->IsKindOf(kGameObjectTypeBank)))
        action = AvatarActionRecord::kRepair;
    if (action == 0 || !m_actionRecord)
        return;
    *m_actionRecord = AvatarActionRecord{};
    m_actionRecord->target = target;
    m_actionRecord->active = true;
    m_actionRecord->kind = action;
    // Watched for its deletion: the record forgets a target that is gone.
    if (GameObjectManager* manager = GameObjectManager::Instance())
        manager->StartObservingObject(this, target, kDeletedEvent);
}

void ClientAvatar::StopUsingObject()
{
    if (m_pendingUseTarget == nullptr)
        return;
    StopObserving(m_pendingUseTarget);
    m_pendingUseTarget = nullptr;
}

bool ClientAvatar::UseItemOnObject(GameObject* target, GameObject* item, int32_t kind)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || target == nullptr)
        return false;
    ClientObjectHost& host = ClientObjectHost::Get();
    const bool offline = host.IsOfflineTraining();
    VlComm* comm = Comm();
    if (kind != 0) {
        if (comm != nullptr) {
            comm->SendUseItem(GetGuid(), item != nullptr ? item->GetGuid() : 0, target->GetGuid(),
                              target->mProperties->class_code, -1, true, nullptr, nullptr, nullptr);
            RecordTimedAction(target, item);
        }
        if (offline && item != nullptr && item->IsKindOf(kGameObjectTypeRek) && !target->IsHacked() &&
            !avatar->mStates.IsPresent(kStateHacking))
            if (MissionScript* script = MissionScript::Get())
                script->StartHack(target->IsKindOf(kGameObjectTypeCaptureTerminal) ? kCaptureHackMs : kHackMs,
                                  target);
        return true;
    }
    if (target->IsKindOf(kGameObjectTypeInventoryObject)) {
        if (!offline) {
            if (comm != nullptr)
                comm->SendPickupItem(target->GetGuid(), GetGuid(), -1, -1);
            return true;
        }
        // Picked up offline, the item is made ready as the server would make it: a weapon gets the
        // ammunition of its fire modes.
        const auto* carried = static_cast<InventoryObject*>(target);
        if (target->IsKindOf(kGameObjectTypeWeapon))
            static_cast<Weapon*>(target)->Initialize(false);
        // The holsters are tried by number whether or not anything was ever put in a higher slot: the child
        // list only grows as far as its highest occupied slot.
        for (int32_t slot = 0; slot <= kLastHolsterSlot; ++slot)
            if (carried->FitsHolster(static_cast<uint32_t>(slot)) &&
                avatar->GetChildAt(static_cast<uint32_t>(slot)) == nullptr && avatar->IsHolsterSlotAvailable(slot))
                return avatar->AddChild(target, static_cast<uint32_t>(slot));
        uint32_t place = 0;
        if (InventoryGrid* grid = avatar->GetInventoryGrid(); grid != nullptr && grid->FindFreeSlot(target, -1, place))
            return avatar->AddChild(target, place);
        return false;
    }
    if (target == host.GetUseTarget()) {
        if (offline) {
            host.UseObjectLocally(GetGuid(), 0, target->GetGuid());
            return true;
        }
        HUD* hud = Hud();
        if (hud != nullptr && hud->FindPane(target) != nullptr)
            return false;
        if (comm != nullptr)
            comm->SendUseItem(GetGuid(), 0, target->GetGuid(), target->mProperties->class_code, -1, false,
                              nullptr, nullptr, nullptr);
        return true;
    }
    if (!target->IsKindOf(kGameObjectTypeAvatar) || target == avatar || !target->IsDestroyed())
        return false;
    // A dead soldier is searched.
    if (offline) {
        host.UseObjectLocally(GetGuid(), 0, target->GetGuid());
        return true;
    }
    if (comm != nullptr)
        comm->SendUseItem(GetGuid(), 0, target->GetGuid(), target->mProperties->class_code, -1, false, nullptr,
                          nullptr, nullptr);
    return true;
}

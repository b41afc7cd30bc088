// The game controller's proximity pass: the objects that act on the player by nearness alone (doors, medical
// terminals, warpgates, the warp zones of the continents' teleport networks, respawn tubes and resource
// silos).
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/Door.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Terminal.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/Warpgate.h"
#include "physics/PhysicsFactory.h"
#include "platform/sys/Rand.h"
#include "utils/InternedName.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/TeleportNetwork.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDMessage.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/VehicleRole.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// How far the pass looks around the controlled object, and the reach of each kind (squared distances; the
// warpgate's and the warp zone's are horizontal).
constexpr float kNearRange = 20.0f;
constexpr float kDoorRange2 = 15.0f * 15.0f;
constexpr float kWarpgateRange2 = 10.0f * 10.0f;
constexpr float kWarpZoneRange2 = 6.0f * 6.0f;
constexpr float kMedicalTerminalRange2 = 20.0f * 20.0f;
constexpr float kRespawnTubeRange2 = 3.0f * 3.0f;
// Seconds between two looks at a medical terminal, a respawn tube or a silo.
constexpr uint32_t kRecheckSeconds = 1;
// A mounted player's vehicle whose seat lock says so gets no door.
constexpr int32_t kSeatLockNoDoors = -1;
// Deploy states of a vehicle: a silo refuels one that is undeploying toward it, a deployed one offers its
// respawn tube.
constexpr int32_t kDeployStateRefuel = 1;
constexpr int32_t kDeployStateDeployed = 3;
// How near the player must stand to a warp zone to be moved, squared (horizontal).
constexpr float kWarpZoneUse2 = 2.5f;
// Seconds before a door is decided on again; milliseconds before a used warpgate or warp zone is cleared.
constexpr uint32_t kDoorDecisionSeconds = 2;
constexpr uint32_t kWarpClearMs = 1000;
// A teleported player lands this far from the destination zone's centre, this high above the ground.
constexpr float kTeleportOffset = 6.5f;
constexpr float kGroundProbeHeight = 2.0f;
constexpr float kLandingHeight = 0.05f;
// Client flags under which the player's movement stops at a warp zone without destination.
constexpr uint32_t kMovingClientFlags = 0x10 | 0x200000 | 0x400000;

float Distance2(const Vector3d& a, const Vector3d& b)
{
    const Vector3d d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

float HorizontalDistance2(const Vector3d& a, const Vector3d& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The nearest object of a kind: the object and its squared distance.
struct Nearest {
    GameObject* object = nullptr;
    float distance2 = std::numeric_limits<float>::max();

    void Offer(GameObject* candidate, float d2, float limit2)
    {
        if (d2 <= limit2 && d2 < distance2) {
            object = candidate;
            distance2 = d2;
        }
    }
};

uint32_t NowSeconds()
{
    return Timer::Instance()->GetMilliseconds() / 1000;
}

} // namespace

void VorlaneGame::UpdateProximity()
{
    GameObject* controlled = GameObjectOf(m_current);
    if (controlled == nullptr)
        return;
    const Vector3d here = controlled->mPosition;

    // The objects around the controlled object, which the mount search reads too.
    m_nearObjects.clear();
    std::vector<ClientGameObject*> objects;
    GetAllClientObjects(objects);
    for (ClientGameObject* client : objects) {
        GameObject* object = GameObjectOf(client);
        if (object != nullptr && object != controlled &&
            Distance2(object->mPosition, here) <= kNearRange * kNearRange)
            m_nearObjects.push_back(client);
    }
    RunMountSearch();

    GameObject* player = GameObjectOf(m_player);
    const int32_t empire = player != nullptr ? player->mEmpire : controlled->mEmpire;
    GameObject* vehicle = controlled->mParent;
    const bool refuelling = vehicle != nullptr && vehicle->IsKindOf(kGameObjectTypeVehicle) &&
                            static_cast<Vehicle*>(vehicle)->GetDeployState() == kDeployStateRefuel;
    Nearest door;
    Nearest medical;
    Nearest warpgate;
    Nearest warpZone;
    Nearest tube;
    GameObject* silo = nullptr;
    if (!controlled->IsDestroyed()) {
        for (ClientGameObject* client : m_nearObjects) {
            GameObject* object = GameObjectOf(client);
            const float d2 = Distance2(object->mPosition, here);
            if (object->IsKindOf(kGameObjectTypeDoor))
                door.Offer(object, d2, kDoorRange2);
            else if (object->IsKindOf(kGameObjectTypeMedicalTerminal))
                medical.Offer(object, d2, kMedicalTerminalRange2);
            else if (object->IsKindOf(kGameObjectTypeWarpgate))
                warpgate.Offer(object, HorizontalDistance2(object->mPosition, here), kWarpgateRange2);
            else if (object->IsKindOf(kGameObjectTypeWarpZone))
                warpZone.Offer(object, HorizontalDistance2(object->mPosition, here), kWarpZoneRange2);
            else if (object->IsKindOf(kGameObjectTypeSpawnTube)) {
                // A tube is in use while an avatar coming back through it controls it.
                const bool inUse =
                    object->mController != nullptr && object->mController->IsKindOf(kGameObjectTypeAvatar);
                if (vehicle == nullptr && !inUse)
                    tube.Offer(object, d2, kRespawnTubeRange2);
            } else if (object->IsKindOf(kGameObjectTypeResourceSilo)) {
                if (refuelling && (object->mEmpire == empire || object->mEmpire == GameObject::kEmpireNone))
                    silo = object;
            }
        }
    }

    // The held door may have left the world since the last pass (a map load removes every map object).
    if (m_doorControl.GetDoor() != nullptr &&
        FindObject(m_doorControl.GetDoorGuid()) != m_doorControl.GetDoor())
        m_doorControl.Forget();
    if (m_offline)
        ControlOfflineDoor(door.object, controlled);
    if (door.object != m_doorInRange || NowSeconds() >= m_nextDoorDecision) {
        m_nextDoorDecision = NowSeconds() + kDoorDecisionSeconds;
        DecideDoor(door.object, controlled);
    }
    if (medical.object != nullptr && NowSeconds() >= m_nextMedicalCheck) {
        m_nextMedicalCheck = NowSeconds() + kRecheckSeconds;
        UseMedicalTerminal(medical.object, controlled);
    }
    if (warpgate.object != m_currentWarpgate) {
        if (warpgate.object != nullptr)
            EnterWarpgate(warpgate.object, controlled);
        m_currentWarpgate = warpgate.object;
    }
    if (warpZone.object == nullptr)
        m_currentWarpZone = nullptr;
    else if (warpZone.object != m_currentWarpZone)
        EnterWarpZone(warpZone.object, controlled);

    if (tube.object == nullptr) {
        m_respawnTube = nullptr;
        m_respawnTubeUsable = false;
        m_tubeOfferBlocked = false;
    } else if (NowSeconds() >= m_nextTubeCheck && !m_tubeOfferBlocked) {
        m_nextTubeCheck = NowSeconds() + kRecheckSeconds;
        CheckRespawnTube(tube.object, controlled);
    }
    if (silo != nullptr && NowSeconds() >= m_nextSiloCheck) {
        m_nextSiloCheck = NowSeconds() + kRecheckSeconds;
        OfferSilo(silo, controlled);
    }

    if (m_noDestinationShown) {
        const bool loading = IsMapLoadPending();
        if (loading || m_currentWarpZone == nullptr ||
            HorizontalDistance2(m_currentWarpZone->mPosition, here) > kWarpZoneUse2) {
            m_noDestinationShown = false;
            m_currentWarpZone = nullptr;
            m_parts.ShowTeleportDestinations(false);
        }
    }
    m_nearObjects.clear();
}

void VorlaneGame::RunMountSearch()
{
    // The mount target is followed for its removal and its death while it is one.
    if (GameObject* old = GameObjectOf(GetMountTarget())) {
        StopObserving(old, kEventObjectDeleted);
        StopObserving(old, kEventObjectDestroyed);
    }
    FindMountTarget();
    FindServiceBuilding();
    if (GameObject* target = GameObjectOf(GetMountTarget())) {
        Observe(target, kEventObjectDeleted);
        Observe(target, kEventObjectDestroyed);
    }
}

void VorlaneGame::UseMedicalTerminal(GameObject* object, GameObject* controlled)
{
    auto* terminal = dynamic_cast<Terminal*>(object);
    auto* avatar = dynamic_cast<Avatar*>(GameObjectOf(m_player));
    if (terminal == nullptr || avatar == nullptr)
        return;
    // It serves its own empire while its building is not hacked, and anyone once the terminal is hacked.
    auto* building = dynamic_cast<Building*>(terminal->mParent);
    const bool serves = terminal->IsHacked() || (terminal->mEmpire == avatar->mEmpire &&
                                                 (building == nullptr || !building->IsBuildingHacked()));
    if (!serves || (building != nullptr && building->GetPowerState() == Building::kUnpowered) ||
        !terminal->IsInUseRange(controlled))
        return;
    const bool hurt = avatar->mHealth < avatar->mMaxHealth;
    const bool armorWorn = avatar->mHealth >= avatar->mMaxHealth && terminal->IsAdvancedMedicalAvailable() &&
                           avatar->GetArmor() < avatar->GetMaxArmor();
    if (!hurt && !armorWorn)
        return;
    if (GameObject* held = m_player->GetHeldObject())
        m_player->UseHolster(static_cast<int32_t>(held->mSlotIndex));
    if (VlComm* comm = m_parts.GetComm())
        comm->SendMedicalTerminalUse(controlled->GetGuid(), terminal->GetGuid());
}

void VorlaneGame::CheckRespawnTube(GameObject* tube, GameObject* controlled)
{
    bool usable = false;
    const float reach = tube->GetUseRadius();
    GameObject* player = GameObjectOf(m_player);
    const int32_t empire = player != nullptr ? player->mEmpire : controlled->mEmpire;
    GameObject* parent = tube->mParent;
    if (Distance2(tube->mPosition, controlled->mPosition) <= reach * reach && parent != nullptr &&
        parent->mEmpire == empire) {
        if (auto* building = dynamic_cast<Building*>(parent))
            usable = building->GetPowerState() != Building::kUnpowered && !building->IsBuildingHacked();
        else if (auto* vehicle = dynamic_cast<Vehicle*>(parent))
            usable = vehicle->GetDeployState() == kDeployStateDeployed;
    }
    OfferRespawnTube(tube, usable);
}

void VorlaneGame::OfferSilo(GameObject* silo, GameObject* controlled)
{
    ClientGameObject* vehicle = ClientOf(controlled->mParent);
    if (VehicleRole* role = vehicle != nullptr ? vehicle->AsVehicle() : nullptr)
        role->SetRefuelPoint(silo->mPosition);
    if (HUD* hud = m_parts.GetHud())
        hud->ShowMessage(HUDMessage::ValidDeployRegionForBuildingRefuel);
}

void VorlaneGame::ControlOfflineDoor(GameObject* door, GameObject* controlled)
{
    OfflineTrainingMission mission;
    if (door == nullptr || !m_parts.IsOfflineTrainingActive() ||
        !m_parts.GetOfflineTrainingMission(mission)) {
        m_doorControl.SetDoor(door, controlled);
        return;
    }
    // A locked door of an empire opens for the training's empire, or once its lock is hacked.
    GameObject* lock = nullptr;
    float lockDistance2 = std::numeric_limits<float>::max();
    if (door->mParent != nullptr) {
        for (GameObject* child : door->mParent->mChildren) {
            if (child == nullptr || !child->IsKindOf(kGameObjectTypeDoorLock))
                continue;
            const float d2 = Distance2(child->mPosition, controlled->mPosition);
            if (d2 < lockDistance2) {
                lock = child;
                lockDistance2 = d2;
            }
        }
    }
    if (lock != nullptr &&
        Distance2(lock->mPosition, door->mPosition) >= DoorTracker::kReach * DoorTracker::kReach)
        lock = nullptr;
    if (door->mEmpire != GameObject::kEmpireNone && lock != nullptr) {
        if (door->mEmpire == mission.empire || lock->IsHacked())
            m_doorControl.SetDoor(door, controlled);
        return;
    }
    m_doorControl.SetDoor(door, controlled);
}

void VorlaneGame::DecideDoor(GameObject* door, GameObject* controlled)
{
    // A mounted player keeps the door, unless his vehicle's seat lock keeps him from doors.
    GameObject* vehicle = controlled->mParent;
    if (door != nullptr && vehicle != nullptr && vehicle->IsKindOf(kGameObjectTypeVehicle) &&
        static_cast<Vehicle*>(vehicle)->GetSeatLock() == kSeatLockNoDoors)
        door = nullptr;
    if (door != nullptr && vehicle == nullptr) {
        // On foot the door is wanted only close by and within its open height.
        const Vector3d offset = door->mPosition - controlled->mPosition;
        const float reach = door->IsDoor() ? static_cast<Door*>(door)->GetOpenHeight() : 0.0f;
        if (Distance2(door->mPosition, controlled->mPosition) > DoorTracker::kReach * DoorTracker::kReach ||
            std::fabs(offset.z) >= reach)
            door = nullptr;
    }
    if (door != nullptr && !m_offline) {
        if (VlComm* comm = m_parts.GetComm())
            comm->SendUseItem(controlled->GetGuid(), 0, door->GetGuid(), door->mProperties->class_code, -1,
                              false, nullptr, nullptr, nullptr);
    }
    m_doorInRange = door;
}

void VorlaneGame::EnterWarpgate(GameObject* gate, GameObject* controlled)
{
    HUD* hud = m_parts.GetHud();
    switch (static_cast<Warpgate*>(gate)->CheckUse(controlled, 0.0f)) {
    case Warpgate::kUsable:
        if (VlComm* comm = m_parts.GetComm())
            comm->SendUseItem(controlled->GetGuid(), 0, gate->GetGuid(), gate->mProperties->class_code, -1,
                              false, nullptr, nullptr, nullptr);
        if (hud != nullptr)
            hud->ShowMessage(HUDMessage::UsingWarpGate);
        if (m_scheduler != nullptr)
            m_scheduler->Schedule(kEventClearWarpgate, kWarpClearMs, 0, 0, nullptr, this);
        break;
    case Warpgate::kUseOtherEmpire:
        if (hud != nullptr)
            hud->ShowMessage(HUDMessage::WarpGateNotOwnedByPlayersEmpire);
        break;
    default:
        break;
    }
}

void VorlaneGame::EnterWarpZone(GameObject* zone, GameObject* controlled)
{
    GameObject* player = GameObjectOf(m_player);
    if (player == nullptr || IsMapLoadPending() || m_noDestinationShown ||
        HorizontalDistance2(zone->mPosition, player->mPosition) > kWarpZoneUse2)
        return;
    m_currentWarpZone = zone;
    if (m_scheduler != nullptr)
        m_scheduler->Schedule(kEventClearWarpZone, kWarpClearMs, 0, 0, nullptr, this);

    if (controlled->mParent != nullptr || player->mParent != nullptr) {
        m_parts.PlaySound2D("spawn07.wav");
        if (HUD* hud = m_parts.GetHud()) {
            const bool training = IsTrainingMode() || m_parts.IsOfflineTrainingActive();
            hud->ShowLocalizedMessage(training ? "@TrainingDismountVehicleToTransferMessage"
                                               : "@DismountVehicleToTransferMessage");
        }
        return;
    }

    ClientZoneDataManager* zones = m_parts.GetZoneData();
    const BuildingInformation* record =
        zones != nullptr ? zones->FindBuilding(m_zoneId, zone->mMapObjectId) : nullptr;
    std::string destinationName;
    const TeleportNetwork::Result found = TeleportNetwork::FindDestination(
        m_mapName, record != nullptr ? record->instanceName.Text() : nullptr, destinationName);
    if (found == TeleportNetwork::Result::kBadName) {
        // No network names this zone: the player picks where to go.
        m_parts.ShowTeleportDestinations(true);
        m_noDestinationShown = true;
        if ((m_player->GetClientFlags() & kMovingClientFlags) != 0) {
            m_player->SetClientVelocity({});
            player->SetVelocity({});
        }
        return;
    }
    if (found != TeleportNetwork::Result::kFound)
        return;
    const BuildingInformation* destination =
        zones->FindBuildingByName(m_zoneId, InternedName(destinationName.c_str()));
    if (destination == nullptr)
        return;

    const float turn = static_cast<float>(platform::Rand()) / 32768.0f;
    Vector3d landing = destination->position;
    landing.x += kTeleportOffset * std::cos(turn);
    landing.y += kTeleportOffset * std::sin(turn);
    // Without ground under the point (no ground-query zone there) the player lands at the zone's own height.
    if (PhysicsFactory* physics = m_parts.GetPhysicsFactory()) {
        if (physics->AcquireGroundZone(landing)) {
            Vector3d normal;
            const float ground =
                physics->QueryGround({landing.x, landing.y, landing.z + kGroundProbeHeight}, normal, 0);
            if (ground != -1.0f)
                landing.z = ground;
        }
    }
    landing.z += kLandingHeight;
    m_player->MoveTo(landing);
    m_parts.PlaySound2D("enterworld");
}

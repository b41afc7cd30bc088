// The game controller's proximity pass: the objects that act on the player by nearness alone (doors,
// warpgates and the warp zones of the continents' teleport networks).
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Door.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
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

    Nearest door;
    Nearest warpgate;
    Nearest warpZone;
    if (!controlled->IsDestroyed()) {
        std::vector<ClientGameObject*> objects;
        GetAllClientObjects(objects);
        for (ClientGameObject* client : objects) {
            GameObject* object = GameObjectOf(client);
            if (object == nullptr || object == controlled ||
                Distance2(object->mPosition, here) > kNearRange * kNearRange)
                continue;
            if (object->IsKindOf(kGameObjectTypeDoor))
                door.Offer(object, Distance2(object->mPosition, here), kDoorRange2);
            else if (object->IsKindOf(kGameObjectTypeWarpgate))
                warpgate.Offer(object, HorizontalDistance2(object->mPosition, here), kWarpgateRange2);
            else if (object->IsKindOf(kGameObjectTypeWarpZone))
                warpZone.Offer(object, HorizontalDistance2(object->mPosition, here), kWarpZoneRange2);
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
    if (warpgate.object != m_currentWarpgate) {
        if (warpgate.object != nullptr)
            EnterWarpgate(warpgate.object, controlled);
        m_currentWarpgate = warpgate.object;
    }
    if (warpZone.object == nullptr)
        m_currentWarpZone = nullptr;
    else if (warpZone.object != m_currentWarpZone)
        EnterWarpZone(warpZone.object, controlled);

    if (m_noDestinationShown) {
        const bool loading = IsMapLoadPending() || m_parts.IsLoadMapPending();
        if (loading || m_currentWarpZone == nullptr ||
            HorizontalDistance2(m_currentWarpZone->mPosition, here) > kWarpZoneUse2) {
            m_noDestinationShown = false;
            m_currentWarpZone = nullptr;
            m_parts.ShowTeleportDestinations(false);
        }
    }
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
    if (door != nullptr && controlled->mParent == nullptr) {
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
    if (player == nullptr || IsMapLoadPending() || m_parts.IsLoadMapPending() || m_noDestinationShown ||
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
    player->SetPosition(landing);
    m_parts.PlaySound2D("enterworld");
}

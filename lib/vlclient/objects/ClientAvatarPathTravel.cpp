// The avatar's movements the player does not steer: the reactions to the world's trigger surfaces (a
// building's entrance, the orbital shuttle's ramp, a warpgate, a facility's barrier) and the travel along a
// building path.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "messages/AttachmentMessages.h"
#include "physics/Physics.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientBuilding.h"
#include "vlclient/vehicles/ClientWarpgate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// The trigger kinds of the world's surfaces.
constexpr int32_t kTriggerBuildingEntrance = 3;
constexpr int32_t kTriggerShuttleRamp = 4;
constexpr int32_t kTriggerWarpgate = 5;
constexpr int32_t kTriggerPassive = 6;
constexpr int32_t kTriggerInert = 7;

// The path travel: the largest turn per step (angle units), the advance per step (units) and the seconds
// after which the soldier is put at the end of a path he has not finished.
constexpr int32_t kPathTurnPerStep = 175;
constexpr float kPathSpeed = 0.5f;
constexpr float kPathTimeLimit = 15.0f;

// A full turn is 16384 units, a power of two, so this mask wraps an angle into 0 to 16383,
// negative ones included: -1 becomes 16383.
constexpr int32_t kAngleMask = 0x3FFF;
constexpr int32_t kFullTurn = 16384;
constexpr int32_t kQuarterTurn = 4096;
// About 2607.6 angle units to a radian.
constexpr float kUnitsPerRadian = kFullTurn / (2.0f * std::numbers::pi_v<float>);
// The held item's holster finishes at once when the soldier walks into the shuttle.
constexpr float kHolsterAtOnceSeconds = 60.0f;

// Gives the heading of a direction, counted from the x axis towards y. For (0, 1) that is 4096;
// for (0, -1) it is -4096, which the mask turns into 12288. A zero direction gives 0.
int32_t YawOf(float dx, float dy)
{
    return static_cast<int32_t>(std::lround(std::atan2(dy, dx) * kUnitsPerRadian)) & kAngleMask;
}

} // namespace

// Sorts the trigger surfaces by kind for the local player's avatar. An avatar already on a path
// gets true without any reaction, so a trigger met on the way cannot interrupt the travel.
bool ClientAvatar::StartPathTravel(const Vector3d& /*point*/, int32_t kind)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || avatar->mPathIndex != -1 || !IsLocalPlayer())
        return true;
    switch (kind) {
    case kTriggerPassive:
    case kTriggerInert:
        // These two kinds return before the arrival effect below, unlike unknown kinds.
        return false;
    case kTriggerShuttleRamp:
        // A soldier who already has a parent does not board again; the ramp is then treated like
        // an ordinary barrier.
        if (!HasParent())
            return BoardShuttle();
        break;
    case kTriggerBuildingEntrance:
        return EnterBuildingEntrance();
    case kTriggerWarpgate: {
        GameObjectManager* manager = avatar->mManager;
        GameObject* gate =
            manager != nullptr ? manager->FindNearestObject(avatar->mPosition, kGameObjectTypeWarpgate) : nullptr;
        auto* warpgate = gate != nullptr ? dynamic_cast<ClientWarpgate*>(gate->mClientObject) : nullptr;
        // True only when a gate was found and it is not blocking; either way no barrier effect is
        // started.
        return warpgate != nullptr && !warpgate->IsBlocking();
    }
    default:
        break;
    }
    // The effect is started only while the landing timer is negative.
    if (m_landingTimer < 0.0f)
        ArriveAtBarrier();
    return false;
}

// Finds the nearest shuttle, its nearest mount zone and a seat there, then mounts or asks the
// server to. It returns true on every way out, whether or not a seat was found.
bool ClientAvatar::BoardShuttle()
{
    Avatar* avatar = GetAvatar();
    GameObjectManager* manager = avatar->mManager;
    GameObject* found = manager != nullptr ? manager->FindNearestObjectOfClass(
                                                 avatar->mPosition, kGameObjectTypeFlightVehicle, "orbital_shuttle")
                                           : nullptr;
    // The kind is checked on the object itself before the cast, because everything below treats it
    // as a vehicle.
    if (found == nullptr || !found->IsKindOf(kGameObjectTypeFlightVehicle) ||
        static_cast<Vehicle*>(found)->GetVehicleKind() != kVehicleKindOrbitalShuttle)
        return true;
    auto* shuttle = static_cast<Vehicle*>(found);
    float distance = std::numeric_limits<float>::max();
    VehicleMountZone* zone = shuttle->FindNearestMountZone(avatar->mPosition, false, distance);
    // Done before a seat is chosen, so the hands are emptied even if none is found.
    if (avatar->GetHeldObject() != nullptr) {
        avatar->SetHeldObject(nullptr);
        if (EngineHandle* body = GetMeshSequence(0))
            ClientObjectHost::Get().GetEngine().ProcessAnims(body, kHolsterAtOnceSeconds);
    }
    VehicleSeat* seat = zone != nullptr ? zone->FindFreeMountPoint() : nullptr;
    // With no free seat the zone's first point is used instead; that can be null too, hence the
    // test that follows.
    if (seat == nullptr && zone != nullptr)
        seat = zone->GetPoint(0);
    if (seat == nullptr)
        return true;
    ClientObjectHost& host = ClientObjectHost::Get();
    // Without a connection the mount is carried out here and the shuttle takes the soldier's
    // empire. With one, only the request is sent and nothing changes locally.
    if (!host.IsConnected()) {
        host.MountVehicleLocally(GetGuid(), shuttle->GetGuid(), seat->mSlotIndex);
        shuttle->SetEmpire(avatar->mEmpire);
    } else if (VlComm* comm = host.GetComm()) {
        comm->SendMountVehicle(GetGuid(), shuttle->GetGuid(), static_cast<uint8_t>(seat->mSlotIndex));
    }
    return true;
}

bool ClientAvatar::EnterBuildingEntrance()
{
    Avatar* avatar = GetAvatar();
    ClientObjectHost& host = ClientObjectHost::Get();
    GameObjectManager* manager = avatar->mManager;
    GameObject* building =
        manager != nullptr ? manager->FindNearestObject(avatar->mPosition, kGameObjectTypeBuilding) : nullptr;
    if (building != nullptr && building->IsKindOf(kGameObjectTypeBuilding)) {
        // Kept beyond this call: FinishPathTravel looks at it when the soldier arrives.
        m_pathBuilding = building;
        if (HUD* hud = host.GetHud())
            hud->SetTrainingZoneVisible(true);
    }
    if (HasControlFlag(AvatarFlags::kControlAutorun)) {
        // Only heavy armour has to disengage first; if that fails, autorun stays on. For other
        // armour the second test is not reached.
        if (avatar->GetArmorType() != Avatar::kArmorHeavy || DisengageAutorun(true))
            SetControlFlag(AvatarFlags::kControlAutorun, false);
    }
    SetControlFlag(AvatarFlags::kControlAutorunDecelerating, false);

    // Put back out of the entrance, facing the path that leads in.
    if (GetPhysics() == nullptr)
        return true;
    float distanceSquared = 0.0f;
    const int32_t path = host.FindNearestBuildingPath(avatar->mPosition, distanceSquared);
    Vector3d first;
    Vector3d second;
    // The direction needs two points, so a shorter or unknown path leaves the soldier where he is.
    if (path < 0 || !host.GetBuildingPathPoint(path, 0, first) || !host.GetBuildingPathPoint(path, 1, second))
        return true;
    float lowest = second.z;
    Vector3d point;
    // The path's lowest height after the first point sets the vertical part of the push. Example:
    // with the first point at 10 and the others at 8 and 5, it is 10 - 5 = 5 and not 2, so a path
    // that descends pushes more steeply upwards.
    for (int32_t index = 2; host.GetBuildingPathPoint(path, index, point); ++index)
        lowest = std::min(lowest, point.z);
    Vector3d out{first.x - second.x, first.y - second.y, first.z - lowest};
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    // Coinciding points leave a zero vector, which means no push instead of a division by zero.
    if (length > 0.0f)
        out = {out.x / length, out.y / length, out.z / length};
    const float radius = avatar->GetRadius();
    // Moved by the avatar's own radius along the unit vector, then turned to look at the path's
    // first point from there.
    const Vector3d position = avatar->mPosition + Vector3d{out.x * radius, out.y * radius, out.z * radius};
    const Vector3d look = first - position;
    const int32_t yaw = YawOf(look.x, look.y);
    const int32_t pitch =
        static_cast<int32_t>(std::lround(std::atan2(look.z, std::hypot(look.x, look.y)) * kUnitsPerRadian)) &
        kAngleMask;
    // The body takes only the yaw; the pitch goes to the view, so the soldier stays upright while
    // looking up or down.
    PlaceAt(position, EulerAngles16{0, 0, yaw});
    avatar->SetViewAngles(0, pitch, 0);
    return true;
}

// Looks first for the nearest building that has barriers and then for the nearest barrier of that
// building alone. Buildings are compared by the squared distance to their position, which gives
// the same order without a square root.
void ClientAvatar::ArriveAtBarrier()
{
    Avatar* avatar = GetAvatar();
    GameObjectManager* manager = avatar->mManager;
    if (manager == nullptr)
        return;
    std::vector<GameObject*> buildings;
    manager->GetObjectsOfType(kGameObjectTypeBuilding, buildings);
    ClientBuilding* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (GameObject* building : buildings) {
        auto* client = building != nullptr ? dynamic_cast<ClientBuilding*>(building->mClientObject) : nullptr;
        if (client == nullptr || client->GetBarriers().empty())
            continue;
        const Vector3d d = building->mPosition - avatar->mPosition;
        const float distanceSquared = d.x * d.x + d.y * d.y + d.z * d.z;
        if (distanceSquared < best) {
            best = distanceSquared;
            nearest = client;
        }
    }
    Vector3d position;
    EulerAngles16 angles;
    InternedName effect("");
    if (nearest == nullptr || !nearest->FindNearestBarrier(avatar->mPosition, position, angles, effect))
        return;
    // The barrier's angle is turned by a quarter to get the effect's direction: an angle of 0
    // becomes 4096 units, half of pi, and so the direction (0, 1, 0).
    const float yaw = static_cast<float>((angles.z + kQuarterTurn) & kAngleMask) / kUnitsPerRadian;
    SetArrivalEffect(effect, position, {std::cos(yaw), std::sin(yaw), 0.0f});
}

// Moves the travel on by one step. The first call only puts the soldier at the start of the path,
// and the following ones advance him until the path ends or the time runs out. Both endings go
// through FinishPathTravel, which clears the state for the next travel.
void ClientAvatar::UpdatePathTravel(float seconds)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    SetStateFlag(AvatarFlags::kStateOnBuildingPath, true);
    const int32_t path = avatar->mPathIndex;

    if (!m_pathStarted) {
        Vector3d from;
        Vector3d to;
        // At least two points are needed for a heading. On a path of five points the travel
        // forwards starts at 0 facing 1, and backwards at 4 facing 3.
        const int32_t count = host.GetBuildingPathPointCount(path);
        const bool known = count >= 2 && host.BeginBuildingPathTravel(path, !m_pathBackwards) &&
                           host.GetBuildingPathPoint(path, m_pathBackwards ? count - 1 : 0, from) &&
                           host.GetBuildingPathPoint(path, m_pathBackwards ? count - 2 : 1, to);
        if (!known) {
            // A path this map does not have: the travel is over before it starts.
            avatar->mPathIndex = -1;
            SetStateFlag(AvatarFlags::kStateOnBuildingPath, false);
            return;
        }
        m_pathTime = 0.0f;
        m_pathStarted = true;
        const int32_t yaw = YawOf(to.x - from.x, to.y - from.y);
        // Held movement and turn keys are dropped, so they do not steer against the path.
        m_moveKeys = {};
        SetControlFlag(AvatarFlags::kControlTurnLeft | AvatarFlags::kControlTurnRight, false);
        avatar->ClearViewAngles();
        if (avatar->IsCrouching())
            avatar->ClearCrouching();
        PlaceAt(from, EulerAngles16{0, 0, yaw});
        return;
    }

    Vector3d position = avatar->mPosition;
    int32_t yaw = avatar->mOrientation.z & kAngleMask;
    // The step has a fixed length and does not grow with the seconds passed in; those count only
    // towards the time limit.
    const bool ended = host.AdvanceBuildingPath(position, yaw, kPathTurnPerStep, kPathSpeed);
    m_pathTime += seconds;
    if (!ended) {
        if (m_pathTime < kPathTimeLimit) {
            PlaceAt(position, EulerAngles16{0, 0, yaw});
            const EulerAngles16 view = avatar->GetViewAngles();
            // The view follows the path's yaw while its other two angles stay as they were.
            avatar->SetViewAngles(view.x, view.y, yaw);
            return;
        }
        // Too long on the way: put at the end.
        const int32_t count = host.GetBuildingPathPointCount(path);
        Vector3d end;
        // Backwards the end is point 0, forwards the last one. If the point cannot be read, the
        // travel still finishes, at the place reached so far.
        if (host.GetBuildingPathPoint(path, m_pathBackwards ? 0 : count - 1, end))
            PlaceAt(end, EulerAngles16{});
    }
    FinishPathTravel(path);
}

// Ends the travel whichever way it came about. An object to be mounted takes precedence over the
// building, and the server hears of it only when connected.
void ClientAvatar::FinishPathTravel(int32_t path)
{
    Avatar* avatar = GetAvatar();
    ClientObjectHost& host = ClientObjectHost::Get();
    SetStateFlag(AvatarFlags::kStateOnBuildingPath, false);
    if (m_pathObject != nullptr) {
        m_pathMountIndex = path;
        if (host.IsConnected())
            if (VlComm* comm = host.GetComm()) {
                DelayedPathMountMessage message(GetGuid(), m_pathObject->GetGuid(), path, true);
                comm->Send(message, true);
            }
    } else if (m_pathBuilding != nullptr) {
        if (!m_pathBackwards) {
            if (HUD* hud = host.GetHud())
                hud->SetTrainingZoneVisible(true);
        } else {
            // On the way out the building is forgotten; after the way in it is kept.
            m_pathBuilding = nullptr;
        }
    }
    // Saved before the index is cleared. The -1 is what lets StartPathTravel react to triggers
    // again, and clearing the started flag makes the next travel begin at its own first point.
    if (avatar->mPathIndex >= 0)
        avatar->mPreviousPathIndex = avatar->mPathIndex;
    avatar->mPathIndex = -1;
    m_pathStarted = false;
    avatar->ClearViewAngles();
}

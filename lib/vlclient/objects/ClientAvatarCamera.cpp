// Where the camera looks from for a soldier: its eye, or the place one of its states puts the camera (a guided
// shot, a vehicle carried out of a flight vehicle, a building path, the seat sequences, the bail-out).
#include "game_objects/model/Avatar.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientAvatarHost.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/CameraManager.h"

#include <cmath>
#include <limits>

namespace {

constexpr float kEyeHeight = 1.6f;
// The special states that place the camera around a vehicle or the falling soldier.
constexpr int32_t kStateMounting = 2;
constexpr int32_t kStateDismounting = 3;
constexpr int32_t kStateBailing = 4;
constexpr int32_t kStateBailIdle = 144;
constexpr int32_t kStateBailLanding = 145;
// A carried vehicle's cargo point open for unloading.
constexpr uint32_t kCargoUnloading = 5;
// The unloading camera stands this far beyond the carried vehicle's radius from the carrier's exit bone.
constexpr float kUnloadingCameraMargin = 4.0f;
// A building path is watched from this far behind its first point.
constexpr float kPathCameraDistance = 7.5f;
// Without a seat, the vehicle watched is the nearest one this close.
constexpr float kNearbyVehicleRange = 15.0f;
// The falling soldier is watched from this far.
constexpr float kBailCameraRadius = 6.0f;
constexpr float kUnitsPerRadian = 2607.5945f;
constexpr int32_t kAngleMask = 0x3fff;

int32_t YawAlong(float dx, float dy)
{
    return static_cast<int32_t>(std::lround(std::atan2(dy, dx) * kUnitsPerRadian)) & kAngleMask;
}

// The camera moved by the radius around the point, in the sector's direction from the yaw, facing back, and
// raised to eye height.
void Orbit(const Vector3d& centre, int32_t yaw, float sector, float radius, Vector3d& eye, EulerAngles16& angles)
{
    eye = centre;
    angles = {0, 0, yaw};
    CameraManager::OffsetViewpoint(eye, angles, sector, radius);
    eye.z += kEyeHeight;
}

} // namespace

bool ClientAvatar::GetEyePoint(Vector3d& eye, EulerAngles16& angles)
{
    GameObject* generic = GetGameObject();
    if (ClientGameObject* container = GetParent())
        container->GetPassengerEyePoint(generic, eye, angles);
    else
        ClientGameObject::GetHeadPosition(eye, angles);
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return false;

    if (GameObject* guided = avatar->GetGuidedObject(); guided != nullptr && !guided->IsDestroyed()) {
        eye = guided->mPosition;
        int32_t yaw = 0;
        int32_t pitch = 0;
        CameraManager::AnglesToward(eye, eye + guided->mVelocity, yaw, pitch);
        angles = {0, pitch, yaw};
        return true;
    }

    ClientAvatarHost& avatarHost = ClientAvatarHost::Get();
    const int32_t mode = avatarHost.GetCameraMode();
    const EulerAngles16& view = avatar->GetViewAngles();
    // On foot every chase camera follows where the soldier looks, as the plain chase does: the head turns
    // ahead of the body, and a driver's chase, which follows the vehicle, has no vehicle to follow.
    const bool chase = mode == CameraManager::kChase || mode == CameraManager::kChaseGunner ||
                       (mode == CameraManager::kChaseDriver && GetParent() == nullptr);
    if (chase)
        angles.x = angles.y = 0;
    if (mode == CameraManager::kFirstPerson || chase) {
        angles.x += view.x;
        angles.y += view.y;
        angles.z += view.z;
    }
    if (avatarHost.IsViewBobEnabled())
        eye.z += std::cos(2.0f * m_bobPhase) * 0.01f;
    eye.z += m_crouchEyeOffset;

    if (GameObject* vehicle = HasParent() ? generic->mParent : nullptr;
        vehicle != nullptr && vehicle->mParent != nullptr && vehicle->mParent->IsKindOf(kGameObjectTypeFlightVehicle))
        return GetUnloadingEyePoint(*vehicle, eye, angles);

    if (GetPathEyePoint(eye, angles))
        return true;

    if (m_specialState == kStateMounting || m_specialState == kStateDismounting || m_specialState == kStateBailing ||
        HasStateFlag(AvatarFlags::kStateDismountRequested | AvatarFlags::kStateDismountSent) ||
        m_ridingObject != nullptr) {
        GameObject* vehicle = SeatSequenceVehicle();
        if (vehicle != nullptr && vehicle->IsKindOf(kGameObjectTypeVehicle)) {
            GameObject* orbited = vehicle->mParent != nullptr && vehicle->mParent->IsKindOf(kGameObjectTypeVehicle)
                                      ? vehicle->mParent
                                      : vehicle;
            Orbit(orbited->mPosition, orbited->mOrientation.z, m_mountCameraSector, m_mountCameraRadius, eye, angles);
            if (m_specialState == kStateDismounting)
                m_lastSeat = -1;
        } else if (!LookAtHeadFrom(m_seatExitPosition, eye, angles)) {
            eye = generic->mPosition;
        }
        return true;
    }

    if (m_specialState == kStateBailIdle || m_specialState == kStateBailLanding) {
        Orbit(generic->mPosition, generic->mOrientation.z, 0.0f, kBailCameraRadius, eye, angles);
        return true;
    }
    return false;
}

GameObject* ClientAvatar::SeatSequenceVehicle()
{
    GameObject* generic = GetGameObject();
    if (generic->mParent != nullptr && generic->mParent->IsKindOf(kGameObjectTypeVehicle))
        return generic->mParent;
    if (m_ridingObject != nullptr && m_ridingObject->GetGameObject() != nullptr)
        return m_ridingObject->GetGameObject();
    GameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
    if (manager == nullptr)
        return nullptr;
    GameObject* nearest = nullptr;
    float nearestSquared = std::numeric_limits<float>::max();
    for (GameObjectTypeId type : {kGameObjectTypeVehicle, kGameObjectTypeFlightVehicle, kGameObjectTypeHoverVehicle}) {
        GameObject* found = manager->FindNearestObjectWithin(generic->mPosition, type, kNearbyVehicleRange);
        if (found == nullptr)
            continue;
        const float squared = found->mPosition.DistanceSquared(generic->mPosition);
        if (nearest == nullptr || squared < nearestSquared) {
            nearest = found;
            nearestSquared = squared;
        }
    }
    return nearest;
}

bool ClientAvatar::LookAtHeadFrom(const Vector3d& from, Vector3d& eye, EulerAngles16& angles)
{
    EngineHandle* body = GetMeshSequence(0);
    if (body == nullptr)
        return false;
    eye = from;
    Vector3d head = GetGameObject()->mPosition;
    ClientObjectHost::Get().GetEngine().GetBonePos(body, m_headBoneIndex, head);
    int32_t yaw = 0;
    int32_t pitch = 0;
    CameraManager::AnglesToward(from, head, yaw, pitch);
    angles = {0, pitch, yaw};
    return true;
}

bool ClientAvatar::GetPathEyePoint(Vector3d& eye, EulerAngles16& angles)
{
    Avatar* avatar = GetAvatar();
    int32_t path = avatar != nullptr && !HasParent() ? avatar->mPathIndex : -1;
    if (path < 0)
        path = m_pathWatchIndex;
    if (path < 0)
        return false;
    ClientObjectHost& host = ClientObjectHost::Get();
    Vector3d first;
    Vector3d second;
    if (!host.GetBuildingPathPoint(path, 0, first) || !host.GetBuildingPathPoint(path, 1, second))
        return false;
    Vector3d along{second.x - first.x, second.y - first.y, 0.0f};
    const float length = along.Length();
    if (length > 0.0f)
        along = along.Scaled(1.0f / length);
    eye = first - along.Scaled(kPathCameraDistance);
    eye.z = first.z + kEyeHeight;
    angles = {0, 0, YawAlong(along.x, along.y)};
    return true;
}

bool ClientAvatar::GetUnloadingEyePoint(GameObject& vehicle, Vector3d& eye, EulerAngles16& angles)
{
    auto& carrier = static_cast<Vehicle&>(*vehicle.mParent);
    const CargoMountPoint* cargo = carrier.GetCargoMountPointOfChild(&vehicle);
    if (cargo == nullptr || cargo->mState != kCargoUnloading)
        return false;
    ClientGameObject* carrierClient = carrier.mClientObject;
    EngineHandle* package = carrierClient != nullptr ? carrierClient->GetEffectPackage(0) : nullptr;
    if (package == nullptr) {
        LookAtHeadFrom(m_seatExitPosition, eye, angles);
        return true;
    }
    float distance = std::numeric_limits<float>::max();
    const VehicleMountZone* zone = carrier.FindNearestMountZone(GetGameObject()->mPosition, false, distance);
    if (zone == nullptr)
        return true;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const int32_t bone = engine.GetBoneIndex(package, zone->GetName());
    Vector3d exit;
    if (bone < 0 || !engine.GetBonePos(package, bone, exit))
        return true;
    Vector3d root = carrier.mPosition;
    engine.GetBonePos(package, 0, root);
    Vector3d away{exit.x - root.x, exit.y - root.y, 0.0f};
    const float length = away.Length();
    if (length > 0.0f)
        away = away.Scaled(1.0f / length);
    const float radius = vehicle.GetRadius();
    eye = exit + away.Scaled(radius + kUnloadingCameraMargin);
    eye.z = GetGroundHeight(root, true) + radius;
    angles = {0, 0, YawAlong(-away.x, -away.y)};
    m_seatExitPosition = eye;
    return true;
}

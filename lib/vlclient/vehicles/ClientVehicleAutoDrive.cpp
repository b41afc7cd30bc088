// The client vehicle driving itself out of a building: the exit path found when the player takes the driver's
// seat inside one, the steps along it once the mount is over, and the physics hold while it runs.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_objects/model/GOS_IsCloaking.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "physics/Physics.h"
#include "physics/PhysicsFactory.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>
#include <cmath>

namespace {

// An exit path counts when its first point lies within 30 units of the vehicle.
constexpr float kExitPathReachSquared = 900.0f;
// How far ahead a wheeled vehicle looks along the path (angle units); a treaded one turns on the spot and
// looks less far.
constexpr int32_t kWheeledLookahead = 4096;
constexpr int32_t kTreadedLookahead = 2730;
// Past this long on its way the vehicle is put at the path's end (on the last segment) or given back to its
// driver where it stands (blocked before it).
constexpr float kGiveUpSeconds = 25.0f;

void ShowAutoDriveMessage(const char* key)
{
    if (HUD* hud = ClientObjectHost::Get().GetHud())
        hud->ShowLocalizedMessage(key);
}

} // namespace

float ClientVehicle::AutoDriveThrottleLimit(float curvature)
{
    if (curvature > 0.05f)
        return 0.25f;
    if (curvature > 0.025f)
        return 0.45f;
    return 0.65f;
}

void ClientVehicle::StartExitPath()
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || IsOutside())
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    float distanceSquared = 0.0f;
    const int32_t path = host.FindNearestBuildingPath(vehicle->mPosition, distanceSquared);
    if (path == -1 || distanceSquared > kExitPathReachSquared || !host.BeginBuildingPath(path))
        return;
    vehicle->mAutoDrivePath = path;
    SetStateFlag(kStateAutoDriveOut | kStateAutoDriveStartPending, true);
}

void ClientVehicle::OnDriverMountFinished()
{
    SetStateFlag(kStateHasDriver | kStateAutoDriveReady, true);
    RefreshFirstPersonHiding();
}

void ClientVehicle::UpdateAutoDrive(float seconds)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    Physics* physics = GetPhysics();
    PhysicsFactory* factory = ClientObjectHost::Get().GetPhysicsFactory();
    if (vehicle->mAutoDrivePath != -1) {
        m_autoDriveRunning = true;
        if (IsPlayersOwnVehicle()) {
            AutoDriveStep(seconds);
        } else if (physics != nullptr) {
            // Somebody else's vehicle on its way out: held in the simulation wherever it is.
            physics->SetReleaseMark(false);
            if (factory != nullptr)
                factory->RegisterForStepping(physics);
        }
    }
    if (m_autoDriveRunning && vehicle->mAutoDrivePath == -1) {
        m_autoDriveRunning = false;
        if (physics != nullptr) {
            // A training mission holds its vehicles throughout.
            physics->SetReleaseMark(!ClientObjectHost::Get().IsTrainingMode());
            if (factory != nullptr)
                factory->UnregisterForStepping(physics);
        }
    }
}

void ClientVehicle::AutoDriveStep(float seconds)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || !HasStateFlag(kStateAutoDriveOut) || !HasStateFlag(kStateAutoDriveReady))
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    Physics* physics = GetPhysics();
    SetControlsLimited(true);
    if (HasStateFlag(kStateAutoDriveStartPending)) {
        SetStateFlag(kStateAutoDriveStartPending, false);
        m_autoDriveTime = 0.0f;
        if (PhysicsFactory* factory = host.GetPhysicsFactory(); factory != nullptr && physics != nullptr)
            factory->RegisterForStepping(physics);
    }
    m_driveFlags &= ~(kDriveSteerLeft | kDriveSteerRight | kDriveForward | kDriveReverse | kDriveCruise);
    const int32_t lookahead = IsTreaded() ? kTreadedLookahead : kWheeledLookahead;
    const ClientObjectHost::BuildingPathStep step =
        host.StepBuildingPath(vehicle->mAutoDrivePath, vehicle->mPosition, vehicle->mOrientation, lookahead);
    if (!step.ended) {
        m_autoDriveTime += seconds;
        if (m_autoDriveTime > kGiveUpSeconds) {
            // Stuck on the last segment, short of the way out: put at the end. Stuck before it, the way is
            // blocked: the driver takes over where the vehicle stands rather than be held for good.
            if (step.lastSegment) {
                if (physics != nullptr && IsSimulated(physics)) {
                    physics->WarpToPosition(step.end);
                    physics->SetVelocityVector({});
                }
                vehicle->SetPosition(step.end);
            }
        } else {
            ShowAutoDriveMessage("@AutoDrivingOutOfBldg");
            const float curvature =
                std::fabs(static_cast<float>(step.turn) / static_cast<float>(lookahead));
            m_targetThrottle = std::min(m_targetThrottle + seconds, AutoDriveThrottleLimit(curvature));
            const float steer = step.turn < 0 ? -curvature : curvature;
            SetSteeringInput(steer);
            m_driveFlags |= kDriveForward;
            if (step.turn > 0)
                m_driveFlags |= kDriveSteerLeft;
            else if (step.turn < 0)
                m_driveFlags |= kDriveSteerRight;
            return;
        }
    }
    ShowAutoDriveMessage("@DriverNowHasControl");
    vehicle->mAutoDrivePath = -1;
    SetStateFlag(kStateAutoDriveOut, false);
    SetControlsLimited(false);
    VlComm* comm = host.GetComm();
    if (comm == nullptr)
        return;
    GOS_IsCloaking* cloak = GOS_IsCloaking::From(vehicle->mStates.GetState(kStateCloaking));
    const auto cloakValue = static_cast<uint8_t>(cloak != nullptr ? std::clamp(cloak->GetLevel(), 0, 255) : 0);
    comm->SendVehicleState(vehicle->GetGuid(), m_agreementId, vehicle->GetPosition(), vehicle->GetAngles(),
                           vehicle->mSteeringInput, vehicle->mBrake, vehicle->GetVelocity(), 0,
                           vehicle->IsCloaking(), cloakValue, vehicle->mAutoDrivePath, vehicle->GetHitMask());
}

// The client vehicle's drive: the wheel steering, the throttle ramp and slope penalty, the wheel motors of a
// locally driven vehicle and of one the server moves, the choice between the two behaviours and the frame's
// update.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/ClientWheelProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "physics/Physics.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/vehicles/ClientWheel.h"
#include "vlclient/vehicles/LocalVehicleBehavior.h"
#include "vlclient/vehicles/NetworkVehicleBehavior.h"
#include "vlclient/vehicles/SafeDiv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A full turn is 16384 angle units, so one radian is 16384 / 6.2831853 of them and one degree
// 16384 / 360.
constexpr float kRadiansToUnits = 2607.5945f;
constexpr float kUnitsToRadians = 6.2831853f / 16384.0f;
constexpr float kDegreesToUnits = 45.511112f;
// A target throttle within this of 0 counts as none.
constexpr float kThrottleDeadZone = 0.01f;
constexpr float kGravity = 9.81f;
// The wheel motors of a vehicle the server moves.
constexpr float kServerWheelPower = 10000.0f;
// Compared with the squared speed, so it stands for a speed of about 0.03.
constexpr float kRestVelocitySquared = 0.001f;
// A divisor of 0 in a definition makes the step whole at once.
constexpr float kWholeStep = 2.0f;
// Turns per radian.
constexpr float kTurnsPerRadian = 0.15915494f;

int32_t SignedAngle(int32_t angle)
{
    // The result lies in -8192 to 8191: 16000 becomes -384, and 8192 becomes -8192. Without this a
    // slight tilt below 0 would read as nearly a full turn.
    const int32_t wrapped = angle & 16383;
    return wrapped >= 8192 ? wrapped - 16384 : wrapped;
}

// The wheel's turn rate per unit of ground speed: its direction over its radius (the physics wheel's when
// known).
float SpinFactor(const ClientWheel& wheel)
{
    // The wheel's own size wins when it is known and positive, then the definition's radius, then
    // 1. With direction 1 and radius 0.5 the factor is 2, so a ground speed of 10 asks for 20
    // radians a second.
    const ClientWheelProperties* definition = wheel.GetDefinition();
    const float direction = definition != nullptr ? definition->direction : 1.0f;
    const float radius = wheel.size != ClientWheel::kUnknownSize && wheel.size > 0.0f
                             ? wheel.size
                             : (definition != nullptr ? definition->radius : 1.0f);
    return SafeDiv(direction, radius, 0.0f);
}

} // namespace

// ---- Velocity and axes ----

bool ClientVehicle::IsSimulated(Physics* physics)
{
    // A null body counts as not simulated, so callers may use the pointer once this has returned
    // true.
    return physics != nullptr && (physics->IsActive() || physics->IsEnabled());
}

Vector3d ClientVehicle::GetForwardAxis()
{
    // The model's forward is +y, turned by the object's orientation. Without an object the
    // unturned axis is returned, so callers still get a unit vector.
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return {0.0f, 1.0f, 0.0f};
    const EulerAngles16& angles = generic->mOrientation;
    Matrix rotation;
    MatrixFromEuler(rotation, static_cast<float>(SignedAngle(angles.x)) * kUnitsToRadians,
                    static_cast<float>(SignedAngle(angles.y)) * kUnitsToRadians,
                    static_cast<float>(SignedAngle(angles.z)) * kUnitsToRadians);
    Vector3d forward;
    rotation.TransformNormal({0.0f, 1.0f, 0.0f}, forward);
    return forward;
}

void ClientVehicle::SetVehicleVelocity(const Vector3d& velocity)
{
    // The velocity is kept in the base class and in the game object, and the forward speed is
    // derived from it. Setting it through this method keeps the three in step. The forward speed
    // is negative when the vehicle moves backward.
    SetVelocity(velocity);
    if (GameObject* generic = GetGameObject())
        generic->mVelocity = velocity;
    m_forwardSpeed = Dot(GetForwardAxis(), velocity);
}

// ---- Steering and throttle ----

void ClientVehicle::StepSteering(float seconds)
{
    Vehicle* vehicle = GetVehicle();
    if (m_wheels.empty() || vehicle == nullptr || m_definition == nullptr)
        return;
    const ClientVehicleProperties& definition = *m_definition;
    float allowed = definition.maxwheelwhenstopped_radians;
    // The lock narrows as speed grows, except under the brake, which gives the full standing lock.
    // With 0.6 standing, 0.1 at full speed and half of the top speed, the share is 0.5 and the
    // lock 0.35.
    if (!vehicle->mBrake) {
        const float share =
            std::max(1.0f - SafeDiv(std::fabs(m_forwardSpeed), definition.maxforward, 0.0f), 0.0f);
        allowed = share * (definition.maxwheelwhenstopped_radians - definition.maxwheelatfullspeed_radians) +
                  definition.maxwheelatfullspeed_radians;
    }
    const auto target = static_cast<int32_t>(std::lround(allowed * vehicle->mSteeringInput * kRadiansToUnits));
    // The step scales with the allowed lock, so reaching it takes secondstomaxwheel at any speed.
    // With a lock of 0.35, half a second to reach it and a frame of 0.05 seconds, the target is
    // 913 units and the step 91.
    const float rate = SafeDiv(1.0f, definition.secondstomaxwheel, 10000.0f);
    const auto step = static_cast<int32_t>(std::lround(allowed * rate * seconds * kRadiansToUnits));
    for (const std::unique_ptr<ClientWheel>& wheel : m_wheels) {
        if (!wheel->steers)
            continue;
        // Steered the other way, a wheel takes its angle to the new side at once, as far as the new side
        // asks: swinging through the whole lock would keep the vehicle turning the old way after the keys
        // changed.
        if ((wheel->steeringAngle > 0 && target < 0) || (wheel->steeringAngle < 0 && target > 0))
            wheel->steeringAngle =
                std::abs(wheel->steeringAngle) <= std::abs(target) ? -wheel->steeringAngle : target;
        // After a change of side the wheel goes on from its mirrored angle: from 300 with a target
        // of -913 it is set to -300 and steps on, while with a target of -100 it is there already.
        wheel->steeringAngle = StepToward(wheel->steeringAngle, target, step);
        m_steeringAngle = wheel->steeringAngle;
    }
}

float ClientVehicle::GetTorqueIncrement(float seconds)
{
    // Returns the change for this frame and leaves both throttles alone; DriveModel adds it.
    const float target = m_targetThrottle;
    const float current = m_currentThrottle;
    float step = 0.0f;
    if (m_definition == nullptr)
        return target - current;
    const ClientVehicleProperties& definition = *m_definition;
    const float reverseStep = SafeDiv(seconds, definition.secondstofullreversethrottle, kWholeStep);
    if (target > kThrottleDeadZone) {
        // Lists of unequal length: the shorter one's points.
        const size_t points = std::min(definition.throttlevalue.size(), definition.secondstothrottle.size());
        if (points > 0) {
            // Finds the first point above the current throttle, or the last point, so the values
            // are expected to rise. With values 0.3 and 1.0 over 1 and 4 seconds, a throttle of
            // 0.5 lies in the second stretch, and a frame of 0.05 seconds adds 0.7 * 0.05 / 4 =
            // 0.00875.
            size_t i = 0;
            while (i + 1 < points && definition.throttlevalue[i] <= current)
                ++i;
            const float height =
                i == 0 ? definition.throttlevalue[0] : definition.throttlevalue[i] - definition.throttlevalue[i - 1];
            step = SafeDiv(height * seconds, definition.secondstothrottle[i], kWholeStep);
        } else {
            step = SafeDiv(seconds, definition.secondstofullthrottle, kWholeStep);
        }
    } else if (target < -kThrottleDeadZone) {
        step = -reverseStep;
    } else {
        // With no throttle wanted, the value returns to the target from either side at the reverse
        // rate.
        step = current > target ? -reverseStep : reverseStep;
    }
    // A step that would pass the target is cut to the remaining difference. The same happens when
    // the throttle already lies beyond the target: easing off from 0.8 to 0.5 gives -0.3 in one
    // frame, with no ramp.
    if ((step > 0.0f && (current + step > target || current > target)) ||
        (step < 0.0f && (current + step < target || current < target)))
        return target - current;
    return step;
}

float ClientVehicle::GetInclineFactor(float seconds)
{
    GameObject* generic = GetGameObject();
    Vehicle* vehicle = GetVehicle();
    if (generic == nullptr || vehicle == nullptr || m_definition == nullptr)
        return 1.0f;
    const ClientVehicleProperties& definition = *m_definition;
    const auto maxAngle = static_cast<int32_t>(std::lround(definition.maxinclineangle * kDegreesToUnits));
    const auto minAngle = static_cast<int32_t>(std::lround(definition.mininclineangle * kDegreesToUnits));
    // The clamp keeps the pitch share within 1, so the penalty can take the whole drive but not
    // turn it round.
    const int32_t pitch = std::clamp(SignedAngle(generic->mOrientation.y), -std::abs(maxAngle), std::abs(maxAngle));
    const float limit = definition.secondstilinclinepenaltykicksin;
    const float throttle = m_currentThrottle;
    const bool steep = std::abs(pitch) > minAngle;
    if ((throttle > 0.0f && pitch < -minAngle) || (throttle < 0.0f && pitch > minAngle)) {
        // A vehicle on an automatic path is spared the penalty, and its penalty time stays as it
        // is.
        if (vehicle->mAutoDrivePath != -1)
            return 1.0f;
        m_inclinePenaltyTime = steep ? std::min(m_inclinePenaltyTime + seconds, limit) : 0.0f;
        // The penalty grows with the time spent on the slope; a limit of practically 0 applies it
        // in full and avoids the division. At full forward throttle, with half the time gone and
        // the pitch at minus half the maximum, u is -0.25 and the result 0.75.
        const float ramp = limit <= 0.0001f ? 1.0f : m_inclinePenaltyTime / limit;
        const float u = ramp * SafeDiv(static_cast<float>(pitch), static_cast<float>(maxAngle), 0.0f);
        return throttle < 0.0f ? throttle * (1.0f - u) : throttle * (u + 1.0f);
    }
    // No penalty applies now, but the time still builds up on a steep slope, so turning the
    // throttle against it later starts with part of the penalty in place. On gentler ground it
    // drains as fast as it grew.
    m_inclinePenaltyTime =
        steep ? std::min(m_inclinePenaltyTime + seconds, limit) : std::max(m_inclinePenaltyTime - seconds, 0.0f);
    return 1.0f;
}

// ---- The wheel motors ----

void ClientVehicle::DriveModel(float seconds, bool forced)
{
    Physics* physics = GetPhysics();
    Vehicle* vehicle = GetVehicle();
    if (!IsSimulated(physics) || vehicle == nullptr || m_definition == nullptr)
        return;
    // A body that has drive physics is left alone here unless the caller forces it, as
    // OnBehaviourUpdate does.
    if (HasDrivePhysics() && !forced)
        return;
    const ClientVehicleProperties& definition = *m_definition;
    if (HasStateFlag(kStateDisabledByWater))
        m_targetThrottle = 0.0f;
    UpdateAutoDrive(seconds);
    // Falling after it was let go in the air, the vehicle keeps level on its heading until it lands.
    if (HasStateFlag(kStateBailFlashPending)) {
        physics->SetOrientation(EulerAngles16{0, 0, vehicle->mOrientation.z});
        physics->ConstrainOrientation(1.0f, 1.0f, 1.0f);
    }

    // The speed is read back from the body first, because the steering share further down needs
    // this frame's forward speed.
    Vector3d velocity;
    physics->GetVelocityVector(velocity);
    vehicle->mVelocity = velocity;
    m_forwardSpeed = Dot(GetForwardAxis(), velocity);

    // The throttle lands on its target exactly when the step reaches it.
    const float increment = GetTorqueIncrement(seconds);
    m_currentThrottle = increment == m_targetThrottle - m_currentThrottle ? m_targetThrottle
                                                                          : m_currentThrottle + increment;
    // Comes after the ramp, since the slope factor reads the new current throttle and its sign.
    const float incline = GetInclineFactor(seconds);
    // The torque does not depend on the throttle. The throttle sets the speed asked of the wheels,
    // and the torque is what they may use to get there.
    const float driveTorque = std::fabs(definition.throttletorque) + definition.idletorque;
    const float topSpeed = m_currentThrottle > 0.0f ? definition.maxforward : definition.maxreverse;
    // The slope factor can carry the throttle's sign. Without the absolute value the two minus
    // signs of a penalised reverse would cancel and drive the vehicle forward.
    const float wheelSpeed = std::fabs(incline) * m_currentThrottle * topSpeed;

    const float steer = vehicle->mSteeringInput;
    const float share = std::max(1.0f - SafeDiv(std::fabs(m_forwardSpeed), definition.maxforward, 0.0f), 0.0f);
    float treadTurnSpeed = 0.0f;
    if (steer != 0.0f) {
        treadTurnSpeed =
            share * (definition.maxwheelwhenstopped_radians - definition.maxwheelatfullspeed_radians) +
            definition.maxwheelatfullspeed_radians;
        // While steering is held, m_throttleRampTime builds the tread turn up: after 0.25 of 0.5
        // seconds, half of the turn speed is used.
        if (definition.secondstomaxwheel > 0.0f) {
            m_throttleRampTime = std::min(m_throttleRampTime + seconds, definition.secondstomaxwheel);
            treadTurnSpeed *= m_throttleRampTime / definition.secondstomaxwheel;
        }
    }
    // Power and water scale the speed but not the torque, so an unpowered vehicle asks its wheels
    // for speed 0 with the torque still applied.
    const float powered = vehicle->IsPowered() ? 1.0f : 0.0f;
    const float waterFactor = GetWaterFactor();
    for (const std::unique_ptr<ClientWheel>& wheel : m_wheels) {
        // Wheels without a physics model have no motor to set.
        if (wheel->wheelModel == nullptr)
            continue;
        if (wheel->steers)
            physics->SetModelSteeringAngle(wheel->wheelModel,
                                           static_cast<float>(wheel->steeringAngle & 16383) * kUnitsToRadians);
        float speed = 0.0f;
        float torque = 0.0f;
        // The brake asks for speed 0 with the brake torque, plus the drive torque on driven
        // wheels. Clearing the throttle here does not alter the wheel speed worked out above, so
        // wheels without brakes feel it from the next frame.
        if (vehicle->mBrake && wheel->brakes) {
            m_currentThrottle = 0.0f;
            torque = definition.braketorque + (wheel->drives ? driveTorque : 0.0f);
        } else {
            speed = SpinFactor(*wheel) * wheelSpeed;
            torque = wheel->drives ? driveTorque : 0.0f;
            const ClientWheelProperties* wheelDefinition = wheel->GetDefinition();
            // Treads turn the vehicle by running against each other: at steering 1 the left one
            // gains the turn speed and the right one loses it. The extra torque fades to nothing
            // at full forward speed.
            if (wheelDefinition != nullptr && wheelDefinition->tread != 0) {
                speed += (wheelDefinition->righttread ? -1.0f : 1.0f) * treadTurnSpeed * steer;
                torque += definition.treadturntorque * share;
            }
        }
        // Comes last so that it overrides brake and treads alike: a fixed vehicle gets neither
        // speed nor torque.
        if (definition.fixed) {
            speed = 0.0f;
            torque = 0.0f;
        }
        wheel->driveState = {powered * waterFactor * speed, torque};
        physics->SetModelDesiredVelocityAndPower(wheel->wheelModel, wheel->driveState[0], wheel->driveState[1]);
    }
    // The pull acts along -z on top of the normal gravity: a mass of 1000 with a share of 0.5
    // gives a force of -4905.
    if (HasStateFlag(kStateExtraGravity))
        if (PhysicsPart* root = GetRootBodyIndex())
            physics->AddModelForce(root, 0.0f, 0.0f,
                                   definition.mass * definition.additionalgravityforcepercentage * -kGravity);
}

void ClientVehicle::UpdateDrive(float seconds, bool forced)
{
    if (IsSimulated(GetPhysics()))
        DriveModel(seconds, forced);
}

void ClientVehicle::ApplyWheelDrive(float seconds)
{
    // The reverse of DriveModel: the wheels follow the speed the vehicle already has, and no
    // throttle is involved.
    Vehicle* vehicle = GetVehicle();
    Physics* physics = GetPhysics();
    if (vehicle == nullptr || m_definition == nullptr)
        return;
    const bool active = IsSimulated(physics);
    // Without a simulated body the velocity and forward speed stay as they were last set, and the
    // wheels still turn by them below.
    if (active) {
        Vector3d velocity;
        GetVelocity(velocity);
        if (Dot(velocity, velocity) < kRestVelocitySquared)
            velocity = {};
        vehicle->mVelocity = velocity;
        m_forwardSpeed = Dot(GetForwardAxis(), velocity);
    }
    const bool driven = vehicle->HasDriver();
    for (const std::unique_ptr<ClientWheel>& wheel : m_wheels) {
        const float spin = SpinFactor(*wheel);
        if (active && wheel->wheelModel != nullptr) {
            // With a driver the motors match the ground speed and so do not hold the vehicle back.
            // Without one they hold the wheels still.
            if (driven)
                wheel->driveState = {spin * m_forwardSpeed, kServerWheelPower};
            else
                wheel->driveState = {0.0f, m_definition->braketorque + m_definition->idletorque};
            physics->SetModelDesiredVelocityAndPower(wheel->wheelModel, wheel->driveState[0], wheel->driveState[1]);
            if (wheel->steers)
                physics->SetModelSteeringAngle(wheel->wheelModel,
                                               static_cast<float>(wheel->steeringAngle & 16383) * kUnitsToRadians);
        }
        // Treads have no visible spin. For the others, speed 10 with factor 2 over 0.05 seconds is
        // one radian, or -2608 units, which the mask turns from 0 into 13776.
        const ClientWheelProperties* wheelDefinition = wheel->GetDefinition();
        if (wheelDefinition == nullptr || wheelDefinition->tread == 0)
            wheel->spinAngle = (wheel->spinAngle + static_cast<int32_t>(std::lround(
                                                       m_forwardSpeed * kTurnsPerRadian * spin * seconds * -16384.0f))) &
                               16383;
    }
}

// ---- Behaviours ----

bool ClientVehicle::SwitchToNetworkBehavior()
{
    // The base class goes first, and a new behaviour is made only if it left none in place.
    // Driving stops before the server's behaviour takes over.
    const bool answer = ClientGameObject::SwitchToNetworkBehavior();
    if (GetBehavior() == nullptr) {
        StopDriving();
        auto* behavior = new NetworkVehicleBehavior;
        SetBehavior(behavior);
        behavior->Reset();
    }
    return answer;
}

bool ClientVehicle::SwitchToLocalBehavior()
{
    const bool answer = ClientGameObject::SwitchToLocalBehavior();
    if (GetBehavior() == nullptr) {
        SetBehavior(new LocalVehicleBehavior);
        // Tied to the creation of the behaviour, so a call that finds one in place does not move
        // the body in the middle of a drive.
        PlaceBodyForDriving();
    }
    return answer;
}

void ClientVehicle::PlaceBodyForDriving()
{
    // The server's states only pulled the body toward the vehicle, and a body made before the vehicle was
    // placed lies where it was made: the driver starts from where the vehicle stands, at its speed.
    Physics* physics = GetPhysics();
    GameObject* generic = GetGameObject();
    if (physics == nullptr || generic == nullptr || !physics->IsActive() || HasParent())
        return;
    // The speed is saved before the two warps and put back after them, so it does not depend on
    // what they do to it. The constraint is synced last, when the body is in its final place.
    Vector3d velocity;
    physics->GetVelocityVector(velocity);
    physics->WarpToOrientation(generic->mOrientation);
    physics->WarpToPosition(generic->mPosition);
    physics->SetVelocityVector(velocity);
    physics->SyncConstraintToBody();
}

void ClientVehicle::SetControlled(bool controlled)
{
    if (controlled)
        SwitchToLocalBehavior();
    else
        SwitchToNetworkBehavior();
}

bool ClientVehicle::IsLocallyControlled()
{
    // A vehicle without a behaviour counts as not locally controlled.
    Behavior* behavior = GetBehavior();
    return behavior != nullptr && behavior->IsLocallyControlled();
}

void ClientVehicle::OnBehaviourUpdate(float seconds)
{
    // Forced, because a locally driven vehicle must run its motors even when it has drive physics,
    // the case DriveModel otherwise turns away.
    if (IsLocallyControlled())
        DriveModel(seconds, true);
}

void ClientVehicle::ReceiveNetworkState(GameMessage& message)
{
    // Without a behaviour the message is dropped unread.
    if (Behavior* behavior = GetBehavior())
        behavior->ProcessStatePacket(message);
}

void ClientVehicle::Update(float seconds)
{
    // Runs before the deploy rig is stepped, so a harvester that decides to fold up starts moving
    // in the same frame.
    SimulateOfflineHarvester();
    UpdateForceFieldDamage(seconds);
    if (HasStateFlag(kStateBailFlashPending))
        PlayBailImpactFlash();
    ClientGameObject::Update(seconds);
    UpdateRangeCloakForPlayer();
    // A flight vehicle the server moves keeps the turn its states carry (its arc follows it).
    GameObject* generic = GetGameObject();
    if (IsLocallyControlled() || generic == nullptr || !generic->IsKindOf(kGameObjectTypeFlightVehicle))
        UpdateThrottleFromKeys(seconds);
    // After a mount animation the occupants of hiding seats vanish and the drive out may start.
    if (HasDriveFlag(kDriveHideOccupants)) {
        // The flag is cleared at once, so the occupants are hidden once for each time it is set.
        SetOwnDriveFlags(kDriveHideOccupants, false);
        HideSeatedOccupants();
        SetStateFlag(kStateAutoDriveReady, true);
    }
    UpdateOccupantViews(seconds);
    UpdateWeaponMountBones();
    StepDeployRig(seconds);
    UpdateContactTimers(seconds);
    UpdateGroundEffects(seconds);
}

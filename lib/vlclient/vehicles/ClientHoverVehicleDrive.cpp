// The hover vehicle's drive: the driver's keys, mouse and commands, the strafe, the turn by yaw, the
// desired velocity the pads push toward, and the water and surface rules of a hull floating on pads.
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "physics/Physics.h"
#include "physics/PhysicsZone.h"
#include "utils/InputRecords.h"
#include "utils/Joystick.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientWheel.h"
#include "vlclient/vehicles/SafeDiv.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace {

constexpr float kKmhToMs = 0.27778f;
// A full turn is 16384 angle units, so one degree is 16384 / 360 = 45.5111 of them.
constexpr float kDegreesToUnits = 45.511112f;
constexpr float kUnitsToRadians = 6.2831853f / 16384.0f;
constexpr float kGravity = 9.81f;
// One unit of mouse or stick steering moves the steering position by this much.
constexpr float kSteeringUnit = 0.02197265625f;
constexpr float kStickFull = 10000.0f;
constexpr float kStrafeDone = 0.001f;
// A pad floats when the hull lies this near the water surface.
constexpr float kFloatTolerance = 0.1f;
// The yaw-only orientation constraint of the turn.
constexpr float kYawConstraint = 0.5f;
// The grief cap without game properties.
constexpr float kDefaultGriefCap = 0.1f;
// The engine's surface types of the first contact: terrain, a ground-like object, water.
constexpr uint32_t kSurfaceTypeTerrain = 1;
constexpr uint32_t kSurfaceTypeGround = 17;
constexpr uint32_t kSurfaceTypeWater = 20;

enum HoverAction : int32_t {
    kActionForward = ClientAvatar::kKeyForward,
    kActionBackward = ClientAvatar::kKeyBackward,
    kActionStrafeLeft = ClientAvatar::kKeyStrafeLeft,
    kActionStrafeRight = ClientAvatar::kKeyStrafeRight,
    kActionBrake = 21,
    kActionAfterburners = 22,
    kActionAutorun = ClientAvatar::kKeyAutorun,
};

// Brings an angle into -8192 to 8191, half a turn either way, so that pitch and roll can be
// compared with signed limits. The mask copes with negative input too: 16000 becomes -384, while
// -100 becomes 16284 and then -100 again.
int32_t WrapSigned(int32_t angle)
{
    angle &= 16383;
    return angle >= 8192 ? angle - 16384 : angle;
}

// The axis at the yaw: forward (0, 1) or the left side (-1, 0) turned by the yaw.
Vector3d AxisAtYaw(int32_t yaw, const Vector3d& axis)
{
    Matrix rotation;
    MatrixFromEuler(rotation, 0.0f, 0.0f, static_cast<float>(WrapSigned(yaw)) * kUnitsToRadians);
    Vector3d turned;
    rotation.TransformNormal(axis, turned);
    return {turned.x, turned.y, 0.0f};
}

} // namespace

// ---- Controls ----

bool ClientHoverVehicle::DriverIsSettling()
{
    Vehicle* vehicle = GetVehicle();
    GameObject* driver = vehicle != nullptr ? vehicle->GetDriver() : nullptr;
    int32_t seat = 0;
    // While the driver is still found among the entering riders, ProcessControls and both steering
    // inputs return early and OnVehicleCommand leaves the command to the base.
    return driver != nullptr && FindEnteringRider(driver->mClientObject, seat);
}

// Rebuilds the drive flags from the keys held now. They are cleared first and then set again, so a
// released key stops counting without an event of its own. A vehicle on an auto-drive path, or one
// whose driver is settling, keeps the flags it has. UpdateThrottleFromKeys and StrafeStep later
// turn the flags into throttle and sideways speed.
void ClientHoverVehicle::ProcessControls(KeyMapManager& keys)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || vehicle->mAutoDrivePath != -1 || DriverIsSettling())
        return;
    vehicle->mBrake = false;
    // Flags under external control stay as they are, since clearing them here would wipe out what
    // that control has set. The brake above is cleared in either case.
    if (!HasStateFlag(kStateExternalThrottle)) {
        SetOwnDriveFlags(kDriveForward | kDriveReverse, false);
        ClearStrafeKeys();
    }
    if (!HasStateFlag(kStateExternalSteering))
        SetOwnDriveFlags(kDriveSteerLeft | kDriveSteerRight, false);
    if (HasStateFlag(kStateExternalThrottle))
        return;
    // The turn keys do not steer a hover vehicle: the mouse or the stick does.
    if (keys.IsActionDown(kActionStrafeLeft))
        m_strafeLeft = true;
    else if (keys.IsActionDown(kActionStrafeRight))
        m_strafeRight = true;
    if (keys.IsActionDown(kActionAfterburners) || keys.IsActionDown(kActionBrake))
        vehicle->mBrake = true;
    // The strafe and brake keys are read before this return, so a fixed vehicle still takes them
    // but gets no forward or reverse.
    if (IsFixed())
        return;
    const bool forward = keys.IsActionDown(kActionForward);
    const bool backward = keys.IsActionDown(kActionBackward);
    if (!vehicle->mBrake) {
        if (forward)
            SetOwnDriveFlags(kDriveForward, true);
        else if (backward)
            SetOwnDriveFlags(kDriveReverse, true);
    }
    // Manual throttle or braking ends the cruise. With the cruise flag left on,
    // UpdateThrottleFromKeys would stay in its cruise branch, where a held key changes the speed
    // by just 1% of the top instead of giving full throttle.
    if (forward || backward || vehicle->mBrake)
        SetOwnDriveFlags(kDriveCruise, false);
}

// Mouse travel adds up in m_steeringPosition, which holds its value when the mouse stops. Left is
// positive, so movement to positive dx lowers it. With equal steering and general sensitivities,
// 10 units move it by about 0.22, and some 46 units take it from the centre to full lock.
void ClientHoverVehicle::OnMouseLook(const MouseState& input)
{
    if (HasStateFlag(kStateControlsLimited) || HasStateFlag(kStateExternalSteering) || DriverIsSettling())
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    const float movement = static_cast<float>(input.dx) * host.GetMouseSteeringSensitivity();
    m_steeringPosition = std::clamp(
        m_steeringPosition - SafeDiv(movement, host.GetMouseSensitivity(), 0.0f) * kSteeringUnit, -1.0f, 1.0f);
}

void ClientHoverVehicle::OnMoveInput(Joystick& joystick)
{
    if (HasStateFlag(kStateControlsLimited) || HasStateFlag(kStateExternalSteering) || DriverIsSettling())
        return;
    // The joystick layer has scaled the axis by the stick's sensitivity already.
    const int32_t stick = joystick.GetCurrentDevice();
    // Devices other than 0 to 2 get a share of zero, which leaves the steering position where it
    // was. For the others a full deflection of 10000 moves it by one kSteeringUnit per call.
    const float share = stick >= 0 && stick <= 2 ? 1.0f : 0.0f;
    const float axis = static_cast<float>(joystick.GetX(stick)) / kStickFull;
    m_steeringPosition = std::clamp(m_steeringPosition - axis * share * kSteeringUnit, -1.0f, 1.0f);
}

// Answers the cruise and steering reset commands itself. A hull carried by another vehicle, a
// settling driver or an external throttle sends the command straight to the base, so no hover
// cruise is set then. The range tests rely on the cruise commands being numbered in one run from
// kCommandCruise0 to kCommandCruiseDown.
void ClientHoverVehicle::OnVehicleCommand(int32_t command)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    GameObject* parent = vehicle->mParent;
    if ((parent != nullptr && parent->IsKindOf(kGameObjectTypeVehicle)) || DriverIsSettling() ||
        HasStateFlag(kStateExternalThrottle)) {
        ClientVehicle::OnVehicleCommand(command);
        return;
    }
    const ClientVehicleProperties* definition = GetVehicleDefinition();
    const float top = definition != nullptr ? definition->maxspeed * kKmhToMs : 0.0f;
    // Autorun is treated as the full cruise step. A step is worth a tenth of the top speed: the
    // third one after kCommandCruise0 asks for 0.3 of it.
    const int32_t step = command == kActionAutorun ? kCommandCruise100 : command;
    if (step > kCommandCruise0 && step <= kCommandCruise100) {
        SetCruiseSpeed(static_cast<float>(step - kCommandCruise0) * 0.1f * top);
        SetOwnDriveFlags(kDriveCruise, true);
    } else if (command == kCommandResetControls) {
        m_steeringPosition = 0.0f;
    } else if (command == kCommandCruiseUp || command == kCommandCruiseDown) {
        // Up and down move the cruise speed by 1% of the top, within a tenth of the top in reverse
        // and the full top forward. They do not set the cruise flag.
        const float change = (command == kCommandCruiseUp ? 0.01f : -0.01f) * top;
        SetCruiseSpeed(std::clamp(GetCruiseSpeed() + change, -0.1f * top, top));
    }
    // The base's other commands (stealth, the view reset, loading as cargo); its cruise steps are answered.
    if (command != kActionAutorun && (command < kCommandCruise0 || command > kCommandCruiseDown))
        ClientVehicle::OnVehicleCommand(command);
}

// Caps the speed in both directions for a grief-limited controller before the base stores it. The
// cap is a share of the top speed: with the default 0.1 and a top of 30 m/s, a request for 12 is
// stored as 3. The cruise changes in this class come through here, so the cap holds for commands
// and held keys alike.
void ClientHoverVehicle::SetCruiseSpeed(float speed)
{
    if (IsControllerGriefLimited()) {
        const ClientVehicleProperties* definition = GetVehicleDefinition();
        const float top = definition != nullptr ? definition->maxspeed * kKmhToMs : 0.0f;
        GameObject* generic = GetGameObject();
        GameProperties* properties =
            generic != nullptr && generic->mManager != nullptr ? generic->mManager->GetGameProperties() : nullptr;
        const float cap = (properties != nullptr ? properties->grief_throttle_max : kDefaultGriefCap) * top;
        speed = std::clamp(speed, -cap, cap);
    }
    ClientVehicle::SetCruiseSpeed(speed);
}

void ClientHoverVehicle::UpdateThrottleFromKeys(float /*seconds*/)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || HasStateFlag(kStateControlsLimited))
        return;
    const bool alive = vehicle->mHealth > 0.0f;
    // The steering position is the default, and the steer flags override it with full lock.
    // ProcessControls clears those flags unless steering is external, so the driver's own steering
    // normally comes from the mouse or stick.
    float steer = m_steeringPosition;
    if (!alive)
        SetThrottleScaled(0.0f);
    else if (HasDriveFlag(kDriveSteerLeft))
        steer = 1.0f;
    else if (HasDriveFlag(kDriveSteerRight))
        steer = -1.0f;
    // The last input must be saved before it is overwritten. A dead vehicle gets this far too, so
    // its steering input keeps following the steering position while its throttle is zero.
    vehicle->mPrevSteeringInput = vehicle->mSteeringInput;
    vehicle->mSteeringInput = steer;
    if (!alive)
        return;
    const ClientVehicleProperties* definition = GetVehicleDefinition();
    const float top = definition != nullptr ? definition->maxspeed * kKmhToMs : 0.0f;
    if (HasDriveFlag(kDriveCruise)) {
        // In cruise the throttle is the cruise speed as a share of the top: 10 m/s of 20 gives
        // 0.5, and a top of zero gives 0. The adjusted speed is written back, so a forward or
        // reverse flag set during cruise shifts it further with each call.
        float speed = GetCruiseSpeed();
        if (HasDriveFlag(kDriveForward))
            speed += 0.01f * top;
        else if (HasDriveFlag(kDriveReverse))
            speed -= 0.01f * top;
        speed = std::clamp(speed, -0.1f * top, top);
        SetThrottleScaled(SafeDiv(speed, top, 0.0f));
        SetCruiseSpeed(speed);
    } else {
        SetThrottleScaled(HasDriveFlag(kDriveForward) ? 1.0f : HasDriveFlag(kDriveReverse) ? -1.0f : 0.0f);
    }
}

// Clears the throttle, steering and strafe together with the stored velocities, so nothing left
// over from the ramps carries on at the next step. Both the requested and the current throttle are
// zeroed, because HoverStep reads the current one, which otherwise moves by increments.
void ClientHoverVehicle::StopDriving()
{
    Vehicle* vehicle = GetVehicle();
    SetOwnDriveFlags(kDriveForward | kDriveReverse | kDriveCruise, false);
    SetThrottleScaled(0.0f);
    SetCurrentThrottle(0.0f);
    if (vehicle != nullptr) {
        vehicle->mPrevSteeringInput = vehicle->mSteeringInput;
        vehicle->mSteeringInput = 0.0f;
    }
    m_steeringPosition = m_strafeValue = m_strafeTarget = 0.0f;
    m_strafe[0] = m_strafe[1] = 0.0f;
    m_strafeHeld = false;
    m_desiredVelocity = {};
}

void ClientHoverVehicle::SetBailControls(bool throttleHeld, float cruise, bool steeringHeld, float steer)
{
    ClientVehicle::SetBailControls(throttleHeld, cruise, steeringHeld, steer);
    // ProcessControls does not clear the strafe keys under an external throttle, so a key held at
    // that moment could go on strafing the hull if it were not released here.
    if (throttleHeld) {
        m_strafeValue = m_strafeTarget = 0.0f;
        ClearStrafeKeys();
    }
    if (steeringHeld)
        m_steeringPosition = 0.0f;
}

// ---- The hover drive ----

float ClientHoverVehicle::GetTopSpeed()
{
    Vehicle* vehicle = GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    const ClientVehicleProperties* definition = GetVehicleDefinition();
    // The plain sum of forward and strafe speed is an upper bound for moving both ways at once: 20
    // and 5 give 25, while the true diagonal is about 20.6. The strafe speed is converted from
    // km/h, maxforward is used as it is.
    return (properties != nullptr ? properties->maxforward : 0.0f) +
           (definition != nullptr ? definition->strafespeed * kKmhToMs : 0.0f);
}

// Moves m_strafeValue, from -1 for right to 1 for left, toward the side held and writes the
// sideways velocity in world axes. Without a definition or game object the output is left
// untouched, which is why HoverStep zeroes it before the call.
void ClientHoverVehicle::StrafeStep(float throttle, float seconds, float output[2])
{
    const ClientVehicleProperties* definition = GetVehicleDefinition();
    GameObject* generic = GetGameObject();
    if (definition == nullptr || generic == nullptr)
        return;
    float full = definition->strafespeed * kKmhToMs;
    if (IsControllerGriefLimited())
        full *= GetGriefCap();
    // Letting go of both keys turns the target to zero once and switches to the slower or faster
    // release ramp through m_strafeHeld. Changing straight from one side to the other keeps the
    // held ramp.
    if (m_strafeHeld && !m_strafeLeft && !m_strafeRight) {
        m_strafeHeld = false;
        m_strafeTarget = 0.0f;
    }
    if (m_strafeLeft || m_strafeRight) {
        m_strafeTarget = m_strafeLeft ? 1.0f : -1.0f;
        m_strafeHeld = true;
    }
    const float ramp = m_strafeHeld ? definition->secondstomaxstrafe : definition->secondstozerostrafe;
    // With a ramp of 2 s and a step of 0.1 s the value moves by 0.05, so a full strafe builds up
    // in about 2 s. Once the distance left is below the step time, the moves shrink with it: 0.04
    // left gives 0.02. The kStrafeDone test ends that tail by snapping to the target.
    const float distance = std::fabs(m_strafeTarget - m_strafeValue);
    if (distance < kStrafeDone) {
        m_strafeValue = m_strafeTarget;
    } else {
        // A ramp of no time reaches the target at once.
        const float step = SafeDiv(std::min(distance, seconds), ramp, distance);
        m_strafeValue += m_strafeTarget > m_strafeValue ? step : -step;
        // A ramp shorter than a second can step past the target: 0.04 left over a ramp of 0.5 s
        // gives 0.08. Landing on the target keeps the value from swinging around it.
        if ((m_strafeTarget - m_strafeValue) * (m_strafeTarget > m_strafeValue ? 1.0f : -1.0f) < 0.0f ||
            step >= distance)
            m_strafeValue = m_strafeTarget;
    }
    // Strafing weakens as the forward throttle rises, down to strafefractionatmaxspeed at full
    // throttle. With a full speed of 10, a fraction of 0.4 and half throttle it is 10 - 10 * 0.6 *
    // 0.5 = 7. The sign comes from m_strafeValue and picks the side.
    const float speed =
        std::fabs(full - full * (1.0f - definition->strafefractionatmaxspeed) * throttle) * m_strafeValue;
    const Vector3d side = AxisAtYaw(generic->mOrientation.z, {-1.0f, 0.0f, 0.0f});
    output[0] = side.x * speed;
    output[1] = side.y * speed;
}

bool ClientHoverVehicle::HasRunOutOfAir() const
{
    auto* self = const_cast<ClientHoverVehicle*>(this);
    Vehicle* vehicle = self->GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    // A negative life span is air that never runs out, as under the ground vehicle's water rule; its time
    // left starts negative.
    const bool endless = properties != nullptr && properties->water_underwaterlifespan < 0.0f;
    return !endless && GetUnderwaterTimeLeft() <= 0.0f;
}

// The share of speed that water leaves the hull: 1 outside deep water, 0 once the air or the
// allowed time is used up. In between it falls in a straight line to water_maxspeedpercentage:
// with 0.4 and a ramp of 10 s, 5 s in deep water give 1 - 0.6 * 0.5 = 0.7. A ramp of zero applies
// the full loss at once.
float ClientHoverVehicle::HoverWaterFactor() const
{
    auto* self = const_cast<ClientHoverVehicle*>(this);
    Vehicle* vehicle = self->GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    const ClientVehicleProperties* definition = GetVehicleDefinition();
    if (HasRunOutOfAir())
        return 0.0f;
    if (!m_overDeepWater || properties == nullptr || definition == nullptr)
        return 1.0f;
    const float lifespan = properties->water_underwaterlifespan;
    if (lifespan >= 0.0f && m_deepWaterTime > lifespan)
        return 0.0f;
    const float rampTime = definition->water_maxspeedpercentage_hover_secondstil;
    const float share = SafeDiv(std::min(m_deepWaterTime, rampTime), rampTime, 1.0f);
    return 1.0f - (1.0f - properties->water_maxspeedpercentage) * share;
}

// The clock restarts on entering deep water, not on leaving it. The old time left behind does no
// harm, as HoverWaterFactor does not read it outside deep water.
void ClientHoverVehicle::SetOverDeepWater(bool over)
{
    if (over && !m_overDeepWater)
        m_deepWaterTime = 0.0f;
    m_overDeepWater = over;
}

// Runs one of two halves. The forced call from OnBehaviourUpdate does the velocity half; the call
// from UpdateDrive does the throttle ramp and the water probes, or the velocity half as well when
// there is no drive physics. The halves meet in members: the probes leave the current throttle,
// m_turnRate and the deep water state, and the velocity half uses them to fill m_strafe and
// m_desiredVelocity.
void ClientHoverVehicle::HoverStep(float seconds, bool forced)
{
    Vehicle* vehicle = GetVehicle();
    Physics* physics = GetPhysics();
    const ClientVehicleProperties* definition = GetVehicleDefinition();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    if (vehicle == nullptr || physics == nullptr || definition == nullptr || properties == nullptr)
        return;
    if (HasStateFlag(kStateDisabledByWater))
        SetThrottleScaled(0.0f);
    const float throttle = GetCurrentThrottle();
    if (forced || !HasDrivePhysics()) {
        // The velocity step: turn, strafe and the velocity the pads push toward.
        m_strafe[0] = m_strafe[1] = 0.0f;
        StrafeStep(throttle, seconds, m_strafe);
        EulerAngles16 angles;
        physics->GetOrientation(angles);
        // m_turnRate is in angle units per second. At 90 degrees per second, which is 4096 units,
        // full left steering over 0.05 s adds 205 units of yaw.
        angles.z += static_cast<int32_t>(std::lround(vehicle->mSteeringInput * m_turnRate * seconds));
        physics->ConstrainOrientation(0.0f, 0.0f, kYawConstraint);
        physics->SetOrientation(angles);

        // The limits become angle units, so 45 degrees is 2048. Pitch and roll are bounded here on
        // the negative side alone; the clamps on the shares below take care of the positive side.
        const float steepest = std::round(definition->maxinclineangle * kDegreesToUnits);
        const auto gentlest = static_cast<int32_t>(std::lround(definition->mininclineangle * kDegreesToUnits));
        const auto floor = static_cast<int32_t>(-steepest);
        const int32_t pitch = std::max(WrapSigned(vehicle->mOrientation.y), floor);
        const int32_t roll = std::max(WrapSigned(vehicle->mOrientation.x), floor);
        const float powered = vehicle->IsPowered() ? 1.0f : 0.0f;
        float forwardShare = powered;
        float sideShare = powered;
        // On an auto-drive path slopes cost nothing, and the shares depend on power alone.
        if (vehicle->mAutoDrivePath == -1) {
            // The slope has to last before it slows the hull, and one step back inside the gentle
            // range restarts the count, so short bumps are free. The time is held at its limit so
            // that it does not grow on a long climb.
            m_inclineTime = pitch > gentlest || pitch < -gentlest ? m_inclineTime + seconds : 0.0f;
            if (m_inclineTime >= definition->secondstilinclinepenaltykicksin) {
                m_inclineTime = definition->secondstilinclinepenaltykicksin;
                const float slope = SafeDiv(static_cast<float>(pitch), steepest, 0.0f);
                // A negative pitch slows forward travel and a positive one slows reverse. At -1024
                // of 2048 units the forward share is 0.5, at 1024 it is 1.5 and is clamped to 1,
                // so going downhill gives no extra speed.
                forwardShare = std::clamp(throttle < 0.0f ? 1.0f - slope : slope + 1.0f, -1.0f, 1.0f);
            }
            // Roll acts on the strafe in the same way but without a delay: strafing left at a roll
            // of 1024 of 2048 units leaves half the sideways speed.
            const float tilt = SafeDiv(static_cast<float>(roll), steepest, 0.0f);
            sideShare = std::clamp(m_strafeValue > 0.0f ? 1.0f - tilt : tilt + 1.0f, -1.0f, 1.0f);
        }
        const float water = HoverWaterFactor();
        const float top = throttle > 0.0f ? properties->maxforward : properties->maxreverse;
        // With a maxforward of 20, a slope share of 0.5, a water share of 0.7 and full throttle
        // the speed is 7. A negative throttle makes it negative, which points the velocity
        // backward along the yaw. The strafe stays apart in m_strafe.
        const float speed = top * forwardShare * water * throttle;
        m_strafe[0] *= sideShare * water;
        m_strafe[1] *= sideShare * water;
        const Vector3d forward = AxisAtYaw(vehicle->mOrientation.z, {0.0f, 1.0f, 0.0f});
        m_desiredVelocity = {forward.x * speed, forward.y * speed, 0.0f};
    } else {
        // The ramp and the probes.
        Vector3d velocity;
        GetVelocity(velocity);
        SetVehicleVelocity(velocity);
        SetCurrentThrottle(GetCurrentThrottle() + GetTorqueIncrement(seconds));
        const float stopped = properties->maxwheelwhenstopped * kDegreesToUnits;
        const float moving = properties->maxwheelatfullspeed * kDegreesToUnits;
        // Blends from the standing turn rate to the full speed one by the throttle just updated.
        // With 90 and 40 degrees per second, half throttle gives 65.
        m_turnRate = (moving - stopped) * GetCurrentThrottle() + stopped;
        // Deep water needs all pads to agree, and a single failing pad is enough to deny it.
        // Starting from false without pads keeps a hull that has none from counting as afloat.
        bool allOverDeepWater = !GetWheels().empty();
        GameObject* generic = GetGameObject();
        for (const std::unique_ptr<ClientWheel>& pad : GetWheels()) {
            if (pad->wheelModel == nullptr) {
                allOverDeepWater = false;
                continue;
            }
            physics->SetModelDesiredVelocityAndPower(pad->wheelModel, 0.0f, definition->throttletorque);
            // The pad's wheel model is the suspension joint the drive powers, which has no body and so no
            // place of its own; the pad's body is its bone's model.
            Vector3d point;
            physics->GetPartPosition(pad->boneModel != nullptr ? pad->boneModel : pad->wheelModel, point);
            float surface = 0.0f;
            bool second = false;
            const bool wet = WaterHeightManager::Instance().GetWaterInfoAt(point.x, point.y, surface, second);
            // Floating is judged by the height of the hull, but the water and the ground are
            // looked up under the pad. With the surface at 50 and a water_maxdragdepth of 2,
            // ground at 48.5 is too shallow and ground at 47 counts as deep.
            const bool floating = wet && std::fabs(generic->mPosition.z - surface) <= kFloatTolerance;
            if (!floating || GetGroundHeight(point, true) > surface - properties->water_maxdragdepth)
                allOverDeepWater = false;
        }
        // Time is added before the state changes, so the step that enters deep water counts as
        // zero and SetOverDeepWater can restart the clock.
        if (allOverDeepWater && m_overDeepWater)
            m_deepWaterTime += seconds;
        SetOverDeepWater(allOverDeepWater);
    }
    // Applied after either half, as a downward force on top of normal gravity. The factor is used
    // as a fraction, not divided by 100: a mass of 1000 with 0.5 gives -4905.
    if (HasStateFlag(kStateExtraGravity))
        if (PhysicsPart* body = GetBodyIndex())
            physics->AddModelForce(body, 0.0f, 0.0f,
                                   properties->mass * definition->additionalgravityforcepercentage * -kGravity);
}

void ClientHoverVehicle::UpdateDrive(float seconds, bool /*forced*/)
{
    if (IsSimulated(GetPhysics()))
        HoverStep(seconds, false);
}

void ClientHoverVehicle::OnBehaviourUpdate(float seconds)
{
    if (IsLocallyControlled() && IsSimulated(GetPhysics()))
        HoverStep(seconds, true);
}

// Repeats just the turn and the pad power of HoverStep, using the m_turnRate that its probe half
// stored last. The throttle ramp, the strafe and the water state are not advanced here.
void ClientHoverVehicle::ApplyWheelDrive(float seconds)
{
    Vehicle* vehicle = GetVehicle();
    Physics* physics = GetPhysics();
    const ClientVehicleProperties* definition = GetVehicleDefinition();
    if (vehicle == nullptr || definition == nullptr || !IsSimulated(physics))
        return;
    EulerAngles16 angles;
    physics->GetOrientation(angles);
    angles.z += static_cast<int32_t>(std::lround(vehicle->mSteeringInput * m_turnRate * seconds));
    physics->ConstrainOrientation(0.0f, 0.0f, kYawConstraint);
    physics->SetOrientation(angles);
    for (const std::unique_ptr<ClientWheel>& pad : GetWheels())
        if (pad->wheelModel != nullptr)
            physics->SetModelDesiredVelocityAndPower(pad->wheelModel, 0.0f, definition->throttletorque);
}

float ClientHoverVehicle::GetStrafeVolume() const
{
    // Either side sounds alike, as the sign is dropped: volumes of 0.2 and 0.8 at a strafe of -0.5
    // give 0.5.
    return m_strafeMinVolume + std::fabs(m_strafeValue) * (m_strafeMaxVolume - m_strafeMinVolume);
}

// ---- Water and surfaces ----

bool ClientHoverVehicle::WantsWater()
{
    const ClientVehicleProperties* definition = GetVehicleDefinition();
    return !m_drowned && definition != nullptr && definition->wantswater;
}

void ClientHoverVehicle::UpdateUnderwaterGauge(float seconds, float lifespan, float recovery, bool show)
{
    ClientVehicle::UpdateUnderwaterGauge(seconds, lifespan, recovery, show);
    if (!HasRunOutOfAir() || m_drowned)
        return;
    // Drowned: the pads stop floating on the water for good.
    Physics* physics = GetPhysics();
    if (PhysicsZone* zone = physics != nullptr ? physics->GetCollisionZone() : nullptr)
        zone->SetState(kDrownedZoneState);
    // Set even when no collision zone was found. From then on the check above returns early, so
    // the zone is switched once, and WantsWater answers false.
    m_drowned = true;
}

void ClientHoverVehicle::ResetContacts()
{
    m_firstContactMaterial = 0;
    ClientVehicle::ResetContacts();
}

void ClientHoverVehicle::OnContact(const char*& modelName, const Vector3d& impulse, const Vector3d& velocity,
                                   const Vector3d& scale, const Vector3d& point, uint32_t material)
{
    // Zero means no contact yet, so the first material other than zero is kept and later ones are
    // ignored until ResetContacts clears it.
    if (m_firstContactMaterial == 0)
        m_firstContactMaterial = material;
    ClientVehicle::OnContact(modelName, impulse, velocity, scale, point, material);
}

// Picks the surface whose spray the pads throw up. Deep water comes before the recorded contact,
// so a floating hull gives water whatever it touched first.
int32_t ClientHoverVehicle::GetHoverSurfaceKind()
{
    if (m_overDeepWater)
        return kSurfaceWater;
    if (m_firstContactMaterial == 0)
        return kHoverSurfaceNone;
    switch (m_firstContactMaterial) {
    case kSurfaceTypeTerrain: {
        GameObject* generic = GetGameObject();
        if (generic == nullptr)
            return kHoverSurfaceNone;
        // Terrain is looked up under the hull's own position, not at the contact point, and
        // anything but snow counts as plain ground.
        const int32_t kind = TerrainSurfaceKind(TerrainSurfaceNameAt(generic->mPosition).Text());
        return kind == kSurfaceSnow ? kSurfaceSnow : kSurfaceGround;
    }
    case kSurfaceTypeGround:
        return kSurfaceGround;
    case kSurfaceTypeWater:
        return kSurfaceWater;
    default:
        return kHoverSurfaceNone;
    }
}

// The flight vehicle's controls and flight model: the driver's keys, mouse and stick as drive flags and
// steering inputs, the cruise commands, and the per-step forces and orientation of the flight model.
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/ClientFlightVehicleProperties.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "physics/Physics.h"
#include "utils/InputRecords.h"
#include "utils/Joystick.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDMessage.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientWheel.h"
#include "vlclient/vehicles/SafeDiv.h"
#include "vlengine/WorldEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The driver's key-map actions the flight controls read.
enum FlightAction : int32_t {
    kActionForward = 0,
    kActionBackward = 1,
    kActionStrafeLeft = 4,
    kActionStrafeRight = 5,
    kActionFlightElevate = 19,
    kActionFlightLower = 20,
    kActionBrake = 21,
    kActionFlightAfterburners = 22,
};
// The driver's vehicle commands the flight vehicle answers.
enum FlightCommand : int32_t {
    kCommandAutorun = 25,
    kCommandCargoExit = 54,
    kCommandResetControls = 80,
    // Commands 81 to 91 stand for tenths of the top speed, so the two ends must stay ten apart:
    // command 84 gives (84 - 81) * 0.1, or 30%.
    kCommandCruise0 = 81,
    kCommandCruise100 = 91,
    kCommandCruiseUp = 92,
    kCommandCruiseDown = 93,
};

constexpr float kKmhToMs = 0.27778f;
// A full turn is 16384 angle units, so one degree is 16384 / 360 = 45.51 units and a quarter turn
// is 4096.
constexpr float kDegreesToUnits = 45.511112f;
constexpr float kUnitsToRadians = 6.2831853f / 16384.0f;
constexpr float kGravity = 9.81f;
// A mouse or stick unit of steering before the sensitivities.
constexpr float kSteeringUnit = 0.02197265625f;
// One of the two axes counts alone when its square holds more than this share of both.
constexpr float kAxisDominance = 0.9f;
constexpr float kStickFullDeflection = 10000.0f;
constexpr int32_t kSensitiveSticks = 3;
constexpr int32_t kHistory = ClientFlightVehicle::kHistoryLength;
// The ceiling's approach band, the speed below which the vehicle hovers there, and the nose-down input.
constexpr float kCeilingBand = 35.0f;
constexpr float kHoverSpeed = 0.1f;
constexpr float kCeilingNoseDown = 0.5f;
constexpr float kClimbingSpeed = 0.5f;
// The vertical speed Flight Elevate and Flight Lower ask for: their acceleration over this time.
constexpr float kClimbResponseSeconds = 1.0f;
constexpr float kLandedSpeedSquared = 0.1f;
constexpr float kSnap = 0.001f;
constexpr float kHelicopterFeelSpeed = 0.15f;
constexpr float kCrashFriction = 40000.0f;
constexpr float kConstraint = 0.2f;
constexpr float kDropshipConstraint = 0.3f;
constexpr float kRestingClearance = 0.5f;
constexpr float kLowSpeedGravityShare = 1.5f;
// What the look ahead for the level travel meets: the terrain and what stands on it, no liquids.
constexpr uint32_t kObstacleRayFlags = 7;
constexpr float kObstacleClearance = 0.5f;
// The cruise step and the reverse floor as shares of the top speed.
constexpr float kCruiseStepShare = 0.01f;
constexpr float kCruiseTenth = 0.1f;
constexpr float kReverseShare = 0.1f;
constexpr float kBrakeRate = 5.0f;
// The water push fades by this much a frame once the vehicle is out of the water.
constexpr float kWaterFadeStep = 0.1f;
// The engines' tilt at rest (a quarter turn down), the tail's tilt at top speed and the skids' travel a
// frame.
constexpr float kEngineRest = 4096.0f;
constexpr float kTailTilt = 700.0f;
constexpr float kSkidStep = 0.02f;
// The free step: gravity, the integrator's damping argument, its look-ahead and the speed taken as rest.
const Vector3d kGravityVector{0.0f, 0.0f, -9.81f};
constexpr float kFreeDamping = 0.2f;
constexpr float kLookAhead = 0.04f;
constexpr float kRestSpeed = 0.1f;

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3: a turn to one side gets the same
// size as its mirror image.
int32_t Rnd(float value)
{
    return static_cast<int32_t>(std::lround(value));
}

// Brings an angle into -8192..8191. The mask works for negative angles too: -100 becomes 16284,
// which is past the half turn and comes back as -100.
int32_t SignedAngle(int32_t angle)
{
    const int32_t wrapped = angle & 16383;
    return wrapped >= 8192 ? wrapped - 16384 : wrapped;
}

Matrix RotationOf(const EulerAngles16& angles)
{
    Matrix rotation;
    MatrixFromEuler(rotation, static_cast<float>(SignedAngle(angles.x)) * kUnitsToRadians,
                    static_cast<float>(SignedAngle(angles.y)) * kUnitsToRadians,
                    static_cast<float>(SignedAngle(angles.z)) * kUnitsToRadians);
    return rotation;
}

// Whether a definition names a bone ("null" and the empty name name none).
bool NamesBone(InternedName name)
{
    // The null test has to come first, because the next two tests read the text.
    const char* text = name.Text();
    return text != nullptr && text[0] != '\0' && std::strcmp(text, "null") != 0;
}

// Moves the value toward the target by at most step; within the snap distance it lands on the target.
float MoveToward(float value, float target, float step)
{
    // The step must not be negative: the landing test could then not hold and the value would move
    // away from its target.
    const float difference = target - value;
    if (std::fabs(difference) <= step)
        value = target;
    else
        value += difference > 0.0f ? step : -step;
    // The snap ends a slow approach exactly on the target, so later comparisons of value and input
    // don't see a tiny remainder.
    return std::fabs(target - value) < kSnap ? target : value;
}

} // namespace

// ---- Definition values ----

float ClientFlightVehicle::GetMaxForwardSpeed()
{
    // The definition holds km/h while the flight model works in metres per second: 180 km/h gives
    // 50. Without a definition the speed is 0, which is why the divisions by the top speed go
    // through SafeDiv.
    const ClientFlightVehicleProperties* definition = GetFlightDefinition();
    return definition != nullptr ? definition->maxspeed * kKmhToMs : 0.0f;
}

// The body's nose is its local x axis, so turning (1, 0, 0) by the angles gives the flight
// direction. FlightStep must ask again after it changes the angles.
Vector3d ClientFlightVehicle::NoseAxis(const EulerAngles16& angles)
{
    Vector3d nose;
    RotationOf(angles).TransformNormal({1.0f, 0.0f, 0.0f}, nose);
    return nose;
}

// Takes the yaw alone, so that a strafe stays level however far the vehicle is pitched or banked.
Vector3d ClientFlightVehicle::LateralAxis(int32_t yaw)
{
    Vector3d left;
    RotationOf({0, 0, yaw}).TransformNormal({0.0f, 1.0f, 0.0f}, left);
    return left;
}

// ---- The driver's keys, mouse and stick ----

void ClientFlightVehicle::ProcessControls(KeyMapManager& keys)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    // The held-key flags are rebuilt at each call, so a released key stops counting without a
    // release event. Cruise is meant to outlast its key press, so it is cleared by name below,
    // where a key ends it.
    SetOwnDriveFlags(kDriveSteerLeft | kDriveSteerRight | kDriveForward | kDriveReverse | kDriveStateSelect5 |
                         kDriveStateSelect6 | kDriveFlightInputs | kDriveFlightAfterburners,
                     false);
    vehicle->mBrake = false;
    // With both keys held the left one wins, and likewise elevate wins over lower and forward over
    // backward.
    if (keys.IsActionDown(kActionStrafeLeft))
        SetOwnDriveFlags(kDriveStrafeLeft, true);
    else if (keys.IsActionDown(kActionStrafeRight))
        SetOwnDriveFlags(kDriveStrafeRight, true);
    // ApplyCeiling turns the ceiling damping on, and from then on neither vertical key is taken
    // until the vehicle is back below the ceiling.
    if (!IsDisabledByWater() && !IsCeilingDamping()) {
        if (keys.IsActionDown(kActionFlightElevate))
            SetOwnDriveFlags(kDriveFlightElevate, true);
        else if (keys.IsActionDown(kActionFlightLower))
            SetOwnDriveFlags(kDriveFlightLower, true);
    }
    // Braking ends a cruise as well. If the cruise flag stayed set, UpdateThrottleFromKeys would
    // return early and the throttle keys would have no effect.
    if (keys.IsActionDown(kActionBrake)) {
        vehicle->mBrake = true;
        SetCruiseSpeed(0.0f);
        SetOwnDriveFlags(kDriveCruise, false);
    }
    if (keys.IsActionDown(kActionFlightAfterburners) && !IsGriefNotice() && !IsDisabledByWater() &&
        !IsOverWater())
        SetOwnDriveFlags(kDriveFlightAfterburners, true);
    // A fixed vehicle gets no forward or reverse drive, but the keys handled above still count for
    // it.
    if (IsFixed())
        return;
    // Both throttle keys take the speed back from a cruise command, starting from the cruise speed
    // reached so far.
    if (keys.IsActionDown(kActionForward)) {
        SetOwnDriveFlags(kDriveForward, true);
        SetOwnDriveFlags(kDriveCruise, false);
    } else if (keys.IsActionDown(kActionBackward)) {
        SetOwnDriveFlags(kDriveReverse, true);
        SetOwnDriveFlags(kDriveCruise, false);
    }
}

// Adds a movement to the steering inputs, which stay where they were left until another movement
// or a reset changes them. LevelFlightStep then moves the actual yaw and pitch values toward them.
void ClientFlightVehicle::SteerBy(float a, float b, bool reversePitch)
{
    // A share of 0.9 of the squares means that one axis is more than three times the other. With a
    // = 0.4 and b = 0.1, 0.16 exceeds 0.9 * 0.17 = 0.153 and b is dropped; with a = 0.2 both
    // count.
    const float total = a * a + b * b;
    if (a * a > kAxisDominance * total)
        b = 0.0f;
    else if (b * b > kAxisDominance * total)
        a = 0.0f;
    m_yawInput = std::clamp(m_yawInput - a, -1.0f, 1.0f);
    m_pitchInput = std::clamp(reversePitch ? m_pitchInput + b : m_pitchInput - b, -1.0f, 1.0f);
}

float ClientFlightVehicle::PitchToYawRatio()
{
    // Scales the sideways movement to the vehicle's pitch and yaw abilities: 30 degrees of pitch
    // against 60 degrees a second of yaw gives 0.5. Without a definition the ratio is 0, so a
    // sideways movement doesn't steer.
    const ClientFlightVehicleProperties* definition = GetFlightDefinition();
    return definition != nullptr
               ? SafeDiv(definition->flightmaxpitchatmaxspeed, definition->maxyawspeed, 0.0f)
               : 0.0f;
}

void ClientFlightVehicle::OnMouseLook(const MouseState& input)
{
    if (GetTypeIndex() == kVehicleKindDropPod || HasStateFlag(kStateControlsLimited))
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    // The factor grows with the steering sensitivity and shrinks with the general mouse
    // sensitivity: settings of 2 and 4 give half a steering unit for each count of movement.
    const float k =
        SafeDiv(host.GetMouseSteeringSensitivity(), host.GetMouseSensitivity(), 0.0f) * kSteeringUnit;
    UserOptions* options = UserOptions::Instance();
    const bool reverse = options != nullptr && options->Current().mouseReversePilot;
    // Pushing the mouse forward (dy < 0) raises the nose unless the pilot's reversal is on.
    SteerBy(k * PitchToYawRatio() * static_cast<float>(input.dx), k * static_cast<float>(input.dy), reverse);
}

void ClientFlightVehicle::OnMoveInput(Joystick& joystick)
{
    if (GetTypeIndex() == kVehicleKindDropPod || HasStateFlag(kStateControlsLimited))
        return;
    // The joystick layer has scaled the axes by the stick's sensitivity already; it is not applied twice.
    const int32_t stick = joystick.GetCurrentDevice();
    // A device outside 0..2 gets a factor of 0, so the call leaves both inputs as they are.
    const float j = stick >= 0 && stick < kSensitiveSticks ? kSteeringUnit : 0.0f;
    // A reading of 10000 is full deflection. Held there, the vertical axis adds about 0.022 a
    // call, so the pitch input needs some 46 calls to go from 0 to 1.
    const float x = static_cast<float>(joystick.GetX(stick)) / kStickFullDeflection;
    const float y = static_cast<float>(joystick.GetY(stick)) / kStickFullDeflection;
    SteerBy(j * PitchToYawRatio() * x, j * y, true);
}

// ---- Commands, cruise and throttle ----

void ClientFlightVehicle::OnVehicleCommand(int32_t command)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    GameObject* parent = vehicle->mParent;
    if (parent != nullptr && parent->IsKindOf(kGameObjectTypeVehicle)) {
        // Seated in a carrier, only the exit counts.
        auto* carrier =
            parent->IsKindOf(kGameObjectTypeFlightVehicle) ? static_cast<Vehicle*>(parent) : nullptr;
        GameObject* player = ClientObjectHost::Get().GetPlayerObject();
        // The exit is asked for when the carrier is a flight vehicle, this vehicle sits on one of
        // its cargo mount points and the player has a client object to make the request with.
        if (command == kCommandCargoExit && carrier != nullptr &&
            carrier->GetCargoMountPointOfChild(vehicle) != nullptr && player != nullptr &&
            player->mClientObject != nullptr)
            RequestCargoExit(*player->mClientObject);
        return;
    }
    // On the ground and in a drop pod's fall there is no cruise to set. Leaving the ground goes
    // through Flight Elevate in FlightStep.
    const int32_t state = GetCurrentFlightState();
    if (state == kStateGrounded || state == kStateDropPodFalling)
        return;
    const float vmax = GetVmax();
    // Must come before the range test below, which then handles autorun as a cruise at full speed.
    if (command == kCommandAutorun)
        command = kCommandCruise100;
    if (command >= kCommandCruise0 && command <= kCommandCruise100) {
        SetCruiseSpeed(static_cast<float>(command - kCommandCruise0) * kCruiseTenth * vmax);
        // The flag makes UpdateThrottleFromKeys leave the cruise speed alone; without it the speed
        // would sink again on the next call.
        SetOwnDriveFlags(kDriveCruise, true);
    } else if (command == kCommandResetControls) {
        // Centres the inputs but not the current yaw and pitch values, so the vehicle swings back
        // at its normal rate instead of jerking level.
        m_yawInput = 0.0f;
        m_pitchInput = 0.0f;
    } else if (command == kCommandCruiseUp || command == kCommandCruiseDown) {
        const float change = (command == kCommandCruiseUp ? kCruiseStepShare : -kCruiseStepShare) * vmax;
        // With a top speed of 50 m/s one command changes the speed by 0.5, within -5 and 50.
        SetCruiseSpeed(std::clamp(GetCruiseSpeed() + change, -kReverseShare * vmax, std::max(vmax, 0.0f)));
    }
}

void ClientFlightVehicle::StopDriving()
{
    SetOwnDriveFlags(kDriveSteerLeft | kDriveSteerRight | kDriveForward | kDriveReverse | kDriveCruise,
                     false);
    SetThrottleScaled(0.0f);
    SetCruiseSpeed(0.0f);
    m_flightSpeed = 0.0f;
    // Value and input are cleared together: a value cleared alone would move back toward the old
    // input on the next step.
    m_strafeValue = 0.0f;
    m_strafeInput = 0.0f;
    m_yawValue = 0.0f;
    m_yawInput = 0.0f;
    m_pitchValue = 0.0f;
    m_pitchInput = 0.0f;
    m_afterburnerFadeOut = 0;
    m_strafeForceX = 0.0f;
    m_strafeForceY = 0.0f;
    ClearVerticalForce();
    // An afterburner cut off mid-burn waits for its recharge delay; one never fired stays ready (the
    // vehicle's first behaviour stops the driving of a new aircraft, whose capacitor is full).
    if (IsAfterburnerFiring() || m_afterburner.force > 0.0f)
        SetAfterburnerReady(false);
    // Cleared after the test above, which reads the force to tell whether a burn was cut off.
    m_afterburner.force = 0.0f;
    StopAfterburnerLoop();
}

void ClientFlightVehicle::UpdateThrottleFromKeys(float /*seconds*/)
{
    Vehicle* vehicle = GetVehicle();
    const ClientFlightVehicleProperties* definition = GetFlightDefinition();
    if (vehicle == nullptr || definition == nullptr || HasStateFlag(kStateControlsLimited))
        return;
    // A dead vehicle still goes through the state choice below, but gets neither steering nor
    // cruise speed from the keys.
    const bool dead = vehicle->mHealth <= 0.0f;
    if (dead)
        SetThrottleScaled(0.0f);
    else if (HasDriveFlag(kDriveSteerLeft))
        vehicle->mSteeringInput = 1.0f;
    else if (HasDriveFlag(kDriveSteerRight))
        vehicle->mSteeringInput = -1.0f;

    // These states are left to the code that set them; a key flag must not pull the vehicle out of
    // them. Landing is open to the two state flags but isn't turned back into normal flight.
    const int32_t state = GetCurrentFlightState();
    if (state != kStateGrounded && state != kStateCrashing && state != kStateDropPodFalling &&
        !(state >= 10 && state <= 15)) {
        if (HasDriveFlag(kDriveStateSelect6))
            SetFlightState(kStateFlyingAlt2);
        else if (HasDriveFlag(kDriveStateSelect5))
            SetFlightState(kStateFlyingAlt1);
        else if (state != kStateLanding && !IsAboveCeiling())
            // Above the ceiling the level-flight step holds the vehicle in its ceiling state; setting normal
            // flight here would flip the state, and fire its change, every frame.
            SetFlightState(kStateFlying);
    }
    if (dead) {
        SetThrottleScaled(0.0f);
        return;
    }
    if (HasDriveFlag(kDriveCruise))
        return;
    const float vmax = GetVmax();
    // The definition's value is a change per call in km/h: 3.6 moves the speed by 1 m/s.
    float step = definition->flightthrottledown * kKmhToMs;
    // Without Forward the speed sinks, and five times as fast under the brake. Reverse uses the
    // same sinking and merely lowers the floor further down.
    if (!HasDriveFlag(kDriveForward))
        step = vehicle->mBrake ? -kBrakeRate * step : -step;
    float speed = GetCruiseSpeed() + step;
    // At a top speed of 50, a speed of 0.5 and a step of 1, letting go gives 0, while holding
    // reverse gives -0.5 and goes on down to -5.
    if (speed > vmax)
        speed = vmax;
    else
        speed = std::max(speed, HasDriveFlag(kDriveReverse) ? -kReverseShare * vmax : 0.0f);
    // The throttle is the same speed as a share of the top speed, from -0.1 to 1.
    SetThrottleScaled(SafeDiv(speed, vmax, 0.0f));
    SetCruiseSpeed(speed);
}

float ClientFlightVehicle::GetTopSpeed()
{
    return m_topSpeed;
}

// ---- The flight step ----

void ClientFlightVehicle::OnBehaviourUpdate(float seconds)
{
    // The flight model runs for a locally controlled vehicle with a simulated body. UpdateDrive
    // takes the other way through FlightStep, which ends in UnforcedStep and applies no flight
    // forces.
    if (IsLocallyControlled() && IsSimulated(GetPhysics()))
        FlightStep(seconds, true);
}

void ClientFlightVehicle::UpdateDrive(float seconds, bool /*forced*/)
{
    if (IsSimulated(GetPhysics()))
        FlightStep(seconds, false);
}

void ClientFlightVehicle::HoldInWater()
{
    if (!IsDisabledByWater())
        return;
    // With the controls limited, the mouse, the stick and the throttle keys return early, so the
    // speeds cleared here aren't built up again.
    SetControlsLimited(true);
    SetCruiseSpeed(0.0f);
    m_flightSpeed = 0.0f;
    // The afterburner is shut down completely once the vehicle has settled or is landing; in other
    // states its force is left to run its course.
    const int32_t state = GetCurrentFlightState();
    if (state == kStateGrounded || state == kStateLanding) {
        StopAfterburnerLoop();
        m_afterburner.force = 0.0f;
        m_afterburner.buildUpTime = 0.0f;
        m_afterburnerFadeIn = 0;
        m_afterburnerFadeOut = 0;
        SetOwnDriveFlags(kDriveFlightAfterburners, false);
    }
}

void ClientFlightVehicle::FlightStep(float dt, bool forced)
{
    Vehicle* vehicle = GetVehicle();
    GameObject* generic = GetGameObject();
    const ClientFlightVehicleProperties* definition = GetFlightDefinition();
    if (vehicle == nullptr || generic == nullptr || definition == nullptr)
        return;
    if (!forced) {
        UnforcedStep();
        return;
    }
    HoldInWater();
    // At a tenth of the full health, such as 100 of 1000, the power is lost and the network
    // behaviour takes over. The step ends here, so no further force is applied locally.
    if (vehicle->mHealth <= 0.1f * definition->maxhealth) {
        SetStateFlag(kStatePowerLost, true);
        SwitchToNetworkBehavior();
        return;
    }
    Physics* physics = GetPhysics();
    if (definition->flightisalwaysservercontrolled || physics == nullptr)
        return;
    PhysicsPart* root = GetBodyIndex();
    // The forces below divide by dt to make up a speed within one step. A dt shorter than the
    // physics step would make them too strong and overshoot: 0.005 against a step of 0.02 would
    // ask four times the force.
    dt = std::max(dt, physics->GetStepSize());
    // Written as a negation so that a dt that is not a number ends the step too.
    if (!(dt > 0.0f))
        return;

    // The step's constants.
    const float m = physics->GetTotalMass();
    const float vmax = GetVmax();
    const int32_t roll = Rnd(definition->flightmaxroll * kDegreesToUnits);
    const int32_t pitchAtMax = Rnd(definition->flightmaxpitchatmaxspeed * kDegreesToUnits);
    const int32_t pitchAtMin = Rnd(definition->flightmaxpitchatminspeed * kDegreesToUnits);
    // The share comes from the flight speed the model steers by, not from the measured velocity,
    // and is negative in reverse.
    const float f = SafeDiv(m_flightSpeed, vmax, 0.0f);
    const float e = m_speedError;
    const float change = m_speedError - m_previousSpeedError;
    // An acceleration from the speed error and its latest change, which damps the approach. An
    // error of 2 that was 1.5 a step before gives 1.6 - 0.375 + 0.02 = 1.245 m/s per second.
    const float response = 0.8f * e - 0.75f * change + 0.04f * change;
    // Starts as the force that just cancels gravity. The ground states, low speed, lost power and
    // the ceiling take from it below.
    float lift = m * kGravity;
    // Goes in a straight line from the limit at rest to the one at top speed: with 2000 and 1000
    // units, half speed allows 1500.
    const int32_t pitchLimit =
        Rnd(static_cast<float>(pitchAtMin) - static_cast<float>(pitchAtMin - pitchAtMax) * f);
    const FlightLimits limits{f, dt, m, roll, pitchLimit, Rnd(static_cast<float>(roll) * 0.1f)};

    // The body as the last kit step left it.
    EulerAngles16 angles;
    Vector3d position;
    physics->GetOrientation(angles);
    physics->GetPosition(position);
    Vector3d nose = NoseAxis(angles);
    Vector3d v;
    physics->GetVelocityVector(v);
    SetVelocity(v);
    generic->mVelocity = v;
    // Counts just the part of the velocity along the nose, so drifting sideways or sinking level
    // adds no forward speed.
    SetForwardSpeed(Dot(v, nose));

    // The state's own step.
    Vector3d wanted;
    bool held = false;
    FlightVehicle* flight = GetFlightVehicle();
    int32_t state = GetCurrentFlightState();
    if (state == kStateCrashing) {
        SetCruiseSpeed(0.0f);
        m_flightSpeed = 0.0f;
        physics->SetFriction(kCrashFriction);
    } else if (IsTakeOffRequested()) {
        // The request stays until the vehicle is clear of contacts. Until then the speeds and
        // steering are cleared at each step, so it rises without driving off along the ground.
        if (IsContactFree())
            SetTakeOffRequested(false);
        SetCruiseSpeed(0.0f);
        m_flightSpeed = 0.0f;
        m_strafeValue = 0.0f;
        m_strafeInput = 0.0f;
        m_yawValue = m_yawInput = m_pitchValue = m_pitchInput = 0.0f;
        ClearVerticalForce();
        SetFlightState(kStateFlying);
        angles.z = generic->mOrientation.z;
    } else if (state == kStateGrounded) {
        // Run on the ground for its answer whether Flight Elevate is held. The take-off itself
        // begins in the next step, through the branch above.
        bool elevate = false;
        VerticalForceStep(0.0f, m, position, elevate);
        if (elevate)
            SetTakeOffRequested(true);
    } else if (state == kStateDropPodFalling) {
        wanted = v;
        lift = DropPodStep(position, angles, wanted, held, dt);
    } else if (state == kStateLanding) {
        // Centred inputs let LevelFlightStep bring the vehicle level while it slows. It counts as
        // landed at a squared speed of 0.1, about 0.32 m/s.
        m_yawInput = 0.0f;
        m_pitchInput = 0.0f;
        if (Dot(v, v) <= kLandedSpeedSquared) {
            m_flightSpeed = 0.0f;
            SetFlightState(kStateGrounded);
        } else {
            LevelFlightStep(angles, position, v, limits);
        }
    } else {
        LevelFlightStep(angles, position, v, limits);
    }
    // Read again because the branches above can change the state, for example to grounded or to
    // the ceiling state.
    state = flight != nullptr ? flight->GetFlightState() : state;

    if (state != kStateGrounded && state != kStateCrashing) {
        // The angles may have turned in the state's step, so the nose from before would point the
        // wanted velocity in the old direction.
        nose = NoseAxis(angles);
        if (state != kStateDropPodFalling)
            m_flightSpeed += dt * response;
        if (definition->flightcanelevate) {
            bool elevate = false;
            VerticalForceStep(f, m, position, elevate);
        }
        // The wanted velocity follows the nose, so a pitched vehicle climbs or dives by its speed
        // alone.
        if (IsFlyingState(state))
            wanted = nose.Scaled(m_flightSpeed);
        // Must be saved before the new error is written, since the next step takes its damping
        // from the difference.
        m_previousSpeedError = m_speedError;
        const float limit = state == kStateDropPodFalling ? std::fabs(definition->flightminacceleration)
                                                          : definition->flightmaxacceleration;
        // The clamp bounds the acceleration: with a limit of 5 and a steady error at that limit,
        // the response is 0.8 * 5 = 4 m/s per second.
        m_speedError = std::clamp(GetCruiseSpeed() - m_flightSpeed, -std::fabs(limit), std::fabs(limit));
    }

    // The orientation constraints.
    float strength = GetTypeIndex() == kVehicleKindDropship ? kDropshipConstraint : kConstraint;
    bool track = state != kStateGrounded && state != kStateLanding && state != kStateCrashing;
    const float terrain = GetGroundHeight(position, true);
    if (!IsContactFree() && !IsBodyContact() && position.z - terrain > kRestingClearance) {
        // Resting on the skids on something other than the terrain: the body lies as it lies.
        strength = 0.0f;
        // Takes over the pitch the body really has, so that flight resumes from it without a jerk:
        // 500 units at a limit of 1000 give 0.5.
        m_pitchValue = m_pitchInput = std::clamp(
            SafeDiv(static_cast<float>(SignedAngle(angles.y)), static_cast<float>(pitchLimit), 0.0f), -1.0f,
            1.0f);
        m_yawValue = m_yawInput = 0.0f;
        track = false;
        // The force is kept between steps, so switching the tracking off isn't enough; the last
        // force would still be applied below.
        m_trackingForce = {};
    }
    // A held drop pod is pinned where it hangs.
    if (held)
        strength = 1.0f;

    // Velocity tracking and the momentum turn.
    Vector3d momentum;
    if (track) {
        // The force that makes up a speed difference within one step: 1000 kg, 0.02 s and 0.5 m/s
        // missing give 25000 N.
        const float k = m / dt;
        if (IsFlyingState(state))
            wanted = ObstacleBoundVelocity(wanted, position, v, dt);
        m_trackingForce.x = (wanted.x - v.x) * k;
        m_trackingForce.y = (wanted.y - v.y) * k;
        // While the upward thrust is locked, no new vertical force is worked out and an upward one
        // left from before is dropped, so the vehicle can sink.
        if (!IsVerticalThrustLocked())
            m_trackingForce.z = (GroundBoundClimb(wanted.z + ClimbSpeed(m), position, v, dt) - v.z) * k;
        else if (m_trackingForce.z > 0.0f)
            m_trackingForce.z = 0.0f;
        momentum = MomentumTurn(state, f, dt, m, v);
        if (IsFlyingState(state) && definition->flightgravityactsatlowspeed &&
            f <= definition->flightgravitycutoffspeed && position.z - terrain > definition->flightminheight) {
            // The slower the flight, the more gravity wins. With a cutoff of 0.2 and a speed share
            // of 0.1, c is 0.5: a quarter of the lift and half of the vertical tracking remain. At
            // rest the lift even turns into a downward push.
            const float c = SafeDiv(definition->flightgravitycutoffspeed - std::fabs(f),
                                    definition->flightgravitycutoffspeed, 0.0f);
            lift -= c * lift * kLowSpeedGravityShare;
            m_trackingForce.z -= c * m_trackingForce.z;
        }
    } else if (state == kStateGrounded || state == kStateLanding || state == kStateCrashing) {
        // On the ground, landing or crashing, the body's weight has to act in full, so neither
        // lift nor tracking may hold it up.
        m_trackingForce = {};
        lift = 0.0f;
        if (state == kStateLanding)
            strength = 0.0f;
        if (state == kStateGrounded) {
            // A parked vehicle is held still at each step, and its wheels are told to keep a speed
            // of zero with the idle torque so it doesn't roll away.
            physics->SetVelocityVector({});
            for (const std::unique_ptr<ClientWheel>& wheel : GetWheels())
                if (wheel->wheelModel != nullptr)
                    physics->SetModelDesiredVelocityAndPower(wheel->wheelModel, 0.0f, definition->idletorque);
        }
    }

    // Called in every state that gets this far, because it also clears the strafe on the ground
    // and while landing.
    const Vector3d strafe = StrafeStep(state, f, dt, angles.z);
    Vector3d thrust;
    Vector3d turbulence;
    if (IsAfterburnerFitted())
        StepAfterburner(dt, thrust, turbulence);

    // Without power nothing pushes; the ceiling takes the upward thrusts.
    const float power = vehicle->IsPowered() ? 1.0f : 0.0f;
    lift = IsVerticalThrustLocked() ? 0.0f : lift * power;
    const Vector3d s = strafe.Scaled(power);
    momentum = momentum.Scaled(power);
    const Vector3d tracking = m_trackingForce.Scaled(power);
    thrust = thrust.Scaled(power);
    turbulence = turbulence.Scaled(power);
    float vertical = m_verticalForce * power;
    // Only a push upward fades toward the ceiling; lowering keeps its full force there.
    if (vertical > 0.0f)
        vertical *= m_ceilingFactor;
    if (thrust.z > 0.0f)
        thrust.z *= m_ceilingFactor;
    m_strafeForceX = s.x * m / dt;
    m_strafeForceY = s.y * m / dt;

    // The strafe is a speed, so times the mass it is an impulse. It is given anew at each step and
    // doesn't pile up, because the tracking force aims at a velocity without strafe and takes out
    // the sideways speed of the step before.
    physics->AddModelImpulse(root, s.x * m + momentum.x, s.y * m + momentum.y, momentum.z);
    physics->AddModelForce(root, tracking.x, tracking.y, lift + tracking.z + vertical);
    physics->AddModelImpulse(root, thrust);
    physics->AddModelForce(root, turbulence);
    physics->AddModelImpulse(root, m_waterPush);
    // The position is pinned when DropPodStep asks for it; otherwise the body moves freely.
    const float pin = held ? 1.0f : 0.0f;
    physics->ConstrainPosition(pin, pin, pin);
    physics->ConstrainOrientation(strength, strength, strength);
    physics->SetOrientation(angles);

    PoseEngineBones(state, dt, angles);
    const bool lowering = m_heightAboveGround <= definition->flightlandingheight &&
                          f <= definition->flightlandingspeed && !IsBodyContact();
    SetSkidsLowering(lowering);
    StepSkids(state);
    PlaceCargo();
}

int32_t ClientFlightVehicle::LevelFlightStep(EulerAngles16& angles, const Vector3d& position,
                                             const Vector3d& velocity, const FlightLimits& limits)
{
    // Used without a test: FlightStep returns before any of its helpers when there is no
    // definition.
    const ClientFlightVehicleProperties& definition = *GetFlightDefinition();
    const float f = limits.speedFraction;
    const float dt = limits.dt;
    // Turn rates in angle units per step. Rounding up keeps a slow turn alive: 1 degree a second
    // at 0.02 s is 0.91 units and becomes 1.
    const auto maxYaw = static_cast<int32_t>(std::ceil(dt * definition.maxyawspeed * kDegreesToUnits));
    const auto minYaw = static_cast<int32_t>(std::ceil(dt * definition.minyawspeed * kDegreesToUnits));
    const int32_t yawRate = Rnd(static_cast<float>(maxYaw) - static_cast<float>(maxYaw - minYaw) * f);
    const float u = definition.flightmaxyawmaxpitchpenaltypercentage * f;
    // Turning and pitching share the vehicle's agility, more so at speed. With a penalty of 0.5,
    // top speed and full yaw, half of the pitch limit is left; the turn loses in the same way to
    // the pitch.
    const int32_t pitchLimit =
        Rnd(static_cast<float>(limits.pitchLimit) * (1.0f - u * std::fabs(m_yawValue)));
    const int32_t turn = Rnd((1.0f - u * std::fabs(m_pitchValue)) * static_cast<float>(yawRate));
    angles.z += Rnd(static_cast<float>(turn) * m_yawValue);

    // At up to 15% of the top speed such a vehicle turns flat: the roll goes back to zero in steps
    // instead of following the yaw.
    const bool helicopter = definition.flighthashelicopterfeel && f <= kHelicopterFeelSpeed;
    if (helicopter)
        angles.x = StepToward(SignedAngle(angles.x), 0, limits.rollStep);
    // The definition's time is for the whole swing from -1 to 1, a distance of 2. With 2 seconds
    // and a dt of 0.02 the value moves 0.02 a step.
    m_yawValue =
        MoveToward(m_yawValue, m_yawInput, SafeDiv(2.0f * dt, definition.flightsecondstomaxyaw, 2.0f));

    // Must come before the pitch value moves below, since at the ceiling it replaces the driver's
    // pitch input.
    ApplyCeiling(position, velocity);

    angles.y = Rnd(static_cast<float>(pitchLimit) * m_pitchValue);
    m_pitchValue =
        MoveToward(m_pitchValue, m_pitchInput, SafeDiv(2.0f * dt, definition.flightsecondstomaxpitch, 2.0f));
    // The bank grows with speed and yaw: a maximum roll of 2000 units, half speed, half yaw and no
    // penalty give -500.
    if (!helicopter)
        angles.x = -Rnd(static_cast<float>(Rnd(static_cast<float>(limits.maxRoll) *
                                               (1.0f - u * std::fabs(m_yawValue)) * f)) *
                        m_yawValue);
    return std::abs(SignedAngle(angles.x));
}

void ClientFlightVehicle::ApplyCeiling(const Vector3d& position, const Vector3d& velocity)
{
    const ClientFlightVehicleProperties& definition = *GetFlightDefinition();
    const float ceiling = definition.flightmaxheight;
    const float z = position.z;
    if (z >= ceiling) {
        // Has to be read before the flag is set on the next line, or the message about the ceiling
        // would not be shown.
        const bool crossed = !IsAboveCeiling();
        SetAboveCeiling(true);
        SetFlightState(kStateFlyingAlt2);
        // A moving vehicle is steered back down by its pitch. One that hovers has no speed to dive
        // with, so its upward thrust is locked and it sinks.
        if (std::fabs(m_flightSpeed) > kHoverSpeed) {
            SetVerticalThrustLocked(false);
            m_pitchInput = kCeilingNoseDown;
            // Flying backwards, the lowered nose would carry the vehicle higher, so its speed is
            // brought to zero first.
            if (m_flightSpeed < 0.0f)
                SetCruiseSpeed(0.0f);
        } else {
            SetVerticalThrustLocked(true);
            m_pitchInput = 0.0f;
        }
        m_afterburner.force = 0.0f;
        m_afterburner.forceAtRelease = 0.0f;
        SetOwnDriveFlags(kDriveFlightElevate, false);
        SetAfterburnerReady(false);
        // The damping empties the vertical force in VerticalForceStep and makes ProcessControls
        // ignore both vertical keys.
        SetCeilingDamping(true);
        // Told once when the ceiling is reached, not at every step above it.
        if (crossed)
            if (HUD* hud = ClientObjectHost::Get().GetHud())
                hud->ShowFlyingAboveFlightCeiling(ceiling, z);
        m_ceilingFactor = 0.0f;
        return;
    }
    if (IsAboveCeiling()) {
        // The first step back below the ceiling undoes what was set above it. The pitch input is
        // centred too, or the forced dive would go on.
        SetAboveCeiling(false);
        SetVerticalThrustLocked(false);
        SetCeilingDamping(false);
        m_pitchInput = 0.0f;
        if (HUD* hud = ClientObjectHost::Get().GetHud())
            hud->ShowFlyingNowBelowFlightCeiling(ceiling, z);
        SetAfterburnerReady(true);
    }
    if (z > ceiling - kCeilingBand) {
        const bool climbing = velocity.z > kClimbingSpeed;
        if (climbing && !m_ceilingApproachTold)
            if (HUD* hud = ClientObjectHost::Get().GetHud())
                hud->ShowFlyingApproachingFlightCeiling(ceiling, z);
        // The flag follows the climb, so the warning comes once for a climb and again after the
        // vehicle has levelled off and climbs anew.
        m_ceilingApproachTold = climbing;
        // Falls from 1 at the band's lower edge to 0 at the ceiling: with a ceiling of 500, a
        // height of 490 gives 10 / 35 = 0.29.
        m_ceilingFactor = std::max((ceiling - z) / kCeilingBand, 0.0f);
    } else {
        m_ceilingApproachTold = false;
        m_ceilingFactor = 1.0f;
    }
}

float ClientFlightVehicle::VerticalForceStep(float f, float m, const Vector3d& position, bool& elevate)
{
    elevate = false;
    if (m_verticalForceHistory == nullptr || m_verticalForceWeights == nullptr)
        return m_verticalForce;
    if (IsCeilingDamping()) {
        ClearVerticalForce();
        return 0.0f;
    }
    const ClientFlightVehicleProperties& definition = *GetFlightDefinition();
    const int32_t state = GetCurrentFlightState();
    const bool flying = IsFlyingState(state);
    // The share of the vertical force left at this speed: a fraction of 0.4 at top speed gives 0.7
    // at half speed.
    const float authority = 1.0f - (1.0f - definition.flightverticalfractionatmaxspeed) * f;
    float c = 0.0f;
    if (IsFlightElevateHeld() && (flying || state == kStateGrounded)) {
        // A step adds just one part in kHistory of the full force, so a held key builds the force
        // up over the history's length and a released one lets it fade over as long.
        c = definition.flightelevateacceleration / static_cast<float>(kHistory) * authority * m;
        elevate = true;
    } else if (IsFlightLowerHeld() && flying) {
        c = -definition.flightloweracceleration / static_cast<float>(kHistory) * authority * m;
    }
    std::array<float, kHistory>& history = *m_verticalForceHistory;
    // Shifts the samples by one, from the back since the ranges overlap; the oldest is dropped and
    // slot 0 becomes free for the newest.
    std::copy_backward(history.begin(), history.end() - 1, history.end());
    history[0] = c;
    float force = 0.0f;
    for (size_t i = 0; i < kHistoryLength; ++i)
        force += history[i] * (*m_verticalForceWeights)[i];
    m_verticalForce = force;
    if (IsFlightLowerHeld() && flying)
        ShowLandingHint(position);
    return force;
}

float ClientFlightVehicle::ClimbSpeed(float m) const
{
    // The tracking force holds the vertical speed within a step; aiming it at the nose's alone would cancel
    // Flight Elevate and Flight Lower, leaving a climb of the vertical force's one step of acceleration.
    // It aims instead at the speed the vertical force gives in a second, the same ceiling factor taken off.
    float force = m_verticalForce;
    if (force > 0.0f)
        force *= m_ceilingFactor;
    // A force of 6000 N on 2000 kg is 3 m/s per second, so the vehicle is asked to climb at 3 m/s.
    return SafeDiv(force, m, 0.0f) * kClimbResponseSeconds;
}

float ClientFlightVehicle::GroundBoundClimb(float climb, const Vector3d& position, const Vector3d& v,
                                            float dt)
{
    // The tracking force makes up any vertical speed within one step, far beyond what a contact with the
    // ground can hold against: a dive asked of it would drive the body through the ground. It asks no descent
    // below the ground under the body at the step's end, and none at all while the body touches something.
    if (climb >= 0.0f)
        return climb;
    if (m_contactCount > 0)
        return 0.0f;
    const Vector3d ahead{position.x + v.x * dt, position.y + v.y * dt, position.z};
    // The higher of the ground here and the ground at the step's end counts, so a slope rising
    // ahead limits the dive too.
    const float ground = std::max(GetGroundHeight(position, true), GetGroundHeight(ahead, true));
    // One metre above the ground with a dt of 0.02 allows a descent of 50 m/s at most. Below the
    // ground the bound is 0, which stops the descent but asks for no climb.
    return std::max(climb, std::min(ground - position.z, 0.0f) / dt);
}

Vector3d ClientFlightVehicle::ObstacleBoundVelocity(const Vector3d& wanted, const Vector3d& position,
                                                    const Vector3d& v, float dt)
{
    // The tracking force makes up the wanted velocity within one step, far beyond what a contact can hold
    // against: flown level into a wall or rising ground, the body would be driven into it and, fast enough,
    // through it. The level travel this step asks for ends where the first surface ahead of the body's middle
    // comes within the share of its radius that its hull reaches.
    const float level = std::hypot(wanted.x, wanted.y);
    GameObject* generic = GetGameObject();
    WorldEngine* world = ClientObjectHost::Get().GetWorldEngine();
    // Without level travel there is no direction to look in, and the division below would be by
    // zero.
    if (!(level > 0.0f) || generic == nullptr || world == nullptr)
        return wanted;
    const Vector3d direction{wanted.x / level, wanted.y / level, 0.0f};
    const float clearance = kObstacleClearance * generic->GetRadius();
    // Looks as far as the faster of the wanted and the actual speed goes in a step, plus the
    // radius, as the ray starts at the body's middle.
    const float reach = std::max(level, std::hypot(v.x, v.y)) * dt + generic->GetRadius();
    const Vector3d ahead{position.x + direction.x * reach, position.y + direction.y * reach, position.z};
    WorldRayHit hit;
    if (!world->RaytraceHit(position, ahead, generic->GetGuid(), kObstacleRayFlags, hit))
        return wanted;
    const float room =
        std::max(std::hypot(hit.point.x - position.x, hit.point.y - position.y) - clearance, 0.0f);
    // With a radius of 4 and a wall 3 metres away, 1 metre of room is left; at a dt of 0.05 that
    // allows 20 m/s. The vertical part passes unchanged, as GroundBoundClimb bounds it.
    const float toward = std::min(room / dt, level);
    return {direction.x * toward, direction.y * toward, wanted.z};
}

void ClientFlightVehicle::ClearVerticalForce()
{
    // The samples must go as well, or the next VerticalForceStep would sum them up into a force
    // again.
    if (m_verticalForceHistory != nullptr)
        m_verticalForceHistory->fill(0.0f);
    m_verticalForce = 0.0f;
}

void ClientFlightVehicle::ShowLandingHint(const Vector3d& position)
{
    const ClientFlightVehicleProperties& definition = *GetFlightDefinition();
    GameObject* generic = GetGameObject();
    // Judges the place the vehicle will reach in half a second, raised to the ground if the path
    // leads below it.
    Vector3d p = position + generic->mVelocity.Scaled(0.5f);
    const float h = GetGroundHeight(p, true);
    p.z = std::max(p.z, h);
    bool cannotLand = false;
    bool tooFast = false;
    if (p.z - h <= definition.flightlandingheight) {
        bool onPad = false;
        // Being too fast is told first; the landing place is tested once the speed would allow a
        // landing.
        if (SafeDiv(GetForwardSpeed(), GetVmax(), 0.0f) > definition.flightlandingspeed)
            tooFast = true;
        else if (!CanLandAt(p, onPad))
            cannotLand = true;
    }
    // Each hint is told once when it begins to hold, not at every step it holds.
    const int32_t shown = tooFast ? 1 : cannotLand ? 2 : 0;
    if (shown != 0 && shown != m_landingHintShown)
        if (HUD* hud = ClientObjectHost::Get().GetHud()) {
            if (tooFast)
                hud->ShowFlyingTooFastToLand(definition.flightlandingspeed * 100.0f);
            else
                hud->ShowMessage(HUDMessage::FlyingCannotLandPossibleDamage);
        }
    // Stored even when it is 0, so a hint can be shown again after its condition has ended.
    m_landingHintShown = shown;
}

Vector3d ClientFlightVehicle::MomentumTurn(int32_t state, float f, float dt, float m, const Vector3d& v)
{
    const ClientFlightVehicleProperties& definition = *GetFlightDefinition();
    Vector3d turn;
    // Acts while the yaw still lags behind its input by more than the cutoff, that is, while a
    // turn is being started or ended.
    if (IsFlyingState(state) && std::fabs(m_yawValue - m_yawInput) > definition.flightmomentumturncutoff) {
        const float h = m_yawInput > m_yawValue ? -1.0f : 1.0f;
        const Vector3d& factors = definition.flightmomentumfactors;
        const float k = f * dt * m;
        // The push is the velocity's level part turned by a right angle and scaled by the two
        // factors, so with equal factors it bends the path without speeding the vehicle up.
        turn = {k * -h * v.y * factors.x, k * h * v.x * factors.y, 0.0f};
    }
    if (m_momentumHistory.size() != kHistoryLength)
        m_momentumHistory.assign(kHistoryLength, Vector3d{});
    std::copy_backward(m_momentumHistory.begin(), m_momentumHistory.end() - 1, m_momentumHistory.end());
    // An empty push is stored too, so that earlier ones move out of the history and the effect
    // fades after the turn.
    m_momentumHistory[0] = turn;
    Vector3d sum;
    for (const Vector3d& entry : m_momentumHistory)
        sum = sum + entry;
    return sum;
}

Vector3d ClientFlightVehicle::StrafeStep(int32_t state, float f, float dt, int32_t yaw)
{
    const ClientFlightVehicleProperties& definition = *GetFlightDefinition();
    const float speed =
        definition.strafespeed * kKmhToMs * (1.0f - (1.0f - definition.strafefractionatmaxspeed) * f);
    const bool left = IsStrafeLeftHeld();
    const bool right = IsStrafeRightHeld();
    // Letting go of both keys sets the target to zero; the strafe value then runs down over its
    // own time below.
    if (IsStrafing() && !left && !right) {
        m_strafeInput = 0.0f;
        SetStrafing(false);
    }
    if (IsFlyingState(state) && (left || right)) {
        m_strafeInput = left ? 1.0f : -1.0f;
        SetStrafing(true);
    }
    if (state == kStateGrounded || state == kStateLanding) {
        m_strafeValue = 0.0f;
        m_strafeInput = 0.0f;
        return {};
    }
    const float seconds = IsStrafing() ? definition.secondstomaxstrafe : definition.secondstozerostrafe;
    const float difference = m_strafeInput - m_strafeValue;
    // Within dt of the target the step shrinks with the distance, which softens the end; farther
    // away the value moves at an even rate.
    const float step = std::fabs(difference) < dt
                           ? SafeDiv(std::fabs(difference), seconds, std::fabs(difference))
                           : SafeDiv(dt, seconds, std::fabs(difference));
    m_strafeValue = MoveToward(m_strafeValue, m_strafeInput, step);
    // The side comes from the sign of the strafe value alone, hence the absolute speed.
    return LateralAxis(yaw).Scaled(std::fabs(speed) * m_strafeValue);
}

// ---- Engine, tail and skid bones ----

void ClientFlightVehicle::PoseEngineBones(int32_t state, float dt, const EulerAngles16& angles)
{
    const ClientFlightVehicleProperties& definition = *GetFlightDefinition();
    EngineHandle* mesh = GetMainMesh();
    const int32_t kind = GetTypeIndex();
    if (mesh == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const bool flying = IsFlyingState(state);
    const float vmax = GetVmax();
    if (kind == kVehicleKindDropship || kind == kVehicleKindLightGunship || kind == kVehicleKindMosquito) {
        if (flying) {
            float speed = m_flightSpeed;
            // A burning afterburner counts as extra speed, so the engines swing further back than
            // the flight speed alone would turn them.
            if (IsAfterburnerFitted())
                speed += SafeDiv(m_afterburner.force, definition.flightafterburnerforce, 0.0f) * vmax;
            speed = std::min(speed, vmax);
            // Runs from -4096 at rest, a quarter turn, over -2048 at half speed to 0 at top speed.
            const int32_t tilt = Rnd((SafeDiv(speed, vmax, 0.0f) - 1.0f) * kEngineRest);
            const int32_t roll = SignedAngle(angles.x);
            const int32_t pitch = definition.flightengineuseyorient ? SignedAngle(angles.y) : 0;
            // The roll enters with opposite signs, so that the two engines tilt against each other
            // while the vehicle banks.
            m_enginePose.left[1] = (definition.flightengineuseroll ? tilt - roll : tilt) - pitch;
            m_enginePose.right[1] = (definition.flightengineuseroll ? tilt + roll : tilt) - pitch;
        } else if (state == kStateGrounded) {
            // On the ground the engines return to their rest tilt at the definition's rate. In
            // states that are neither flying nor grounded they keep their last pose.
            const auto step =
                static_cast<int32_t>(dt * definition.flightlandingenginespeed * kDegreesToUnits);
            m_enginePose.left[1] = StepToward(m_enginePose.left[1], -static_cast<int32_t>(kEngineRest), step);
            m_enginePose.right[1] =
                StepToward(m_enginePose.right[1], -static_cast<int32_t>(kEngineRest), step);
        }
        const auto pose = [&](InternedName bone, const std::array<int32_t, 3>& turn) {
            const int32_t index = NamesBone(bone) ? engine.GetBoneIndex(mesh, bone) : -1;
            if (index >= 0)
                engine.SetRot(mesh, index, EngineAngles{turn[0], turn[1], turn[2]});
        };
        pose(definition.flightleftenginebonename, m_enginePose.left);
        pose(definition.flightrightenginebonename, m_enginePose.right);
    }
    if (kind == kVehicleKindLightGunship || kind == kVehicleKindMosquito) {
        const int32_t index = NamesBone(definition.flighttailbonename)
                                  ? engine.GetBoneIndex(mesh, definition.flighttailbonename)
                                  : -1;
        // At half speed the tail stands at 350 units; when not flying it goes straight back to 0.
        const int32_t tail = flying ? Rnd(SafeDiv(m_flightSpeed, vmax, 0.0f) * kTailTilt) : 0;
        if (index >= 0)
            engine.SetRot(mesh, index, EngineAngles{0, tail, 0});
    }
}

void ClientFlightVehicle::StepSkids(int32_t state)
{
    const ClientFlightVehicleProperties& definition = *GetFlightDefinition();
    const int32_t kind = GetTypeIndex();
    if (kind != kVehicleKindDropship && kind != kVehicleKindMosquito && kind != kVehicleKindLightGunship)
        return;
    // An offset of zero is skids down. They come down on the ground or when FlightStep finds the
    // vehicle low and slow, and otherwise go up in flight by 0.02 a call.
    if (IsSkidsLowering() || state == kStateGrounded)
        m_skidOffset.z = std::max(m_skidOffset.z - kSkidStep, 0.0f);
    else if (IsFlyingState(state))
        m_skidOffset.z = std::min(m_skidOffset.z + kSkidStep, definition.flightskidpositionmax);
    SetSkidsDown(m_skidOffset.z <= kSnap);
    EngineHandle* mesh = GetMainMesh();
    if (mesh == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const InternedName bones[3] = {definition.flightskidabonename, definition.flightskidbbonename,
                                   definition.flightskidcbonename};
    // The light gunship has two skids, so its third bone name is not looked up.
    const int32_t count = kind == kVehicleKindLightGunship ? 2 : 3;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = NamesBone(bones[i]) ? engine.GetBoneIndex(mesh, bones[i]) : -1;
        if (index >= 0)
            engine.SetPos(mesh, index, m_skidOffset);
    }
}

// ---- Without the flight model ----

void ClientFlightVehicle::UnforcedStep()
{
    GameObject* generic = GetGameObject();
    Vehicle* vehicle = GetVehicle();
    HoldInWater();
    // Here the crash starts when the health is gone, unless the object counts as destroyed
    // already.
    if (vehicle->mHealth <= 0.0f && !generic->IsDestroyed())
        SetFlightState(kStateCrashing);
    SetBodyContact(false);
    // FlightStep reads this height to decide when to lower the skids.
    m_heightAboveGround = generic->mPosition.z - GetGroundHeight(generic->mPosition, true);
    // The water push keeps its full strength as long as the vehicle touches something or is over
    // water.
    if (m_contactCount > 0 || IsOverWater())
        return;
    m_waterPushFade += kWaterFadeStep;
    if (m_waterPushFade > 1.0f) {
        m_waterPushFade = 1.0f;
        m_waterPush = {};
    } else {
        // The push is scaled by a factor that itself shrinks, so it fades faster and faster: from
        // a fade of 0, three calls leave 0.9 * 0.8 * 0.7, about half.
        m_waterPush = m_waterPush.Scaled(1.0f - m_waterPushFade);
    }
}

void ClientFlightVehicle::StepMotion(const MotionStep& step)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    Physics* physics = GetPhysics();
    const bool live = IsSimulated(physics);
    // A simulated body that isn't flying moves as one on a surface; the other cases use the free
    // mode.
    const int32_t mode =
        live ? (IsFlyingState(GetCurrentFlightState()) ? ForceSource::kModeFree : ForceSource::kModeSurface)
             : ForceSource::kModeFree;
    Vector3d velocity;
    GetVelocity(velocity);
    const Vector3d position = generic->mPosition;
    Vector3d change;
    GetForceSource().Step(step, mode, kGravityVector, kGravityVector, velocity, position, kFreeDamping,
                          change, nullptr);
    velocity = velocity + change;
    // Keeps the speed from before it is cut to zero, as the rest test for the damping below reads
    // it.
    m_speedAfterStep = velocity.Length();
    if (m_speedAfterStep < kRestSpeed)
        velocity = {};
    if (physics != nullptr)
        physics->SetVelocityVector(velocity);
    SetVelocity(velocity);
    generic->mVelocity = velocity;
    if (live) {
        // The body is placed a little ahead of the step's end: at 10 m/s and a dt of 0.02 it is
        // put 10 * 0.06 = 0.6 metres on.
        physics->SetPosition(position + velocity.Scaled(step.dt + kLookAhead));
        float linear = 0.0f;
        float angular = 0.0f;
        // The rest damping applies to a body standing on a surface; a moving or flying one gets
        // zero and isn't held.
        if (mode == ForceSource::kModeSurface && m_speedAfterStep < kRestSpeed)
            GetRestDamping(linear, angular);
        physics->ConstrainPosition(linear, angular, 0.0f);
        return;
    }
    // Without a simulated body the object itself is moved, by exactly the step's time and without
    // the look-ahead.
    generic->SetPosition(position + velocity.Scaled(step.dt));
}

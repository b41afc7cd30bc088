// The client vehicle's driving controls: the occupants' keys, the driver's commands, the throttle and steering
// values the drive model reads, and the requests to load, leave and bail out of the vehicle.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_objects/definitions/ClientVehicleSeatProperties.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/CargoMountZone.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Ammunition.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "utils/InputRecords.h"
#include "utils/Joystick.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientCargoMountZoneProperties.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/SafeDiv.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The key-map actions the vehicle reads.
enum VehicleAction : int32_t {
    // Entries taken from ClientAvatar follow the avatar's own constants when those change; the
    // entries written as plain numbers do not and have to be kept in step with the key map.
    kActionForward = ClientAvatar::kKeyForward,
    kActionBackward = ClientAvatar::kKeyBackward,
    kActionTurnLeft = ClientAvatar::kKeyTurnLeft,
    kActionTurnRight = ClientAvatar::kKeyTurnRight,
    kActionStrafeLeft = ClientAvatar::kKeyStrafeLeft,
    kActionStrafeRight = ClientAvatar::kKeyStrafeRight,
    kActionWeaponFire = ClientAvatar::kKeyWeaponFire,
    kActionBrake = 21,
    kActionAutorun = ClientAvatar::kKeyAutorun,
    kActionUseItem = ClientAvatar::kKeyUseItem,
    kActionChangeFireMode = ClientAvatar::kKeyChangeFireMode,
    kActionToggleStealthSuit = ClientAvatar::kKeyToggleStealthSuit,
    kActionReload = ClientAvatar::kKeyReload,
    kActionToggleThirdPerson = 71,
    kActionBailVehicle = ClientAvatar::kKeyBailVehicle,
    kActionResetControls = 80,
    // The cruise actions must stay consecutive from here to kActionCruise100, because
    // OnVehicleCommand subtracts this value to get a step from 0 to 10; action 84, for example, is
    // step 3, or 30 percent.
    kActionCruise0 = 81,
    kActionCruise100 = 91,
    kActionCruiseUp = 92,
    kActionCruiseDown = 93,
};

// The grief cap without game properties.
constexpr float kDefaultGriefCap = 0.1f;
// Rolling faster than this (either way) a key against the motion brakes.
constexpr float kRollingSpeed = 0.5f;
// A carrier moving faster than this takes no cargo; a vehicle moving faster is bailed from, not left.
constexpr float kCargoMountMaxSpeed = 2.0f;
constexpr float kBailSpeed = 2.0f;
// The cargo mount's search radius, the squared distance below which the carrier is too close, and the
// distance from which its mount zone is too far.
constexpr float kCargoSearchRadius = 25.0f;
constexpr float kCargoTooCloseSquared = 12.0f;
constexpr float kCargoZoneMaxDistance = 7.5f;
// The rate (angle units a second) at which "Reset Controls" brings the driver's view back to rest.
constexpr int32_t kResetViewRate = 5461;
// The steering input about 0 restarts the throttle ramp.
constexpr float kSteerDeadZone = 0.01f;
// The sticks whose x axis steers, and the steering of one axis unit (full deflection is 10000).
constexpr int32_t kSteeringSticks = 3;
// A full deflection of 10000 comes out as 1.0, and half of it, 5000, as 0.5; OnMoveInput then
// turns the sign round.
constexpr float kStickUnit = 0.0001f;

// The flight states in which a carrier is in the air.
bool IsFlying(int32_t state)
{
    return (state >= 1 && state <= 7) || (state >= 11 && state <= 14);
}
// Narrower than IsFlying: states 1 to 4 are missing. In those states a carried vehicle can neither
// leave nor bail, since RequestCargoExit refuses because the carrier is flying and RequestBail
// refuses because it is not flying enough.
bool IsFlyingForBail(int32_t state)
{
    return (state >= 5 && state <= 7) || (state >= 11 && state <= 14);
}

// Without a HUD the message is dropped silently, so callers must not depend on the player having
// seen it.
void ShowMessage(const char* key)
{
    if (HUD* hud = ClientObjectHost::Get().GetHud())
        hud->ShowLocalizedMessage(key);
}

// Accepts null and returns null unless the direct parent is a flight vehicle. The type test has to
// come before the static_cast, which checks nothing itself.
FlightVehicle* CarrierOf(GameObject* generic)
{
    GameObject* parent = generic != nullptr ? generic->mParent : nullptr;
    return parent != nullptr && parent->IsKindOf(kGameObjectTypeFlightVehicle) ? static_cast<FlightVehicle*>(parent)
                                                                               : nullptr;
}

// Gives null for a missing mount point, an empty one, or one holding something other than a
// weapon, so loops over a seat's mount points need just one test.
Weapon* WeaponAt(const WeaponMountPoint* point)
{
    GameObject* weapon = point != nullptr ? point->mWeapon : nullptr;
    return weapon != nullptr && weapon->IsKindOf(kGameObjectTypeWeapon) ? static_cast<Weapon*>(weapon) : nullptr;
}

} // namespace

// ---- Control values ----

float ClientVehicle::GetGriefCap()
{
    // A cap of 1.0 leaves the throttle unscaled. For a limited controller the cap is a factor, so
    // with 0.1 a full throttle of 1.0 becomes 0.1.
    if (!IsControllerGriefLimited())
        return 1.0f;
    GameObject* generic = GetGameObject();
    GameProperties* properties =
        generic != nullptr && generic->mManager != nullptr ? generic->mManager->GetGameProperties() : nullptr;
    return properties != nullptr ? properties->grief_throttle_max : kDefaultGriefCap;
}

// Applies the cap without clamping, so the caller has to pass a value from -1 to 1.
// SetSteerAndThrottle is the variant that clamps first.
void ClientVehicle::SetThrottleScaled(float value)
{
    m_targetThrottle = value * GetGriefCap();
}

// The mask may hold several bits, and bits outside it keep their state: flags 0101 with mask 0100
// switched off become 0001.
void ClientVehicle::SetOwnDriveFlags(uint32_t mask, bool on)
{
    m_driveFlags = on ? m_driveFlags | mask : m_driveFlags & ~mask;
}

void ClientVehicle::SetStateFlag(uint32_t flag, bool on)
{
    m_stateFlags = on ? m_stateFlags | flag : m_stateFlags & ~flag;
}

// While this is set, the command, key, mouse, stick and throttle update methods return early, so
// the throttle and steering keep their last values. A bail key still gets through, because
// OnOccupantAction calls RequestBail without testing the flag.
void ClientVehicle::SetControlsLimited(bool limited)
{
    SetStateFlag(kStateControlsLimited, limited);
}

// Stores the value as given, so callers clamp it to -1 to 1 beforehand. The old value is saved
// first, since both the previous input and the sign test below need it.
void ClientVehicle::SetSteeringInput(float steer)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    const float old = vehicle->mSteeringInput;
    vehicle->mPrevSteeringInput = old;
    vehicle->mSteeringInput = steer;
    // Zero counts as not negative here: going from 0 to 0.5 keeps the ramp running, while going
    // from 0 to -0.5 or from 0.3 to -0.3 restarts it.
    if (std::fabs(steer) <= kSteerDeadZone || (old < 0.0f) != (steer < 0.0f))
        m_throttleRampTime = 0.0f;
}

// Asking has a side effect, the message to the player, so call this once a movement has really
// been requested. Any deploy state other than 0 refuses, but just for vehicles that have a deploy
// rig.
bool ClientVehicle::RefusesToMove()
{
    Vehicle* vehicle = GetVehicle();
    if (m_deployRig == nullptr || vehicle == nullptr || vehicle->GetDeployState() == 0)
        return false;
    ShowMessage("@AMSDeployedCannotMove");
    return true;
}

void ClientVehicle::SetSteerAndThrottle(float steer, float throttle, bool brake)
{
    SetSteeringInput(std::clamp(steer, -1.0f, 1.0f));
    if (Vehicle* vehicle = GetVehicle())
        vehicle->mBrake = brake;
    // The clamp comes before the cap, so an input of 2.0 under a cap of 0.1 gives 0.1 and not 0.2.
    m_targetThrottle = std::clamp(throttle, -1.0f, 1.0f) * GetGriefCap();
}

// Takes throttle and steering away from the driver's keys, each on its own, or hands them back.
// Drive flags set here are not undone on release: ProcessControls rebuilds the forward, reverse
// and steering flags, while cruise lasts until a drive or brake key ends it.
void ClientVehicle::SetBailControls(bool throttleHeld, float cruise, bool steeringHeld, float steer)
{
    if (throttleHeld) {
        // Zero or more is a speed to hold. Below zero just the sign counts: the vehicle reverses
        // at the full capped throttle, whatever the size of the value.
        if (cruise >= 0.0f) {
            m_cruiseSpeed = cruise;
            m_driveFlags = (m_driveFlags & ~kDriveForward) | kDriveCruise;
            ShowMessage("@Bail_AllowingPlayersToBail");
        } else {
            m_cruiseSpeed = 0.0f;
            // Cruise has to be cleared along with forward, because UpdateThrottleFromKeys tests
            // cruise first and would never reach reverse.
            m_driveFlags = (m_driveFlags & ~(kDriveForward | kDriveCruise)) | kDriveReverse;
        }
    }
    if (steeringHeld) {
        m_driveFlags &= ~(kDriveSteerLeft | kDriveSteerRight);
        if (Vehicle* vehicle = GetVehicle())
            vehicle->mSteeringInput = steer;
        // The flags carry the direction alone. At its next run UpdateThrottleFromKeys turns a left
        // flag into 1.0 and a right flag into -1.0, so a steer of 0.4 becomes full left.
        if (steer > kSteerDeadZone)
            m_driveFlags |= kDriveSteerLeft;
        else if (steer < -kSteerDeadZone)
            m_driveFlags |= kDriveSteerRight;
    }
    // With these set, ProcessControls leaves the matching drive flags alone, and the throttle one
    // also makes OnVehicleCommand ignore autorun and the cruise keys.
    SetStateFlag(kStateExternalThrottle, throttleHeld);
    SetStateFlag(kStateExternalSteering, steeringHeld);
    if (!throttleHeld && !steeringHeld)
        ShowMessage("@Bail_ResumeFullControlOfVehicle");
}

// ---- The occupants' keys ----

void ClientVehicle::OnOccupantAction(int32_t action, ClientGameObject* occupant)
{
    Vehicle* vehicle = GetVehicle();
    GameObject* occupantObject = occupant != nullptr ? occupant->GetGameObject() : nullptr;
    if (vehicle == nullptr || occupantObject == nullptr)
        return;
    WrapRotatingBones();
    // The driver's action goes to OnVehicleCommand and then on through the switch below. The two
    // act on different actions, so nothing is handled twice; an action added to both would run
    // twice for the driver.
    if (vehicle->IsDriver(occupantObject))
        OnVehicleCommand(action);
    VehicleSeat* seat = vehicle->GetSeatOfChild(occupantObject);
    switch (action) {
    case kActionChangeFireMode:
        if (seat != nullptr)
            for (WeaponMountPoint* point : seat->GetWeaponMountPoints())
                if (Weapon* weapon = WeaponAt(point); weapon != nullptr && weapon->CycleFireMode())
                    if (VlComm* comm = ClientObjectHost::Get().GetComm())
                        comm->SendChangeFireMode(weapon->GetGuid(), static_cast<int32_t>(weapon->GetFireMode()));
        break;
    case kActionReload:
        if (seat != nullptr)
            for (WeaponMountPoint* point : seat->GetWeaponMountPoints()) {
                Weapon* weapon = WeaponAt(point);
                // A negative count and a full weapon are both skipped. With a maximum of 30, a
                // count of 12 reloads, while 30 and -1 do not.
                if (weapon == nullptr || weapon->GetAmmoCount() < 0 ||
                    weapon->GetAmmoCount() >= weapon->GetFireModeMaxAmmo())
                    continue;
                // Offline training fills the ammunition right here. Otherwise a request is sent
                // for each weapon and the local count is left untouched.
                if (ClientObjectHost::Get().IsOfflineTraining()) {
                    if (Ammunition* ammunition = weapon->GetAmmunition())
                        ammunition->SetQuantity(weapon->GetFireModeMaxAmmo());
                } else if (VlComm* comm = ClientObjectHost::Get().GetComm()) {
                    comm->SendReload(weapon->GetGuid());
                }
            }
        break;
    case kActionToggleThirdPerson:
        // This just clears the flag, whichever way the view is switching; RefreshFirstPersonHiding
        // is what sets it again from the seat's definition.
        m_driveFlags &= ~kDriveHiddenInFirstPerson;
        break;
    case kActionBailVehicle:
        RequestBail();
        break;
    default:
        break;
    }
}

void ClientVehicle::OnVehicleCommand(int32_t action)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    GameObject* parent = vehicle->mParent;
    // A vehicle riding inside another one ignores driving commands. The use key must pass, as it
    // is how the driver asks to leave the carrier.
    if (parent != nullptr && parent->IsKindOf(kGameObjectTypeVehicle) && action != kActionUseItem)
        return;
    // Power loss blocks the same commands but lets the two ways out through; RequestBail even
    // depends on this state to let a driver bail.
    if (HasStateFlag(kStatePowerLost) && action != kActionUseItem && action != kActionBailVehicle)
        return;
    if (HasStateFlag(kStateControlsLimited))
        return;
    const float maxForward = GetMaxForwardSpeed();
    if (!HasStateFlag(kStateExternalThrottle)) {
        if (action == kActionAutorun || (action >= kActionCruise0 && action <= kActionCruise100)) {
            if (!RefusesToMove()) {
                // Autorun is treated as the 100 percent cruise key. With a maximum of 20, action
                // 84 gives step 3 and a cruise speed of 20 * 3 * 0.1 = 6. Step 0 still switches
                // cruise on, holding a throttle of 0.
                const int32_t step = (action == kActionAutorun ? kActionCruise100 : action) - kActionCruise0;
                m_driveFlags |= kDriveCruise;
                m_cruiseSpeed = maxForward * static_cast<float>(step) * 0.1f;
            }
        } else if (action == kActionCruiseUp || action == kActionCruiseDown) {
            if (!RefusesToMove()) {
                // One press moves the speed by a hundredth of the maximum, 0.2 for a maximum of
                // 20. The cruise flag is not set here, so the new speed has no effect on the
                // throttle until cruise is on.
                const float change = maxForward * 0.01f * (action == kActionCruiseUp ? 1.0f : -1.0f);
                // A decrement at 0 stays at 0.
                m_cruiseSpeed = std::clamp(m_cruiseSpeed + change, 0.0f, std::max(maxForward, 0.0f));
            }
        }
    }
    switch (action) {
    case kActionToggleStealthSuit: {
        GameObject* driver = vehicle->GetDriver();
        GameObject* player = ClientObjectHost::Get().GetPlayerObject();
        // Vehicle and driver are cloaked and uncloaked together, and just by the client whose own
        // player is driving.
        if (!vehicle->CanCloak() || driver == nullptr || driver != player)
            break;
        if (vehicle->IsCloaking()) {
            vehicle->StopCloaking();
            driver->StopCloaking();
        } else {
            vehicle->StartCloaking(false);
            driver->StartCloaking(false);
        }
        break;
    }
    case kActionResetControls: {
        GameObject* driver = vehicle->GetDriver();
        if (auto* avatar = driver != nullptr ? dynamic_cast<ClientAvatar*>(driver->mClientObject) : nullptr)
            avatar->StartViewKickRecovery(kResetViewRate);
        break;
    }
    case kActionUseItem: {
        FlightVehicle* carrier = CarrierOf(vehicle);
        if (carrier != nullptr && carrier->GetCargoMountPointOfChild(vehicle) != nullptr)
            if (ClientObjectHost::Get().GetPlayerObject() != nullptr)
                RetryPendingRequest();
        break;
    }
    default:
        break;
    }
}

void ClientVehicle::ProcessControls(KeyMapManager& keys)
{
    Vehicle* vehicle = GetVehicle();
    // An auto-drive path of -1 means none is active; on any other value the keys are ignored and
    // the flags stay as they were.
    if (vehicle == nullptr || vehicle->mAutoDrivePath != -1 || HasStateFlag(kStateControlsLimited))
        return;
    // Brake and direction flags are rebuilt from the held keys on each pass, so letting go of a
    // key is enough to end its effect. Cruise is left out of this and survives until the end of
    // the method.
    vehicle->mBrake = false;
    if (!HasStateFlag(kStateExternalThrottle)) {
        m_driveFlags &= ~(kDriveForward | kDriveReverse);
        if (keys.IsActionDown(kActionBrake))
            vehicle->mBrake = true;
    }
    if (!HasStateFlag(kStateExternalSteering)) {
        m_driveFlags &= ~(kDriveSteerLeft | kDriveSteerRight);
        // Left is tested first, so it wins when both directions are held. A turn key and its
        // strafe key do the same thing here.
        if (keys.IsActionDown(kActionTurnLeft) || keys.IsActionDown(kActionStrafeLeft))
            m_driveFlags |= kDriveSteerLeft;
        else if (keys.IsActionDown(kActionTurnRight) || keys.IsActionDown(kActionStrafeRight))
            m_driveFlags |= kDriveSteerRight;
    }
    // This comes after the steering part, so a fixed vehicle can still be steered although its
    // drive keys are not read.
    if (IsFixed() || HasStateFlag(kStateExternalThrottle))
        return;
    const bool forward = keys.IsActionDown(kActionForward);
    const bool backward = keys.IsActionDown(kActionBackward);
    // At a speed of -3 the backward key keeps reversing and the forward key brakes; at 3 it is the
    // other way round. Between -0.5 and 0.5 either key picks a direction, forward winning over
    // backward, unless the brake key is held.
    if (m_forwardSpeed < -kRollingSpeed) {
        if (backward)
            m_driveFlags |= kDriveReverse;
        if (forward)
            vehicle->mBrake = true;
    } else if (m_forwardSpeed > kRollingSpeed) {
        if (forward)
            m_driveFlags |= kDriveForward;
        if (backward)
            vehicle->mBrake = true;
    } else if (!vehicle->mBrake) {
        if (forward)
            m_driveFlags |= kDriveForward;
        else if (backward)
            m_driveFlags |= kDriveReverse;
    }
    // A drive or brake key ends cruise. If the flag stayed, UpdateThrottleFromKeys would go on
    // using the cruise speed and ignore the key.
    if (forward || backward || vehicle->mBrake)
        m_driveFlags &= ~kDriveCruise;
}

void ClientVehicle::OnOccupantMouseLook(const MouseState& input, ClientGameObject* occupant)
{
    Vehicle* vehicle = GetVehicle();
    GameObject* occupantObject = occupant != nullptr ? occupant->GetGameObject() : nullptr;
    if (vehicle != nullptr && occupantObject != nullptr && vehicle->IsDriver(occupantObject))
        OnMouseLook(input);
}

void ClientVehicle::OnMouseLook(const MouseState& input)
{
    Vehicle* vehicle = GetVehicle();
    ClientObjectHost& host = ClientObjectHost::Get();
    // Held steering keys win over the mouse. Without this test the mouse would shift a value that
    // UpdateThrottleFromKeys sets back to full lock.
    if (vehicle == nullptr || HasStateFlag(kStateControlsLimited) || !host.IsMouseSteering() ||
        HasDriveFlag(kDriveSteerLeft) || HasDriveFlag(kDriveSteerRight))
        return;
    // A report without sideways motion leaves the wheel where it is and just restarts the ramp.
    if (input.dx == 0) {
        m_throttleRampTime = 0.0f;
        return;
    }
    // Motion to the right steers right (negative input), by the sensitivity over the mouse's own.
    const float old = vehicle->mSteeringInput;
    // The input accumulates from its old value. With a motion of 40, a mouse sensitivity of 20 and
    // a steering sensitivity of 0.1, the change is 40 / 20 * 0.1 = 0.2, so a centred wheel moves
    // to -0.2.
    const float steer =
        old - SafeDiv(static_cast<float>(input.dx), host.GetMouseSensitivity(), 0.0f) *
                  host.GetMouseSteeringSensitivity();
    if (vehicle->mHealth <= 0.0f) {
        m_targetThrottle = 0.0f;
        return;
    }
    vehicle->mPrevSteeringInput = old;
    vehicle->mSteeringInput = std::clamp(steer, -1.0f, 1.0f);
    // Unlike SetSteeringInput, this has no dead zone test: here a small steering value restarts
    // the ramp just when its sign changes.
    if ((old < 0.0f) != (vehicle->mSteeringInput < 0.0f))
        m_throttleRampTime = 0.0f;
}

void ClientVehicle::OnOccupantMoveInput(Joystick& joystick, ClientGameObject* occupant)
{
    Vehicle* vehicle = GetVehicle();
    GameObject* occupantObject = occupant != nullptr ? occupant->GetGameObject() : nullptr;
    if (vehicle != nullptr && occupantObject != nullptr && vehicle->IsDriver(occupantObject))
        OnMoveInput(joystick);
}

void ClientVehicle::OnMoveInput(Joystick& joystick)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || HasStateFlag(kStateControlsLimited) || HasDriveFlag(kDriveSteerLeft) ||
        HasDriveFlag(kDriveSteerRight))
        return;
    // The joystick layer has scaled the axis by the stick's sensitivity already; it is not applied twice.
    const int32_t stick = joystick.GetCurrentDevice();
    // Devices 0 to 2 steer. For any other device the share of 0 makes the steering 0, which is
    // still written and so centres the wheel.
    const float share = stick >= 0 && stick < kSteeringSticks ? 1.0f : 0.0f;
    float steer = -static_cast<float>(joystick.GetX(stick)) * share * kStickUnit;
    steer = vehicle->mHealth <= 0.0f ? 0.0f : std::clamp(steer, -1.0f, 1.0f);
    SetSteeringInput(steer);
    // Clearing this keeps UpdateThrottleFromKeys from taking a recently released key as a reason
    // to straighten the wheel and wipe out the stick's value.
    m_keySteering = false;
}

void ClientVehicle::OnOccupantInput(KeyMapManager& keys, ClientGameObject* occupant)
{
    Vehicle* vehicle = GetVehicle();
    GameObject* occupantObject = occupant != nullptr ? occupant->GetGameObject() : nullptr;
    if (vehicle == nullptr || occupantObject == nullptr)
        return;
    WrapRotatingBones();
    if (vehicle->IsDriver(occupantObject))
        ProcessControls(keys);
    GameObject* parent = vehicle->mParent;
    // Neither start nor stop reaches the weapons of a carried or limited vehicle; this test sits
    // after ProcessControls, which makes its own check of the limit.
    if ((parent != nullptr && parent->IsKindOf(kGameObjectTypeVehicle)) || HasStateFlag(kStateControlsLimited))
        return;
    VehicleSeat* seat = vehicle->GetSeatOfChild(occupantObject);
    if (seat == nullptr)
        return;
    // A destroyed occupant counts as having let go of the trigger, so the loop tells the weapons
    // to stop.
    const bool fire = keys.IsActionDown(kActionWeaponFire) && !occupantObject->IsDestroyed();
    for (WeaponMountPoint* point : seat->GetWeaponMountPoints()) {
        Weapon* weapon = WeaponAt(point);
        if (weapon == nullptr)
            continue;
        if (fire)
            weapon->StartFiring();
        else
            weapon->StopFiring();
    }
}

// Turns the drive flags that ProcessControls, OnVehicleCommand or SetBailControls left behind into
// throttle and steering values. Cruise is tested before forward and forward before reverse, so the
// setters clear the flags that would outrank theirs.
void ClientVehicle::UpdateThrottleFromKeys(float /*seconds*/)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || HasStateFlag(kStateControlsLimited))
        return;
    const float cap = GetGriefCap();
    if (vehicle->mHealth <= 0.0f) {
        m_targetThrottle = 0.0f;
        SetSteeringInput(0.0f);
        return;
    }
    // The keys steer while one is held and straighten the wheel when let go; otherwise the mouse's or the
    // stick's steering stays as they left it.
    const bool keySteering = HasDriveFlag(kDriveSteerLeft) || HasDriveFlag(kDriveSteerRight);
    if (keySteering || m_keySteering)
        SetSteeringInput(HasDriveFlag(kDriveSteerLeft) ? 1.0f : HasDriveFlag(kDriveSteerRight) ? -1.0f : 0.0f);
    // Remembered for the next pass: the first pass after release still enters the branch above and
    // writes 0, and later passes leave the wheel to the mouse or stick.
    m_keySteering = keySteering;
    if (HasDriveFlag(kDriveCruise)) {
        // The held speed becomes a share of the maximum: 6 out of 20 is a throttle of 0.3, or 0.03
        // under a cap of 0.1.
        m_targetThrottle = SafeDiv(m_cruiseSpeed, GetMaxForwardSpeed(), 0.0f) * cap;
    } else if (HasDriveFlag(kDriveForward)) {
        if (!RefusesToMove())
            m_targetThrottle = cap;
    } else if (HasDriveFlag(kDriveReverse)) {
        if (!RefusesToMove())
            m_targetThrottle = -cap;
    } else {
        m_targetThrottle = 0.0f;
    }
}

// ---- Requests ----

void ClientVehicle::OnActionPressed(int32_t action)
{
    Vehicle* vehicle = GetVehicle();
    GameObject* generic = GetGameObject();
    if (action != kActionUseItem || vehicle == nullptr || generic->mManager == nullptr)
        return;
    std::vector<GameObject*> found;
    std::vector<float> distances;
    generic->mManager->FindObjectsInRange(generic->mPosition, kGameObjectTypeFlightVehicle, kCargoSearchRadius,
                                          found, distances);
    ClientVehicle* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (size_t i = 0; i < found.size(); ++i) {
        // The search can return this vehicle itself, which must not become its own carrier.
        auto* carrier = found[i] != generic ? dynamic_cast<ClientVehicle*>(found[i]->mClientObject) : nullptr;
        if (carrier == nullptr || static_cast<Vehicle*>(found[i])->mCargoMountZones.empty())
            continue;
        // The strict comparison keeps the first of two carriers at equal distance. Just this
        // nearest one is tried: if its zone does not accept the vehicle, no farther carrier is
        // considered.
        if (nearest == nullptr || distances[i] < nearestDistance) {
            nearest = carrier;
            nearestDistance = distances[i];
        }
    }
    if (nearest == nullptr)
        return;
    float distance = 0.0f;
    CargoMountZone* zone = nearest->GetVehicle()->FindNearestCargoMountZone(generic->mPosition, false, distance);
    const auto* zoneDefinition =
        zone != nullptr ? dynamic_cast<const ClientCargoMountZoneProperties*>(zone->GetProperties()) : nullptr;
    // This settles whether the zone takes this class of vehicle; MountAsCargo then checks speed,
    // distances and a free mount point, and tells the player about the first two.
    if (zoneDefinition != nullptr && zoneDefinition->AcceptsVehicle(generic->GetClassName()))
        MountAsCargo(*nearest);
}

void ClientVehicle::MountAsCargo(ClientVehicle& carrier)
{
    GameObject* generic = GetGameObject();
    Vehicle* carrierVehicle = carrier.GetVehicle();
    if (generic == nullptr || carrierVehicle == nullptr)
        return;
    if (carrierVehicle->mVelocity.Length() > kCargoMountMaxSpeed) {
        ShowMessage("@TooFastToMount");
        return;
    }
    // A distance of 3 gives 9 and is refused; a distance of 4 gives 16 and passes.
    if (carrierVehicle->mPosition.DistanceSquared(generic->mPosition) <= kCargoTooCloseSquared) {
        ShowMessage("@CargoDistanceError");
        return;
    }
    float distance = 0.0f;
    CargoMountZone* zone = carrierVehicle->FindNearestCargoMountZone(generic->mPosition, true, distance);
    if (zone == nullptr)
        return;
    if (distance >= kCargoZoneMaxDistance) {
        ShowMessage("@TooFarFromObject");
        return;
    }
    CargoMountPoint* point = zone->FindFreeMountPoint();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    if (point == nullptr || player == nullptr)
        return;
    // The mount point's number travels as one byte, so it has to lie between 0 and 255 or it would
    // wrap to another point.
    const auto mountPoint = static_cast<uint8_t>(point->GetNumber());
    ClientObjectHost& host = ClientObjectHost::Get();
    // Without a connection the host carries out the mount itself; with one, this sends a request
    // and changes nothing locally.
    if (!host.IsConnected())
        host.MountCargoLocally(player->GetGuid(), generic->GetGuid(), carrierVehicle->GetGuid(), mountPoint);
    else if (VlComm* comm = host.GetComm())
        comm->SendMountVehicleCargo(player->GetGuid(), generic->GetGuid(), carrierVehicle->GetGuid(), mountPoint);
}

bool ClientVehicle::RetryPendingRequest()
{
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    if (player == nullptr || player->mClientObject == nullptr || CarrierOf(GetGameObject()) == nullptr)
        return false;
    // RequestCargoExit may still refuse, for instance in flight, so a result of true means the
    // request was passed on, not that the vehicle has left.
    RequestCargoExit(*player->mClientObject);
    return true;
}

// Returns false just when there is no vehicle or no player. True also covers refusals that end in
// a message, so it does not mean that anyone has bailed out.
bool ClientVehicle::RequestBail()
{
    Vehicle* vehicle = GetVehicle();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    if (vehicle == nullptr || player == nullptr)
        return false;
    VlComm* comm = ClientObjectHost::Get().GetComm();
    if (FlightVehicle* carrier = CarrierOf(vehicle)) {
        const CargoMountPoint* point = carrier->GetCargoMountPointOfChild(vehicle);
        // The docked state is checked before the flight state, so a vehicle still being loaded or
        // unloaded gets the waiting message whatever the carrier is doing.
        if (point == nullptr || point->mState != CargoMountPoint::kStateDocked)
            ShowMessage("@CargoWaitUntilMountDismountFinishes");
        else if (IsFlyingForBail(carrier->GetFlightState()) && comm != nullptr)
            comm->SendDismountVehicleCargo(player->GetGuid(), vehicle->GetGuid(), true, !vehicle->IsDriver(player),
                                           false);
        else if (!IsFlyingForBail(carrier->GetFlightState()))
            ShowMessage("@CargoCannotBailUnlessFlying");
        return true;
    }
    GameObject* parent = vehicle->mParent;
    if (parent != nullptr && parent->IsKindOf(kGameObjectTypeBuilding)) {
        if (HUD* hud = ClientObjectHost::Get().GetHud())
            hud->ShowCannotBailFromObject(parent->GetClassName());
        return true;
    }
    // A driver may bail just once power is lost; until then the message is the whole answer.
    if (vehicle->IsDriver(player) && !HasStateFlag(kStatePowerLost)) {
        ShowMessage("@Bail_DriversCannotBail");
        return true;
    }
    auto* avatar = dynamic_cast<ClientAvatar*>(player->mClientObject);
    if (avatar == nullptr)
        return true;
    // With a driver aboard, a speed of 2.0 or less is an ordinary dismount and anything faster a
    // bail. Without a driver it is a dismount at any speed.
    if (!vehicle->HasDriver() || vehicle->mVelocity.Length() <= kBailSpeed)
        avatar->RequestDismount();
    else
        avatar->BailVehicle();
    return true;
}

void ClientVehicle::RequestCargoExit(ClientGameObject& occupant)
{
    Vehicle* vehicle = GetVehicle();
    FlightVehicle* carrier = CarrierOf(vehicle);
    if (vehicle == nullptr || carrier == nullptr || ClientObjectHost::Get().GetPlayerObject() == nullptr)
        return;
    if (IsFlying(carrier->GetFlightState())) {
        ShowMessage("@FlyingCannnotDismount");
        return;
    }
    GameObject* occupantObject = occupant.GetGameObject();
    VehicleSeat* seat = vehicle->GetSeatOfChild(occupantObject);
    VlComm* comm = ClientObjectHost::Get().GetComm();
    if (seat == nullptr || comm == nullptr)
        return;
    // The third argument is false here and true in RequestBail, which is what tells leaving a
    // grounded carrier from bailing out of a flying one.
    comm->SendDismountVehicleCargo(occupant.GetGuid(), vehicle->GetGuid(), false, !vehicle->IsDriver(occupantObject),
                                   false);
}

void ClientVehicle::RefreshFirstPersonHiding()
{
    // Clearing first makes visible the default, so a player without a seat here, or a seat without
    // a client definition, never keeps a flag from an earlier seat.
    m_driveFlags &= ~kDriveHiddenInFirstPerson;
    Vehicle* vehicle = GetVehicle();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    VehicleSeat* seat = vehicle != nullptr && player != nullptr ? vehicle->GetSeatOfChild(player) : nullptr;
    const auto* definition =
        seat != nullptr ? dynamic_cast<const ClientVehicleSeatProperties*>(seat->GetProperties()) : nullptr;
    if (definition != nullptr && !definition->renderifcurrentchildin1stperson)
        m_driveFlags |= kDriveHiddenInFirstPerson;
}

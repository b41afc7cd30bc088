// The client vehicle for the soldiers in and around it: its seats' view limits and offsets, the seat
// animations, hidden occupants, the aiming of its turrets, who may use its equipment zones, its
// range-based cloak and the target of its automatic turret.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/ClientVehicleSeatProperties.h"
#include "game_objects/definitions/FireModeProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/definitions/ClientWeaponMountPointProperties.h"
#include "game_objects/definitions/WeaponMountPointProperties.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Proximity.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "platform/sys/Rand.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/CloakEffectController.h"
#include "vlclient/vehicles/ClientSeatTurretRecord.h"
#include "vlclient/vehicles/ClientVehicleSeat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Turns seat, turret and distance data into what is seen of a vehicle and its occupants. The view
// methods look up the occupant's seat and derive limits and offsets from its record, the steering
// angle or the turret's current angles. The animation methods build names from seat names and
// trigger them on m_animationSystem. UpdateTurrets steps each turret record toward its target, and
// PoseTurningOccupant sets the gunner's pose from the result. The cloak methods turn distance into
// a percentage, and proximity events start or stop automatic targeting. Angles count 16384 to the
// full turn.
constexpr int32_t kSeatQuarterTurn = 4096;
constexpr int32_t kSeatHalfTurn = 8192;
constexpr int32_t kSeatFullTurn = 16384;
// Keeps the low 14 bits, which wraps negative angles as well: -384 becomes 16000.
constexpr int32_t kSeatAngleMask = 0x3fff;
// 4096 x 16384: the pose offset of an angle past the half turn.
constexpr int32_t kSeatPoseWrap = 67108864;
// The rate at which both the mount and the dismount animations are triggered.
constexpr float kSeatAnimationRate = 1.0f;
// A seat animation asked to finish at once runs on by this much.
constexpr float kSeatAnimationToEnd = 60.0f;

// The mount access value under which CanAccess compares squads.
constexpr int32_t kSeatAccessSquad = 1;
constexpr float kMillisecondsPerSecond = 1000.0f;
// A turret this close to its target elevation has reached it.
constexpr float kElevationReached = 0.01f;

bool IsOccupantKind(const GameObject* object, GameObjectTypeId type)
{
    // A null object is of no kind, so callers need no test of their own.
    return object != nullptr && object->IsKindOf(type);
}

// The occupant of the first seat that controls the mount, or null.
GameObject* MountOccupant(const WeaponMountPoint& mount)
{
    for (const VehicleSeat* seat : mount.mSeats)
        if (seat != nullptr && seat->mOccupant != nullptr)
            return seat->mOccupant;
    return nullptr;
}

// The mount's occupant while his events run (a soldier whose events are held is not turned or counted).
GameObject* ActiveMountOccupant(const WeaponMountPoint& mount)
{
    GameObject* occupant = MountOccupant(mount);
    // Held events make the mount count as empty: PoseTurningOccupant then leaves the soldier
    // alone, and UpdateTurrets does not raise the turret for him.
    return occupant != nullptr && (occupant->mFlags & GameObject::kFlagEventsHeld) == 0 ? occupant : nullptr;
}

// The cone of fire of the mounted weapon recovers toward its fire mode's default.
void RecoverConeOfFire(const WeaponMountPoint& mount, float seconds)
{
    // The mount may hold nothing or something that is no Weapon; mode then ends up null and the
    // cone is left alone.
    auto* weapon = dynamic_cast<Weapon*>(mount.mWeapon);
    const auto* properties = weapon != nullptr ? dynamic_cast<const WeaponProperties*>(weapon->mProperties) : nullptr;
    const FireModeProperties* mode =
        properties != nullptr ? properties->GetFireMode(static_cast<int32_t>(weapon->GetFireMode())) : nullptr;
    if (mode == nullptr)
        return;
    // COFrecovery is the time in milliseconds for one unit of cone. With a cone of 3.0, a frame of
    // 0.1 s and a COFrecovery of 200, the cone shrinks by 100 / 200 to 2.5. A value of 0 or less
    // brings it to the default at once.
    const float recovered = mode->COFrecovery > 0.0f
                                ? weapon->GetConeOfFire() - seconds * kMillisecondsPerSecond / mode->COFrecovery
                                : 0.0f;
    // The default is the floor and maxCOF the ceiling. Should a record hold a maximum below its
    // default, the maximum wins.
    weapon->SetConeOfFire(std::min(std::max(recovered, mode->defaultCOF), mode->maxCOF));
}

const ClientVehicleSeatProperties* SeatLookOf(const VehicleSeat* seat)
{
    // Gives null for a missing seat as well as for properties that are not the client kind.
    return seat != nullptr ? dynamic_cast<const ClientVehicleSeatProperties*>(seat->GetProperties()) : nullptr;
}

// A reference pose of 0 counts as the quarter turn.
int32_t RefPose(int32_t value)
{
    // The replacement also keeps GetViewOffsets, which divides by these poses, from dividing by
    // zero.
    return value != 0 ? value : kSeatQuarterTurn;
}

// The 14-bit signed difference from one angle to another.
int32_t ShortestDifference(int32_t from, int32_t to)
{
    // The mask first brings the difference into one turn, and the upper half then becomes
    // negative. From 16000 to 100 this gives 484, and from 100 to 16000 it gives -484. Exactly
    // half a turn comes out as -8192.
    int32_t difference = (to - from) & kSeatAngleMask;
    if (difference >= kSeatHalfTurn)
        difference -= kSeatFullTurn;
    return difference;
}

// A yaw or pitch result limited to its two arcs: above the half turn it may come no lower than the full turn
// less the first limit; below, no higher than the second.
int32_t LimitArc(int32_t angle, int32_t lowArcLimit, int32_t highArcLimit)
{
    // With limits of 2000 and 2500, an angle of 10000 lies in the upper arc and is raised to
    // 14384, while 3000 lies in the lower arc and is cut to 2500. A first limit of 0 gives 16384,
    // a full turn, so the result can reach one past the mask.
    angle &= kSeatAngleMask;
    if (angle > kSeatHalfTurn - 1)
        return std::max(angle, kSeatFullTurn - lowArcLimit);
    return std::min(angle, highArcLimit);
}

} // namespace

// Gives how far the occupant may look to each side, from the client record of his seat.
void ClientVehicle::GetViewLimits(GameObject* occupant, int32_t& left, int32_t& right, int32_t& down, int32_t& up)
{
    // These quarter turns stand when the object does not sit in this vehicle or its seat has no
    // client record.
    left = right = down = up = kSeatQuarterTurn;
    Vehicle* vehicle = GetVehicle();
    const ClientVehicleSeatProperties* look =
        vehicle != nullptr && occupant != nullptr && occupant->mParent == vehicle
            ? SeatLookOf(vehicle->GetSeatOfChild(occupant))
            : nullptr;
    if (look == nullptr)
        return;
    left = look->lookleftlimit;
    right = look->lookrightlimit;
    down = look->lookdownlimit;
    up = look->lookuplimit;
}

// Gives where the occupant's view sits between its extremes, scaled so that 4096 is the full pose
// to one side. A driver follows the wheels and a gunner his turret; occupants of other seats get 0
// for both.
void ClientVehicle::GetViewOffsets(GameObject* occupant, int32_t& yaw, int32_t& pitch)
{
    yaw = pitch = 0;
    Vehicle* vehicle = GetVehicle();
    VehicleSeat* seat = vehicle != nullptr && occupant != nullptr && occupant->mParent == vehicle
                             ? vehicle->GetSeatOfChild(occupant)
                             : nullptr;
    if (seat == nullptr)
        return;
    if (seat->IsDriverSeat()) {
        // The steering angle is scaled by the largest wheel angle: 10 out of 40 gives a yaw of
        // 1024. The driver's pitch stays 0.
        const VehicleProperties* properties = vehicle->GetVehicleProperties();
        const int32_t fullWheel = properties != nullptr ? properties->maxwheelwhenstopped_angle : 0;
        // A class that never turns its wheels gives the driver no turn of the head either.
        yaw = fullWheel != 0 ? static_cast<int32_t>(std::lround(static_cast<double>(m_steeringAngle) /
                                                                  fullWheel * kSeatQuarterTurn))
                             : 0;
    } else if (seat->IsGunnerSeat()) {
        int32_t p = 0;
        int32_t y = 0;
        // The turret's current angles, not its target, are used, so the gunner's pose keeps pace
        // with the turret as it turns. Without a turret record the soldier's own view angles take
        // their place.
        ClientSeatTurretRecord* turret =
            ClientSeatTurretRecord::Of(seat->GetFirstWeaponMountPoint());
        if (turret != nullptr) {
            p = turret->current.y;
            y = turret->current.z;
        } else if (IsOccupantKind(occupant, kGameObjectTypeAvatar) && occupant->mClientObject != nullptr) {
            occupant->mClientObject->GetViewAngles(y, p);
        }
        // Both values have to lie within one turn before the half-turn tests below; this also
        // keeps their product with 4096 within 32 bits.
        p &= kSeatAngleMask;
        y &= kSeatAngleMask;
        const ClientVehicleSeatProperties* look = SeatLookOf(seat);
        const int32_t upPose = RefPose(look != nullptr ? look->refposeup : 0);
        const int32_t downPose = RefPose(look != nullptr ? look->refposedown : 0);
        const int32_t leftPose = RefPose(look != nullptr ? look->refposeleft : 0);
        const int32_t rightPose = RefPose(look != nullptr ? look->refposeright : 0);
        // An angle past the half turn counts as negative and is scaled by the up pose. With poses
        // of 2048, 16000 gives (65536000 - 67108864) / 2048 = -768, and 384 gives 768.
        pitch = p > kSeatHalfTurn - 1 ? (p * kSeatQuarterTurn - kSeatPoseWrap) / upPose : p * kSeatQuarterTurn / downPose;
        yaw = y > kSeatHalfTurn - 1 ? (y * kSeatQuarterTurn - kSeatPoseWrap) / leftPose : y * kSeatQuarterTurn / rightPose;
    }
    // A reference pose smaller than the angle reached would give more than a quarter turn, so the
    // result is held to the range from -4096 to 4096.
    yaw = std::clamp(yaw, -kSeatQuarterTurn, kSeatQuarterTurn);
    pitch = std::clamp(pitch, -kSeatQuarterTurn, kSeatQuarterTurn);
}

InternedName ClientVehicle::GetSeatAnimationName(GameObject* occupant)
{
    return SeatAnimationName(occupant, "", "");
}

// Puts the prefix before and the suffix after the seat's own name, leaving its case unchanged. An
// object that does not sit in this vehicle gets the name "null".
InternedName ClientVehicle::SeatAnimationName(GameObject* occupant, const char* prefix, const char* suffix)
{
    Vehicle* vehicle = GetVehicle();
    VehicleSeat* seat = vehicle != nullptr && occupant != nullptr && occupant->mParent == vehicle
                             ? vehicle->GetSeatOfChild(occupant)
                             : nullptr;
    if (seat == nullptr)
        return InternedName("null");
    // A null prefix or suffix is left out, since a std::string must not be built from a null
    // pointer.
    const std::string name = std::string(prefix != nullptr ? prefix : "") + seat->GetName().Text() +
                             (suffix != nullptr ? suffix : "");
    return InternedName(name.c_str());
}

// The answer depends on the slot alone: it has to be one of the vehicle's seats, whether or not
// somebody sits there.
bool ClientVehicle::IsChildSlotVisible(GameObject* /*child*/, int32_t slot)
{
    Vehicle* vehicle = GetVehicle();
    return vehicle != nullptr && slot >= 0 && slot < static_cast<int32_t>(vehicle->mSeats.size());
}

// The smaller of the two counts, so children beyond the number of seats are left out: 4 seats and
// 6 children give 4.
int32_t ClientVehicle::GetVisibleChildCount()
{
    Vehicle* vehicle = GetVehicle();
    return vehicle != nullptr ? std::min(static_cast<int32_t>(vehicle->mSeats.size()), static_cast<int32_t>(vehicle->mChildren.size()))
                              : 0;
}

// Builds the name from its arguments alone; the caller supplies the random number. Unlike the
// mount names, the result keeps the case of the seat name.
std::string ClientVehicle::DismountAnimationName(std::string_view seat, bool dead, int32_t deathAnimations,
                                                 uint32_t random)
{
    // The lower-case copy serves just for the comparison with "driverb" below.
    std::string lower(seat);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!dead)
        return std::string(seat) + "_dismount";
    // Seat "driverb" shares the driver's death animations, whatever the case of its name.
    std::string name = lower == "driverb" ? std::string("driver_death") : std::string(seat) + "_death";
    // A single animation is numbered 1, and a count of 0 leaves the name without a number. With 3
    // animations and a random value of 7, 7 % 3 is 1 and the suffix is '2'. The suffix is one
    // character, so it is a digit for counts up to 9.
    if (deathAnimations == 1)
        name += '1';
    else if (deathAnimations > 1)
        name += static_cast<char>('1' + random % static_cast<uint32_t>(deathAnimations));
    return name;
}

// Plays the vehicle's part of a soldier getting in and returns whether the engine started it. With
// finished set, the occupants are marked for hiding even when no animation started.
bool ClientVehicle::PlayMountAnimation(const char* seat, bool finished)
{
    if (m_animationSystem == nullptr || seat == nullptr)
        return false;
    // The whole name is put in lower case before the lookup, so the spelling of the seat name does
    // not matter here.
    std::string name = std::string(seat) + "_mount";
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const bool started = engine.TriggerAnimation(m_animationSystem, InternedName(name.c_str()), kSeatAnimationRate,
                                                 nullptr);
    if (finished) {
        // Skipped: the animation is run to its end at once, and the seated soldiers hide now.
        if (started)
            if (EngineHandle* mesh = GetMeshSequence(0))
                engine.ProcessAnims(mesh, kSeatAnimationToEnd);
        SetOwnDriveFlags(kDriveHideOccupants, true);
    }
    return started;
}

// Plays the vehicle's part of a soldier getting out, or of his death in the seat. The seat name
// picks the animation, and the slot picks the seat that is kept busy meanwhile.
void ClientVehicle::PlayDismountAnimation(const char* seat, int32_t slot, bool dead, bool finished)
{
    GameObject* generic = GetGameObject();
    Vehicle* vehicle = GetVehicle();
    if (m_animationSystem == nullptr || seat == nullptr || generic == nullptr || vehicle == nullptr)
        return;
    // A vehicle whose own health is gone plays the death animation even if the caller did not
    // report a death.
    const std::string name =
        DismountAnimationName(seat, dead || generic->mHealth <= 0.0f,
                              m_definition != nullptr ? m_definition->numdeathanims : 0, static_cast<uint32_t>(platform::Rand()));
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const InternedName animation(name.c_str());
    // When the engine does not start the animation, there is nothing to wait for and the seat is
    // not held.
    if (!engine.TriggerAnimation(m_animationSystem, animation, kSeatAnimationRate, nullptr))
        return;
    // An animation run to its end at once needs no hold on the seat either.
    if (finished) {
        if (EngineHandle* mesh = GetMeshSequence(0))
            engine.ProcessAnims(mesh, kSeatAnimationToEnd);
        return;
    }
    // The seat stays busy while the vehicle's part of the dismount plays.
    if (ClientVehicleSeat* client = ClientVehicleSeat::Of(vehicle->GetSeat(slot)))
        client->HoldForAnimation(engine.GetAnimationDuration(m_animationSystem, animation));
}

// Hides the soldiers whose seat record asks for it. It just sets the flag, so drawing a soldier
// again takes a separate step.
void ClientVehicle::HideSeatedOccupants()
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    // Children that are no soldiers, or that have no client object to carry the flag, are skipped.
    for (GameObject* child : vehicle->mChildren) {
        if (!IsOccupantKind(child, kGameObjectTypeAvatar) || child->mClientObject == nullptr)
            continue;
        const ClientVehicleSeatProperties* look = SeatLookOf(vehicle->GetSeatOfChild(child));
        if (look != nullptr && look->hideavatar)
            child->mClientObject->SetClientFlags(kFlagNeverDraw, true);
    }
}

// Goes the shorter way round and does not overshoot. From 16300 toward 100 with a step of 200 the
// difference is 184, so the result is 16484; it is not wrapped here, which LimitArc does for the
// caller. The step must not be negative.
int32_t ClientVehicle::StepTurretAngle(int32_t current, int32_t target, int32_t step)
{
    return current + std::clamp(ShortestDifference(current, target), -step, step);
}

// Moves the vehicle's turrets by one frame: the cone of fire recovers, the angles step toward the
// target, the gunner is posed and the elevation follows. The pose comes after the turning so that
// it shows this frame's angle.
void ClientVehicle::UpdateTurrets(float seconds)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    const bool autoTargeting = vehicle->IsAutoTargeting();
    for (WeaponMountPoint* mount : vehicle->mWeaponMountPoints) {
        ClientSeatTurretRecord* turret = ClientSeatTurretRecord::Of(mount);
        if (turret == nullptr)
            continue;
        RecoverConeOfFire(*mount, seconds);
        const WeaponMountPointProperties* properties = mount->GetProperties();
        if (properties == nullptr)
            continue;
        // While the vehicle targets automatically, the current angles are left as they are; the
        // cone, the pose and the elevation are still handled.
        if (!autoTargeting) {
            const auto* client = dynamic_cast<const ClientWeaponMountPointProperties*>(properties);
            const float rate = client != nullptr ? static_cast<float>(client->trackingspeed) : 0.0f;
            // The tracking speed is in angle units per second: 4000 over a frame of 0.05 s gives a
            // step of 200.
            const int32_t step = static_cast<int32_t>(std::lround(seconds * rate));
            const EulerAngles16& rest = properties->defaultorientation;
            // The current angles include the rest orientation, while the target is relative to it.
            // The rest is therefore taken off before stepping and limiting, and added again when
            // the result is stored.
            int32_t yaw = StepTurretAngle(turret->current.z - rest.z, turret->target.z, step);
            int32_t pitch = 0;
            if (properties->updownusesy)
                pitch = StepTurretAngle(turret->current.y - rest.y, turret->target.y, step);
            else
                pitch = StepTurretAngle(turret->current.x - rest.x, -turret->target.y, step);
            yaw = LimitArc(yaw, properties->leftaof, properties->rightaof);
            pitch = LimitArc(pitch, properties->upaof, properties->downaof);
            turret->current.z = (rest.z + yaw) & kSeatAngleMask;
            if (properties->updownusesy)
                turret->current.y = rest.y + pitch;
            else
                turret->current.x = rest.x + pitch;
        }
        if (properties->rotateavatarwithpoint)
            PoseTurningOccupant(*mount, *turret, vehicle->mOrientation.z);
        if (properties->canelevate) {
            // A soldier on his way out has the turret lowered and faced ahead first; once down, he goes.
            const bool leaving = GetEnteringOccupant() != nullptr;
            // Set again on each frame of the exit, so a target set in between does not keep the
            // turret up.
            if (leaving) {
                turret->targetElevation = properties->elevationmin;
                turret->target = EulerAngles16{};
            }
            // Raising needs an active occupant, while lowering does not, so an abandoned turret
            // can still come down.
            const bool occupied = ActiveMountOccupant(*mount) != nullptr;
            // The step ends at the target: at 0.9 with a target of 1.0 and a step of 0.2, the
            // turret stops at 1.0.
            const float rate = properties->elevationrate * seconds;
            if (turret->currentElevation < turret->targetElevation && occupied)
                turret->currentElevation = std::min(turret->currentElevation + rate, turret->targetElevation);
            else if (turret->currentElevation > turret->targetElevation)
                turret->currentElevation = std::max(turret->currentElevation - rate, turret->targetElevation);
            if (leaving && std::fabs(turret->currentElevation - turret->targetElevation) <= kElevationReached)
                OccupantTurnedBack();
        } else {
            SetStateFlag(kStateOccupantQueryRestricted, false);
        }
    }
}

void ClientVehicle::PoseTurningOccupant(const WeaponMountPoint& mount, const ClientSeatTurretRecord& turret,
                                       int32_t vehicleYaw)
{
    // A mount without an active soldier, or a soldier without a seat animation system, has nobody
    // to pose. An independent turret's yaw is in the world's frame, so the vehicle's yaw is taken
    // off it; for others the mount's default yaw is.
    GameObject* occupant = ActiveMountOccupant(mount);
    auto* avatar = occupant != nullptr ? dynamic_cast<ClientAvatar*>(occupant->mClientObject) : nullptr;
    EngineHandle* system = avatar != nullptr ? avatar->GetSeatAnimationSystem() : nullptr;
    const WeaponMountPointProperties* properties = mount.GetProperties();
    if (system == nullptr || properties == nullptr)
        return;
    // The turning pose runs through one full turn: its end faces ahead, its start a full turn round.
    const int32_t yaw = properties->isindependentturret ? (turret.current.z - vehicleYaw) & kSeatAngleMask
                                                        : (turret.current.z - properties->defaultorientation.z) & kSeatAngleMask;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const float length = engine.GetAnimationDuration(system, ClientAvatar::kSeatTurnAnimation);
    // The time runs against the yaw: 0 gives the full length, and a quarter turn of 4096 gives
    // 0.75 of it.
    engine.SetAnimationTime(system, ClientAvatar::kSeatTurnAnimation,
                            length * (1.0f - static_cast<float>(yaw) / static_cast<float>(kSeatFullTurn)));
}

// Tells whether a soldier may use what the owner controls, by the vehicle's mount access.
// UpdateEquipmentZoneMarkers asks it for zones that need the owner's permission.
bool ClientVehicle::CanAccess(GameObject* avatar)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || avatar == nullptr)
        return false;
    GameObject* owner = vehicle->GetOwner();
    // A vehicle without an owner is open to everyone, and the owner himself passes whatever the
    // access is.
    if (owner == nullptr || owner == avatar)
        return true;
    switch (vehicle->GetMountAccess()) {
    case Vehicle::kAccessEmpire:
        return owner->mEmpire == avatar->mEmpire;
    case kSeatAccessSquad: {
        auto* ownerAvatar = dynamic_cast<Avatar*>(owner);
        auto* user = dynamic_cast<Avatar*>(avatar);
        // Squad 0 counts as no squad, so it does not match even when both have it.
        return ownerAvatar != nullptr && user != nullptr && ownerAvatar->mSquadId != 0 &&
               ownerAvatar->mSquadId == user->mSquadId;
    }
    // With another access value the owner alone gets in; he has already passed above.
    default:
        return false;
    }
}

// With a range of 40 and a minimum of 5, a distance of 4 gives 100, one of 10 gives 75 and one of
// 40 gives 0.
int32_t ClientVehicle::RangeCloakPercentage(float distance, float range, float minimum)
{
    // Tested before the minimum, so a minimum larger than the range has no effect beyond the
    // range. It also keeps the division below from a range of 0.
    if (distance >= range || range <= 0.0f)
        return 0;
    if (distance < minimum)
        return 100;
    return 100 - static_cast<int32_t>(std::lround(distance / range * 100.0f));
}

// Applies the cloak as seen from the given point. A null viewer counts as infinitely far away,
// which gives a percentage of 0.
void ClientVehicle::UpdateRangeCloak(const Vector3d* viewer)
{
    Vehicle* vehicle = GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    if (properties == nullptr)
        return;
    CloakEffectController& cloak = CloakEffectController::Get();
    const float range = properties->range_based_cloak;
    // A viewer whom the controller does not place beyond the cloak range sees the vehicle at full
    // opacity, and the percentage is not worked out.
    if (viewer != nullptr && !cloak.IsBeyondCloakRange(*this, *viewer)) {
        if (range > 0.0f)
            SetOpacity(255, 0, 2, 1, false);
        return;
    }
    // Stands for a missing viewer; it is at least as large as any range, so RangeCloakPercentage
    // returns 0.
    float distance = std::numeric_limits<float>::max();
    if (viewer != nullptr) {
        const Vector3d d = *viewer - vehicle->mPosition;
        distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    const int32_t percentage = RangeCloakPercentage(distance, range, properties->range_based_cloak_minimum);
    if (distance < properties->range_based_cloak_minimum && distance < range)
        SetOpacity(255, 0, 2, 1, false);
    cloak.UpdateCloakOpacity(*this, static_cast<float>(percentage), false);
}

// Calls UpdateRangeCloak when the player's view of the vehicle has changed by a whole percent.
// Vehicles without a cloak range are left out at the start.
void ClientVehicle::UpdateRangeCloakForPlayer()
{
    Vehicle* vehicle = GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    if (properties == nullptr || !(properties->range_based_cloak > 0.0f) || player == nullptr)
        return;
    // Seen from where the player is: his vehicle's place when he sits in one.
    const Vector3d viewer = player->GetRootParent()->mPosition;
    // Stands for the uncloaked look, so that crossing into or out of the cloak range can be told
    // from a change of percentage.
    int32_t look = kRangeCloakWhole;
    if (CloakEffectController::Get().IsBeyondCloakRange(*this, viewer)) {
        const Vector3d d = viewer - vehicle->mPosition;
        look = RangeCloakPercentage(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z),
                                    properties->range_based_cloak, properties->range_based_cloak_minimum);
    }
    // Small movements that round to the same percentage end here and do not apply the cloak again.
    // A direct call to UpdateRangeCloak does not change m_rangeCloakLook.
    if (look == m_rangeCloakLook)
        return;
    m_rangeCloakLook = look;
    UpdateRangeCloak(&viewer);
}

// Starts automatic targeting when a contact comes into range and stops it when the present target
// leaves. It returns 0 in each case.
int32_t ClientVehicle::ProximityNotify(int32_t event, int32_t guid, const SpherePackContext* /*context*/)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return 0;
    // Guid 0 stands for no target in the tests below.
    const uint16_t target = generic->IsAutoTargeting() ? generic->GetAutoTargetGuid() : 0;
    // In a nonzero zone the turret takes no target and gives up the one it has.
    if (GetZone() != 0) {
        if (target != 0)
            generic->StopAutoTargeting();
        return 0;
    }
    if (event == kProximityContactGained) {
        // A contact that is already the target is ignored, so targeting does not start over on it.
        if (guid == 0 || guid == target)
            return 0;
        if (generic->IsDestroyed()) {
            if (target != 0)
                generic->StopAutoTargeting();
            return 0;
        }
        ClientObjectHost& host = ClientObjectHost::Get();
        // Without a connection the client checks more by itself: a soldier among the vehicle's
        // children rules out automatic targeting, and the contact has to be an existing object
        // that is not destroyed. With a connection these tests are skipped.
        if (!host.IsConnected()) {
            Vehicle* vehicle = GetVehicle();
            if (vehicle != nullptr)
                for (GameObject* child : vehicle->mChildren)
                    if (IsOccupantKind(child, kGameObjectTypeAvatar))
                        return 0;
            GameObject* object = generic->mManager != nullptr
                                     ? generic->mManager->GetObject(static_cast<uint16_t>(guid))
                                     : nullptr;
            if (object == nullptr || object->IsDestroyed())
                return 0;
        }
        // This is reached even when there is a target already, so a new contact is passed on in
        // its place.
        SetAutoTarget(static_cast<uint16_t>(guid));
    } else if (event == kProximityContactLost && target != 0 && guid == target) {
        generic->StopAutoTargeting();
    }
    return 0;
}

// Hands the guid straight to the game object; the tests on the contact are made in
// ProximityNotify, so a direct caller has to make its own.
void ClientVehicle::SetAutoTarget(uint16_t guid)
{
    if (GameObject* generic = GetGameObject())
        generic->StartAutoTargeting(guid);
}

// The client vehicle's reactions to the events of its generic vehicle and of the objects it observes: seat
// and cargo announcements, health levels and their damage effects, power warnings, deploy sounds, the
// hand-over of control to and from the local driver.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "utils/TextFormatting.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/CloakEffectController.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/ClientSeatTurretRecord.h"
#include "vlclient/vehicles/DamageEffectSet.h"
#include "vlclient/vehicles/EngineSoundSet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

namespace {

// This and the priority below go to the Play3D call in PlaySoundOnce, so the targeting warning and
// the deploy sounds share them and differ only in name, range and volume.
constexpr int32_t kEventSoundOnce = 1;
constexpr int32_t kEventSoundPriority = 1000;
constexpr float kTargetedSoundRange = 45.0f;
constexpr float kTargetedSoundVolume = 0.7f;
// The flicker timing of a damage group whose class gives none.
constexpr float kDefaultFlickerPeriod = 3.0f;
constexpr float kDefaultFlickerVariance = 1.0f;
// Auto-repair of a wreck ends once it is back to half its health.
constexpr float kRepairedFraction = 0.5f;
// Power states of the event.
constexpr int32_t kPowerNormal = 0;
// The middle two power states only print a warning in OnPowerStateChanged; kPowerLost takes
// control from the driver and kPowerNormal may give it back.
constexpr int32_t kPowerReducing = 1;
constexpr int32_t kPowerCritical = 2;
constexpr int32_t kPowerLost = 3;
// The building power state of an offline building.
constexpr int32_t kBuildingUnpowered = 1;
// Deploy states.
constexpr int32_t kDeployed = 3;
constexpr int32_t kUndeployed = 0;

// A null object counts as no kind, which lets callers pass mParent or another pointer that may be
// null without a check of their own.
bool IsKind(const GameObject* object, GameObjectTypeId type)
{
    return object != nullptr && object->IsKindOf(type);
}

// Accepts "true" in whatever letter case and "1"; other text, such as "yes" or an empty string, is
// false.
bool IsTrueText(const std::string& text)
{
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "true" || lower == "1";
}

// The flicker timing of damage group n (1 to 4) from the class's lists.
float FlickerValue(const std::vector<float>& list, size_t group, float fallback)
{
    // Groups count from 1 and the list from 0, so group 2 reads list[1]. With a list of two
    // entries, group 3 gets the fallback; group 0 does too, as the first test keeps group - 1 from
    // wrapping around.
    return group >= 1 && group <= list.size() ? list[group - 1] : fallback;
}

AudioVector AudioAt(const Vector3d& v)
{
    return AudioVector{v.x, v.y, v.z};
}

} // namespace

// Dispatches in two halves. Events whose object is not this vehicle's own generic object,
// manager-wide ones included, are dealt with first and return; the vehicle's own events go to the
// second switch. The handlers called from there use GetVehicle() mostly unchecked and rely on the
// null test made here.
void ClientVehicle::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientGameObject::NotifyObjectChanged(event);
    GameObject* generic = GetGameObject();
    Vehicle* vehicle = GetVehicle();
    if (generic == nullptr || vehicle == nullptr)
        return;

    // Events of other objects and the manager-wide ones.
    if (event.object != generic) {
        switch (event.id) {
        case kEventControlledObjectChanged:
            // Ends the subscription that OnVehicleChildAdded makes when a driver sits down while
            // there is no player object yet, so each subscription leads to one call.
            ObserveAll(kEventControlledObjectChanged, false);
            OnPlayerBecameDriver();
            break;
        case kEventMapObjectsLoaded:
            // Also a one-time event: the subscription is dropped, and a vehicle standing in a
            // building starts to follow that building's power from here on.
            ObserveAll(kEventMapObjectsLoaded, false);
            if (IsKind(generic->mParent, kGameObjectTypeBuilding))
                Observe(generic->mParent, kEventBuildingPowerStateChanged, true);
            break;
        case kEventOutfitDecalChanged:
            // OnVehicleChildAdded observes this event on the occupant of the driver seat, so a
            // change of the driver's outfit redoes the vehicle's skins.
            ApplySkins();
            break;
        case kEventObjectDestroyed:
            OnObservedObjectGone(event.object, false);
            break;
        case kEventObjectDeleted:
            OnObservedObjectGone(event.object, true);
            break;
        case kEventHackStateChanged:
            SetStateFlag(kStateZoneMarkersRefresh, true);
            break;
        case kEventBuildingPowerStateChanged: {
            GameObject* parent = generic->mParent;
            const int32_t kind = GetVehicleKind();
            // The flag can be set only for a manned turret or implant terminal whose present
            // parent sent the event. For other kinds, or an event from a building that is no
            // longer the parent, it is cleared.
            if (IsKind(parent, kGameObjectTypeBuilding) && parent == event.object &&
                (kind == kVehicleKindMannedTurret || kind == kVehicleKindImplantTerminal)) {
                SetStateFlag(kStateUnpoweredBuilding,
                             static_cast<Building*>(parent)->GetPowerState() == kBuildingUnpowered);
                SetStateFlag(kStateZoneMarkersRefresh, true);
            } else {
                SetStateFlag(kStateUnpoweredBuilding, false);
            }
            break;
        }
        default:
            break;
        }
        return;
    }

    switch (event.id) {
    case kEventStateReceivedChanged:
        OnVehicleStateReceived();
        break;
    case kEventChildAdded: {
        const auto& child = static_cast<const ChildEvent&>(event);
        OnVehicleChildAdded(child.child, child.slot);
        break;
    }
    case kEventChildRemoved: {
        const auto& child = static_cast<const ChildEvent&>(event);
        OnVehicleChildRemoved(child.child, child.slot);
        break;
    }
    case kEventHealthChanged:
        // The event carries the health before the change; the new value is read from the vehicle
        // itself.
        OnVehicleHealthChanged(static_cast<const FloatValueEvent&>(event).value);
        break;
    case kEventJammedChanged:
        // The event does not say which way the jamming went, so the generic object's flag is read.
        // Jamming without a running force field takes the other branch and leaves the jammed drive
        // flag off.
        if ((generic->mFlags & GameObject::kFlagJammed) != 0 && HasDriveFlag(kDriveForceFieldOn)) {
            SetOwnDriveFlags(kDriveForceFieldJammed, true);
            CreateForceFieldDamageEffect();
            UpdateForceFieldEffect(false, false);
        } else {
            SetOwnDriveFlags(kDriveForceFieldJammed, false);
        }
        break;
    case kEventParentChanged: {
        const auto& change = static_cast<const ParentChangeEvent&>(event);
        OnVehicleParentChanged(change.oldParent, change.newParent);
        break;
    }
    case kEventObjectDeleted:
        OnObservedObjectGone(generic, true);
        break;
    case kEventObjectDestroyed:
        OnObservedObjectGone(generic, false);
        break;
    case kEventStateChanged: {
        const auto& state = static_cast<const StateChangeEvent&>(event);
        // The cloak's look (state 7) is the base's.
        if (state.stateId == GameObjectStateId::kStateHacked)
            SetStateFlag(kStateZoneMarkersRefresh, true);
        else if (state.stateId == GameObjectStateId::kStateAutoTargeting && state.added)
            PlaySoundOnce("is_targeted.wav", kTargetedSoundRange, kTargetedSoundVolume);
        break;
    }
    case kEventVehicleDeployStateChanged: {
        const auto& deploy = static_cast<const StateTransitionEvent&>(event);
        OnDeployStateChanged(deploy.newState, deploy.oldState);
        // Set after the handler has run. Deploying and the access changes below ask for a marker
        // refresh in the same way as a hack does.
        SetStateFlag(kStateZoneMarkersRefresh, true);
        break;
    }
    case kEventVehicleMountAccessChanged:
    case kEventVehicleOnlyDriverCanMountChanged:
    case kEventVehicleTrunkAccessChanged:
        SetStateFlag(kStateZoneMarkersRefresh, true);
        break;
    case kEventVehiclePowerStateChanged:
        OnPowerStateChanged(static_cast<const StateTransitionEvent&>(event).newState);
        break;
    default:
        break;
    }
}

// Sorts a new child by kind: soldier, carried vehicle, weapon, or something else, which matters
// only to a vehicle with a deploy rig. Each of the first three branches returns on its own.
void ClientVehicle::OnVehicleChildAdded(GameObject* child, int32_t slot)
{
    Vehicle* vehicle = GetVehicle();
    // The child must still sit in the slot the event names, otherwise the event is out of date and
    // is ignored. The range test has to come before the lookup, since a negative slot cast to
    // size_t would index far outside the list.
    if (child == nullptr || slot < 0 || static_cast<size_t>(slot) >= vehicle->mChildren.size() ||
        vehicle->mChildren[static_cast<size_t>(slot)] != child)
        return;
    if (vehicle->HasDriver())
        SetStateFlag(kStateHasDriver, true);
    ClientObjectHost& host = ClientObjectHost::Get();

    if (IsKind(child, kGameObjectTypeAvatar)) {
        m_terrainTimer = 0.0f;
        // Whether this is the local player decides below if driver control starts now, or if the
        // vehicle has to wait for a player object to appear.
        const bool isPlayer = child == host.GetPlayerObject();
        SetStateFlag(kStateZoneMarkersRefresh, true);
        AnnounceOccupant(child, slot, "@vehicle_enter_avatar", "@vehicle_enter_avatar_self");
        if (vehicle->IsDriverSeatIndex(slot)) {
            // The driver's timer and the last terrain impact start afresh, so nothing from the
            // previous driver carries over.
            m_driverTime = 0.0f;
            m_terrainImpact = ContactRecord{};
            ApplySkins();
            // Paired with the stop in OnVehicleChildRemoved, which runs when the driver's slot
            // empties. Without that pairing a former driver's outfit would go on triggering
            // ApplySkins here.
            Observe(child, kEventOutfitDecalChanged, true);
            // A new driver starts without a drive out; the player's own may start one right here.
            SetStateFlag(kStateAutoDriveOut, false);
            if (isPlayer)
                OnPlayerBecameDriver();
            else if (host.GetPlayerObject() == nullptr)
                ObserveAll(kEventControlledObjectChanged, true);
            // A cloaking vehicle cloaks only under a driver in stealth armour, and then as he does.
            if (vehicle->CanCloak()) {
                // A child that is no Avatar gives null here and is treated like a driver without
                // stealth armour: the cloak stops.
                const auto* driver = dynamic_cast<const Avatar*>(child);
                if (driver == nullptr || driver->GetArmorType() != Avatar::kArmorStealth)
                    vehicle->StopCloaking();
                else if (child->IsCloaking() && !vehicle->IsCloaking())
                    vehicle->StartCloaking(false);
            }
        }
        // The seat's turrets start facing as the vehicle does.
        if (const std::vector<WeaponMountPoint*>* mounts = vehicle->GetSeatRecordForChild(child)) {
            for (WeaponMountPoint* mount : *mounts) {
                // Mounts without a client turret record give null and are skipped.
                if (ClientSeatTurretRecord* turret = ClientSeatTurretRecord::Of(mount)) {
                    turret->current = vehicle->mOrientation;
                    // Keeps only the low 14 bits of z, so the result lies between 0 and 16383:
                    // 0x5000 becomes 0x1000, while 0x1000 stays as it is.
                    turret->current.z &= 0x3fff;
                }
            }
        }
        TurnSeatWeaponsWithVehicle(child, vehicle->GetSeat(slot), true);
        // Aboard a cloaked vehicle the soldier is cloaked with it.
        if (vehicle->IsCloaking()) {
            // The effect works on the client object, so a child without one is passed over. The
            // return below applies either way and skips the SetPosition call that ends the
            // uncloaked path.
            if (child->mClientObject != nullptr)
                CloakEffectController::Get().StartCloak(*child->mClientObject);
            return;
        }
        // The position passed is the one the vehicle already has, so the call is made for the work
        // SetPosition does and not to move anything. The cargo and weapon branches end with it as
        // well.
        vehicle->SetPosition(vehicle->mPosition);
        return;
    }
    if (IsKind(child, kGameObjectTypeVehicle)) {
        AnnounceCargo(child, "@vehicle_enter_vehicle", "@vehicle_enter_vehicle_self");
        vehicle->SetPosition(vehicle->mPosition);
        return;
    }
    if (IsKind(child, kGameObjectTypeWeapon)) {
        AttachMountedWeapon(child, slot);
        vehicle->SetPosition(vehicle->mPosition);
        return;
    }
    // Children of other kinds are attached only when a deploy rig exists.
    if (GetDeployRig() != nullptr)
        AttachChildRotator(child);
}

// Undoes what OnVehicleChildAdded set up. Soldiers and weapons run on into the seat handling
// below; a carried vehicle returns early, so its leaving never resets the driver state or the seat
// weapons.
void ClientVehicle::OnVehicleChildRemoved(GameObject* child, int32_t slot)
{
    Vehicle* vehicle = GetVehicle();
    if (child == nullptr)
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    const bool isPlayer = child == host.GetPlayerObject();
    if (IsKind(child, kGameObjectTypeAvatar)) {
        if (isPlayer) {
            // The camera is the local player's, so other soldiers getting out leave it alone.
            host.RestoreChaseCamera();
            SetOwnDriveFlags(kDriveHiddenInFirstPerson, false);
        }
        // Out of a cloaked vehicle the soldier shows again, unless his own cloak runs.
        if (vehicle->IsCloaking() && !child->IsCloaking() && child->mClientObject != nullptr)
            CloakEffectController::Get().StopCloak(*child->mClientObject);
        // Announced before the seat is reset; the role in the message is looked up from the slot,
        // which still names the seat that was left.
        AnnounceOccupant(child, slot, "@vehicle_exit_avatar", "@vehicle_exit_avatar_self");
    } else if (IsKind(child, kGameObjectTypeVehicle)) {
        AnnounceCargo(child, "@vehicle_exit_vehicle", "@vehicle_exit_vehicle_self");
        return;
    }
    // An empty driver seat must not leave the vehicle driving: the held steering and drive flags,
    // the brake and both throttle values go back to rest, or the last input would carry on with
    // nobody at the wheel.
    if (vehicle->IsDriverSeatIndex(slot)) {
        SetOwnDriveFlags(kDriveSteerLeft | kDriveSteerRight | kDriveForward | kDriveReverse | kDriveCruise,
                         false);
        SetStateFlag(kStateHasDriver, false);
        vehicle->mBrake = false;
        m_targetThrottle = 0.0f;
        m_currentThrottle = 0.0f;
        m_inclinePenaltyTime = 0.0f;
        Observe(child, kEventOutfitDecalChanged, false);
        // Steering and throttle may each be under external control. The one that is keeps its
        // present value when the driver leaves; the other is zeroed, and for the throttle that
        // means velocity and forward speed as well.
        if (!HasStateFlag(kStateExternalSteering))
            SetSteeringInput(0.0f);
        if (!HasStateFlag(kStateExternalThrottle)) {
            SetVehicleVelocity({0.0f, 0.0f, 0.0f});
            m_forwardSpeed = 0.0f;
        }
    }
    if (HasStateFlag(kStateUnderwaterCameraRestore) && isPlayer)
        SetStateFlag(kStateUnderwaterCameraRestore, false);
    if (VehicleSeat* seat = vehicle->GetSeat(slot)) {
        for (WeaponMountPoint* mount : seat->GetWeaponMountPoints()) {
            // Current and target angles are cleared together; if just one were, the two would
            // disagree and the empty turret could still have a turn to make.
            if (ClientSeatTurretRecord* turret = ClientSeatTurretRecord::Of(mount))
                turret->current = turret->target = EulerAngles16{};
        }
        TurnSeatWeaponsWithVehicle(child, seat, false);
    }
    SetStateFlag(kStateZoneMarkersRefresh, true);
    for (GameObject* other : vehicle->mChildren) {
        if (other != nullptr && other != child) {
            SetStateFlag(kStateExtraGravity, false);
            break;
        }
    }
    // A soldier killed in a turret of a building slumps in its seat.
    if (IsKind(vehicle->mParent, kGameObjectTypeBuilding) && IsKind(child, kGameObjectTypeAvatar) &&
        child->IsDestroyed())
        if (VehicleSeat* seat = vehicle->GetSeat(slot))
            PlayDismountAnimation(seat->GetName().Text(), slot, true, false);
}

// Prints a chat line about somebody entering or leaving, from the local player's point of view.
// The player's own move uses selfKey, that of another occupant of the same vehicle uses key, and
// for a player elsewhere nothing is printed.
void ClientVehicle::AnnounceOccupant(GameObject* occupant, int32_t slot, const char* key, const char* selfKey)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || occupant == nullptr || occupant->mClientObject == nullptr)
        return;
    // Stays silent until the vehicle's state has been received and once it is marked deleted, so
    // occupants added while it is being set up or removed while it goes away are not announced.
    if ((vehicle->mFlags & GameObject::kFlagStateReceived) == 0 || (vehicle->mFlags & GameObject::kFlagDeleted) != 0)
        return;
    const int32_t kind = GetVehicleKind();
    if (kind == kVehicleKindOrbitalShuttle || kind == kVehicleKindDropPod)
        return;
    // A vehicle whose parent is a building, such as a turret mounted there, announces nobody.
    if (IsKind(vehicle->mParent, kGameObjectTypeBuilding))
        return;
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    if (player == nullptr)
        return;
    const char* text = nullptr;
    // The occupant also counts as the player's own when it is the object the player sits in.
    if (occupant == player || occupant == player->mParent)
        text = selfKey;
    else if (player->mParent == vehicle)
        text = key;
    if (text == nullptr)
        return;
    // Passenger is the role for a seat that is neither driver's nor gunner's, and also for a slot
    // without a seat.
    const char* role = "@passenger";
    if (VehicleSeat* seat = vehicle->GetSeat(slot)) {
        if (seat->IsDriverSeat())
            role = "@driver";
        else if (seat->IsGunnerSeat())
            role = "@gunner";
    }
    VorlaneStringMap* strings = ClientObjectHost::Get().GetStringMap();
    const UIString roleText = strings != nullptr ? strings->LookupString(role) : UIString(role, role + 0);
    // Held in a local so that the pointer from c_str() stays valid until the line has been
    // printed.
    const std::u16string name = occupant->mClientObject->GetName();
    PrintLocalized(text, name.c_str(), roleText.c_str());
}

// The counterpart of AnnounceOccupant for a vehicle carried in this one, with the same silent
// cases. The message names the carried vehicle's driver first and the vehicle second.
void ClientVehicle::AnnounceCargo(GameObject* cargo, const char* key, const char* selfKey)
{
    Vehicle* vehicle = GetVehicle();
    auto* cargoVehicle = dynamic_cast<Vehicle*>(cargo);
    if (vehicle == nullptr || cargoVehicle == nullptr || cargo->mClientObject == nullptr)
        return;
    if ((vehicle->mFlags & GameObject::kFlagStateReceived) == 0 || (vehicle->mFlags & GameObject::kFlagDeleted) != 0)
        return;
    const int32_t kind = GetVehicleKind();
    if (kind == kVehicleKindOrbitalShuttle || kind == kVehicleKindDropPod ||
        IsKind(vehicle->mParent, kGameObjectTypeBuilding))
        return;
    GameObject* driver = cargoVehicle->GetDriver();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    // Cargo without a driver is not announced, since there would be no name for the first
    // argument.
    if (driver == nullptr || driver->mClientObject == nullptr || player == nullptr)
        return;
    const char* text = nullptr;
    // The self text goes to the player who sits in the cargo vehicle; the other text goes to a
    // player whose parent is the carrier.
    if (cargo == player || cargo == player->mParent)
        text = selfKey;
    else if (player->mParent == vehicle)
        text = key;
    if (text == nullptr)
        return;
    const std::u16string name = driver->mClientObject->GetName();
    const std::u16string cargoName = cargo->mClientObject->GetDisplayName();
    PrintLocalized(text, name.c_str(), cargoName.c_str());
}

// Looks up the format text by its key, fills in the two arguments and prints the line to the chat.
// The power messages pass null for both arguments. Without a string map nothing is printed.
void ClientVehicle::PrintLocalized(const char* key, const char16_t* first, const char16_t* second)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    VorlaneStringMap* strings = host.GetStringMap();
    if (strings == nullptr)
        return;
    const UIString format = strings->LookupString(key);
    UIString line;
    FormatLocalizedText(line, format.c_str(), first, second);
    host.PrintTextToChat(line);
}

void ClientVehicle::PlaySoundOnce(const char* name, float range, float volume)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    GameObject* generic = GetGameObject();
    // Class data may name no sound by an empty string or by the word "null"; both are skipped
    // quietly. The null pointer test must stay ahead of the string_view, which cannot be built
    // from a null pointer.
    if (audio == nullptr || host.IsSoundDisabled() || generic == nullptr || name == nullptr || name[0] == '\0' ||
        std::string_view(name) == "null")
        return;
    // The sound is placed where the vehicle is at the moment of the call.
    audio->Play3D(InternedName(name), kEventSoundOnce, AudioAt(generic->mPosition), range, volume,
                  kEventSoundPriority);
}

// Takes the old health and reads the new one from the vehicle. At zero or below everything stops
// here; above that the damage levels are brought up to date first, and then a wreck that repairs
// itself may come back.
void ClientVehicle::OnVehicleHealthChanged(float oldHealth)
{
    Vehicle* vehicle = GetVehicle();
    const float health = vehicle->mHealth;
    if (health <= 0.0f) {
        // A dead vehicle loses its force field, the field's damage effect and timer, and its
        // engine sounds. ApplyHealthLevel is not reached, so no damage level changes on this path.
        TerminateForceFieldDamage();
        m_forceFieldDamageTime = 0.0f;
        SetForceFieldSphere(false);
        m_engineSounds.reset();
        return;
    }
    ApplyHealthLevel(oldHealth);
    // What follows is only for a wreck; a vehicle that is not wrecked is finished once its level
    // is set.
    if (!HasStateFlag(kStateWrecked) || vehicle->mProperties == nullptr)
        return;
    // The setting is read from the raw class values by name; a class that lacks it has no
    // auto-repair.
    const auto& raw = vehicle->mProperties->RawValues();
    const auto found = raw.find(InternedName("hasautorepair"));
    if (found == raw.end() || !IsTrueText(found->second))
        return;
    const float maxHealth = vehicle->mProperties->maxhealth;
    // A maximum of zero or less would make the division meaningless, so the vehicle then counts as
    // fully repaired.
    const float fraction = maxHealth > 0.0f ? health / maxHealth : 1.0f;
    // With an engine mesh state present, the repair look is updated on each health change. Without
    // one that step is left out, and the effects are created when the wreck ends.
    const bool placed = GetEngineMeshState() != nullptr;
    if (placed)
        ApplyRepairLook(fraction);
    // With a maximum of 1000, a wreck at 499 stays one and at 500 it is no longer one.
    if (fraction >= kRepairedFraction) {
        SetStateFlag(kStateWrecked, false);
        if (!placed)
            CreateEffects();
    }
}

// Keeps m_damageLevel, from 0 for sound to 4 for the worst, in step with the health. Falling
// health can only raise the level and rising health can only lower it. Flicker effects start and
// stop with the levels, and the player driving loses control at level 4 and regains it when that
// level is left.
void ClientVehicle::ApplyHealthLevel(float oldHealth)
{
    Vehicle* vehicle = GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    if (properties == nullptr)
        return;
    const float health = vehicle->mHealth;
    // This threshold is a fraction of the maximum: 0.1 with a maximum of 1000 gives 100. The other
    // three are compared with the health as they stand.
    const float lastLevel = properties->criticalhealthvaluelast_percentage * properties->maxhealth;
    // May be null. The two lambdas below then do nothing, while level and control are still
    // handled.
    DamageEffectSet* effects = m_damageEffects.get();
    // A named empty vector, so that the two references below have something living to bind to when
    // there is no definition; each lookup then yields its default.
    const std::vector<float> none;
    const std::vector<float>& periods = m_definition != nullptr ? m_definition->criticalhealthvalue_randomperiod : none;
    const std::vector<float>& variances =
        m_definition != nullptr ? m_definition->criticalhealthvalue_randomvariance : none;
    // The code is one bit per effect (1, 2, 4, 8), while the group counts 1 to 4 and picks the
    // timing, so code 8 belongs to group 4.
    auto start = [&](uint32_t code, size_t group) {
        if (effects != nullptr)
            effects->StartFlicker(code, FlickerValue(periods, group, kDefaultFlickerPeriod),
                                  FlickerValue(variances, group, kDefaultFlickerVariance));
    };
    auto stop = [&](uint32_t code) {
        if (effects != nullptr)
            effects->StopFlicker(code);
    };
    ClientObjectHost& host = ClientObjectHost::Get();
    GameObject* driver = vehicle->GetDriver();
    const bool playerDrives = driver != nullptr && driver == host.GetPlayerObject();

    if (health < oldHealth) {
        int32_t level = m_damageLevel;
        // Tested from the worst level down, each branch starting the effects of the milder levels
        // too, so one heavy hit that skips levels still gets them all. With thresholds 600, 400,
        // 200 and 100, a drop from 900 to 350 starts codes 1 and 2 and gives level 2.
        if (health <= lastLevel) {
            start(1, 1);
            start(2, 2);
            start(4, 3);
            start(8, 4);
            if (playerDrives) {
                // Only the local player's own driving is handed over. Steering and throttle are
                // zeroed with it so that no input from before keeps acting.
                HandToServer();
                SetSteeringInput(0.0f);
                m_targetThrottle = 0.0f;
                m_currentThrottle = 0.0f;
            }
            level = 4;
        } else if (health <= properties->criticalhealthvalue3) {
            start(1, 1);
            start(2, 2);
            start(4, 3);
            level = 3;
        } else if (health <= properties->criticalhealthvalue2) {
            start(1, 1);
            start(2, 2);
            level = 2;
        } else if (health <= properties->criticalhealthvalue1) {
            start(1, 1);
            level = 1;
        }
        // The maximum keeps a hit from lowering a level reached earlier; lowering is left to the
        // repair steps at the end.
        m_damageLevel = std::max(m_damageLevel, level);
    }

    // Runs for a change of health in either direction while the field is on, if the class names an
    // effect; the word "null" means it has none.
    if (HasDriveFlag(kDriveForceFieldOn) && m_definition != nullptr &&
        m_definition->force_field_damage_effect != InternedName("null")) {
        SetOwnDriveFlags(kDriveForceFieldDamage, true);
        CreateForceFieldDamageEffect();
        UpdateForceFieldEffect(false, false);
        const float minHp = m_definition->force_field_damage_min_hit_points;
        const float maxHp = m_definition->force_field_damage_max_hit_points;
        const float minTime = m_definition->force_field_damage_min_time;
        const float maxTime = m_definition->force_field_damage_max_time;
        // The size of the change, held within the hit point bounds, is mapped in a straight line
        // onto the time. With bounds of 10 and 110 points and times of 1 and 3, a change of 60
        // gives 1 - (-50 * -2) / -100 = 2. The bounds may come in either order, hence the min and
        // max around them.
        float damage = std::fabs(oldHealth - health);
        damage = std::clamp(damage, std::min(minHp, maxHp), std::max(minHp, maxHp));
        // Equal bounds leave no range to spread over: the shortest time.
        m_forceFieldDamageTime =
            minHp == maxHp ? minTime : minTime - (minHp - damage) * (minTime - maxTime) / (minHp - maxHp);
    }

    // Each step below leaves one level and tests the next, so a large repair can pass several in
    // one call. With thresholds 600, 400, 200 and 100, going from 50 to 450 at level 4 stops codes
    // 8, 4 and 2 and ends at level 1, as 450 is not above 600.
    if (health > lastLevel && health > oldHealth) {
        if (m_damageLevel >= 4) {
            stop(8);
            SetStateFlag(kStatePowerLost, false);
            SetControlsLimited(false);
            // The power-lost flag and the control limit are cleared whoever drives, but local
            // behaviour returns only if the local player is the driver.
            if (playerDrives)
                SwitchToLocalBehavior();
            m_damageLevel = 3;
        }
        if (m_damageLevel >= 3 && health > properties->criticalhealthvalue3) {
            stop(4);
            m_damageLevel = 2;
        }
        if (m_damageLevel >= 2 && health > properties->criticalhealthvalue2) {
            stop(2);
            m_damageLevel = 1;
        }
        if (m_damageLevel >= 1 && health > properties->criticalhealthvalue1) {
            stop(1);
            m_damageLevel = 0;
        }
    }
}

// Takes the driver's control away: the flag records it, the network behaviour takes over and the
// controls are limited. Used for the last damage level, for lost power and for a player taking the
// wheel of a badly damaged vehicle. Giving control back must undo all three steps.
void ClientVehicle::HandToServer()
{
    SetStateFlag(kStatePowerLost, true);
    SwitchToNetworkBehavior();
    SetControlsLimited(true);
}

void ClientVehicle::OnPowerStateChanged(int32_t newState)
{
    Vehicle* vehicle = GetVehicle();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    // Power messages and the change of control concern only the local player, and only in this
    // vehicle's driver seat; a passenger sees nothing.
    if (player == nullptr || player->mParent != vehicle || !vehicle->IsDriver(player))
        return;
    switch (newState) {
    case kPowerNormal:
        // Power back: the driver has the wheel again, unless the wreck's own damage still holds it.
        if (HasStateFlag(kStatePowerLost) && m_damageLevel < 4) {
            SetStateFlag(kStatePowerLost, false);
            SetControlsLimited(false);
            SwitchToLocalBehavior();
        }
        PrintLocalized("@VehiclePowerNormal", nullptr, nullptr);
        break;
    case kPowerReducing:
        PrintLocalized("@VehiclePowerReducing", nullptr, nullptr);
        break;
    case kPowerCritical:
        PrintLocalized("@VehiclePowerCritical", nullptr, nullptr);
        break;
    case kPowerLost:
        HandToServer();
        PrintLocalized("@VehiclePowerIsLost", nullptr, nullptr);
        break;
    default:
        break;
    }
}

void ClientVehicle::OnDeployStateChanged(int32_t newState, int32_t oldState)
{
    Vehicle* vehicle = GetVehicle();
    const bool received = (vehicle->mFlags & GameObject::kFlagStateReceived) != 0;
    // The other branch needs all three at once: state not yet received, undeployed before,
    // deploying now. In the ordinary case the sphere goes up when fully deployed and down when
    // undeployed; the states between leave it as it is.
    if (received || oldState != kUndeployed || newState != kDeployStateDeploying) {
        if (newState == kDeployed)
            SetForceFieldSphere(true);
        else if (newState == kUndeployed)
            SetForceFieldSphere(false);
    } else {
        // Created while already deploying: it stands deployed from the start.
        m_rigSnapPending = true;
        // Making both states equal keeps the deploy sound below from playing, and the harvester
        // call at the end sees a deployed vehicle. The rig itself is snapped later, in
        // OnVehicleStateReceived.
        newState = kDeployed;
        oldState = kDeployed;
        SetForceFieldSphere(true);
    }
    // Sounds mark the start of a movement, deploying or undeploying, and not its end.
    if (newState != oldState && m_definition != nullptr) {
        if (newState == kDeployStateDeploying)
            PlaySoundOnce(m_definition->sound_deploy.name.Text(), m_definition->sound_deploy.range,
                          m_definition->sound_deploy.volume);
        else if (newState == kDeployStateUndeploying)
            PlaySoundOnce(m_definition->sound_undeploy.name.Text(), m_definition->sound_undeploy.range,
                          m_definition->sound_undeploy.volume);
    }
    if (GetVehicleKind() == kVehicleKindAnt)
        OnHarvesterState(newState);
}

void ClientVehicle::OnVehicleParentChanged(GameObject* oldParent, GameObject* newParent)
{
    // Throttle and steering are dropped on each change of parent, so input given before it does
    // not carry on in the new place.
    m_targetThrottle = 0.0f;
    m_currentThrottle = 0.0f;
    SetSteeringInput(0.0f);
    if (oldParent != nullptr) {
        if (IsKind(oldParent, kGameObjectTypeFlightVehicle)) {
            if (oldParent->mClientObject != nullptr)
                oldParent->mClientObject->DetachCargo(GetGameObject());
            // The carrier is remembered by GUID and watched for both of its ends.
            // OnObservedObjectGone cancels the two subscriptions and clears the GUID when either
            // event arrives.
            m_formerCarrierGuid = oldParent->GetGuid();
            Observe(oldParent, kEventObjectDeleted, true);
            Observe(oldParent, kEventObjectDestroyed, true);
        } else if (IsKind(oldParent, kGameObjectTypeBuilding)) {
            Observe(oldParent, kEventBuildingPowerStateChanged, false);
        }
        return;
    }
    const int32_t kind = GetVehicleKind();
    // The same two kinds that the power event handler accepts; other vehicles in a building do not
    // need its power state.
    if (IsKind(newParent, kGameObjectTypeBuilding) &&
        (kind == kVehicleKindMannedTurret || kind == kVehicleKindImplantTerminal))
        Observe(newParent, kEventBuildingPowerStateChanged, true);
}

void ClientVehicle::OnVehicleStateReceived()
{
    // Carries out the snap left pending by OnDeployStateChanged. The mark is cleared only once a
    // rig is there to snap, so without one it stays pending for a later call.
    if (m_deployRig != nullptr && m_rigSnapPending) {
        SnapDeployRig();
        m_rigSnapPending = false;
    }
}

// Lets go of an object that was destroyed or deleted. When it is this vehicle itself, only the
// force field and its damage effect are shut down.
void ClientVehicle::OnObservedObjectGone(GameObject* object, bool deleted)
{
    if (object == nullptr)
        return;
    GameObject* generic = GetGameObject();
    if (object == generic) {
        TerminateForceFieldDamage();
        m_forceFieldDamageTime = 0.0f;
        SetForceFieldSphere(false);
        return;
    }
    // Ends the subscription for the event that has just arrived. A former carrier was subscribed
    // for both events, so the other one is ended below as well.
    Observe(object, deleted ? kEventObjectDeleted : kEventObjectDestroyed, false);
    if (object->GetGuid() == m_formerCarrierGuid) {
        Observe(object, deleted ? kEventObjectDestroyed : kEventObjectDeleted, false);
        m_formerCarrierGuid = 0;
    }
    if (object == GetRotatedChild())
        SetRotatedChild(nullptr);
    // A destroyed object still exists, so contacts and the entering occupant may keep pointing at
    // it. After deletion those pointers would dangle, so everything below clears them.
    if (!deleted)
        return;
    if (object->mClientObject != nullptr && object->mClientObject == GetEnteringOccupant())
        SetEnteringOccupant(nullptr);
    for (std::unique_ptr<ContactRecord>& record : m_contacts) {
        if (record != nullptr && record->other == object)
            ForgetContact(*record);
    }
    if (m_terrainImpact.other == object)
        m_terrainImpact.other = nullptr;
}

// Prepares the vehicle for the local player at the wheel. Reached directly when he takes the
// driver seat, or through the controlled-object event if the driver sat down before there was a
// player object.
void ClientVehicle::OnPlayerBecameDriver()
{
    Vehicle* vehicle = GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    if (properties == nullptr)
        return;
    // The same limit as the last level in ApplyHealthLevel. That method acts only when health
    // changes, so a player who boards an already badly damaged vehicle must lose control here.
    if (vehicle->mHealth <= properties->criticalhealthvaluelast_percentage * properties->maxhealth)
        HandToServer();
    m_terrainImpact.other = nullptr;
    StartExitPath();
    ClientObjectHost& host = ClientObjectHost::Get();
    if (m_definition != nullptr)
        host.SetChaseCameraMinimum(m_definition->mincamdist);
    // The resource display gets a tenth of the level: 500 is shown as 50.
    if (GetVehicleKind() == kVehicleKindAnt)
        host.ShowVehicleResource(vehicle->GetResourceLevel() * 0.1f);
}

// Starts or stops watching one event of one object. A missing manager or object makes it do
// nothing, so callers may pass a parent that could be null.
void ClientVehicle::Observe(GameObject* object, int32_t eventId, bool on)
{
    GameObject* generic = GetGameObject();
    GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
    if (manager == nullptr || object == nullptr)
        return;
    if (on)
        manager->StartObservingObject(this, object, eventId);
    else
        manager->StopObservingObject(this, object, eventId);
}

// Like Observe, but bound to no particular object: the subscription is for the event id alone, as
// needed for the controlled-object and map-loaded events.
void ClientVehicle::ObserveAll(int32_t eventId, bool on)
{
    GameObject* generic = GetGameObject();
    GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
    if (manager == nullptr)
        return;
    if (on)
        manager->StartObservingEvent(this, eventId);
    else
        manager->StopObservingEvent(this, eventId);
}

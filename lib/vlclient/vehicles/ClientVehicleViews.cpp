// The client vehicle for the camera and the turrets of its occupants: the eye point of each seat and the
// shake of a jolt, the turrets' targets from their occupants' looks, the poses of the weapon mount bones and
// the spinning bones of firing weapons, half opacity and the automatic turret's tuning.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/ClientWeaponMountPointProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/definitions/VehicleSeatProperties.h"
#include "game_objects/definitions/WeaponMountPointProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/TargetingStates.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "physics/Physics.h"
#include "utils/SinCosTables.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientSeatTurretRecord.h"
#include "vlclient/vehicles/PlacedObjectFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Masking with this keeps an angle in 0 to 16383, so a full turn is 16384 units and -1 becomes
// 16383.
constexpr int32_t kViewAngleMask = 0x3fff;
// A turning seat hands its occupant over once the turret faces within this many units of the vehicle.
constexpr int32_t kTurnedBackTolerance = 90;

// The empty name and "null" name no bone (the text decides: a default "null" is not the interned one).
bool NamesNothing(InternedName name)
{
    return name.Text()[0] == '\0' || std::strcmp(name.Text(), "null") == 0;
}

bool IsOfKind(const GameObject* object, GameObjectTypeId type)
{
    return object != nullptr && object->IsKindOf(type);
}

// The occupant of the first seat that controls the mount, or null.
GameObject* OccupantOf(const WeaponMountPoint& mount)
{
    // Vacant seats are passed over, so the occupant of a later seat counts when the earlier ones
    // are empty.
    for (const VehicleSeat* seat : mount.mSeats)
        if (seat != nullptr && seat->mOccupant != nullptr)
            return seat->mOccupant;
    return nullptr;
}

EulerAngles16 Sum(const EulerAngles16& a, const EulerAngles16& b)
{
    // No wrap is applied here: 16000 and 1000 are added to 17000, past a full turn.
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

bool IsFiring(const GameObject* weapon)
{
    // The cast gives null both for a null pointer and for an object that is not a Weapon, so
    // callers may pass a mount's weapon unchecked.
    const auto* firing = dynamic_cast<const Weapon*>(weapon);
    return firing != nullptr && (firing->mWeaponState & Weapon::kStateFiring) != 0;
}

// The 14-bit distance between two angles, either way round.
int32_t AngleApart(int32_t a, int32_t b)
{
    // For 100 and 16300 the masked difference is 184. With the arguments swapped it is 16200, more
    // than half a turn, so it is taken from 16384 and gives 184 again.
    int32_t difference = (a - b) & kViewAngleMask;
    if (difference > kViewAngleMask / 2)
        difference = kViewAngleMask + 1 - difference;
    return difference;
}

// The raw value of the key as a float; false when the class does not give it.
bool RawFloat(const GameObject& generic, const char* key, float& out)
{
    // Every failing path leaves out untouched, so a caller's earlier value stays in place and only
    // the return value tells whether the key was read.
    if (generic.mProperties == nullptr)
        return false;
    const auto& raw = generic.mProperties->RawValues();
    const auto found = raw.find(InternedName(key));
    if (found == raw.end())
        return false;
    char* end = nullptr;
    const float value = std::strtof(found->second.c_str(), &end);
    // No character was consumed, so the text does not start with a number. Trailing text is
    // accepted: "2.5x" reads as 2.5.
    if (end == found->second.c_str())
        return false;
    out = value;
    return true;
}

} // namespace

// Fills in the vehicle's own position and orientation first, then replaces them with the bone's.
// GetPassengerEyePoint ignores the result and relies on that fallback when there is no mesh or the
// engine cannot read the bone. Only a missing generic object leaves the outputs unset.
bool ClientVehicle::GetBoneFrame(InternedName bone, Vector3d& position, EulerAngles16& angles)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return false;
    position = generic->mPosition;
    angles = generic->mOrientation;
    EngineHandle* mesh = GetMainMesh();
    if (mesh == nullptr)
        return false;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // A bone the mesh lacks is its root.
    const int32_t index = NamesNothing(bone) ? 0 : engine.GetBoneIndex(mesh, bone);
    // Both reads go to locals first, so a failure of the second cannot leave the bone's position
    // paired with the vehicle's angles.
    Vector3d at;
    int32_t turn[3] = {0, 0, 0};
    if (!engine.GetBonePos(mesh, index, at) || !engine.GetBoneRot(mesh, index, turn))
        return false;
    position = at;
    angles = EulerAngles16{turn[0], turn[1], turn[2]};
    return true;
}

// Starts from the vehicle's own pose and refines it by where the vehicle is. Standing free or
// inside a map object, the occupant's seat decides; inside another client vehicle, the carrier's
// chase point does. In any other container, or with no matching seat, the vehicle's pose stays.
// The jolt's shake is added at the end, whichever case was taken.
void ClientVehicle::GetPassengerEyePoint(GameObject* occupant, Vector3d& position, EulerAngles16& angles)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr) {
        ClientGameObject::GetPassengerEyePoint(occupant, position, angles);
        return;
    }
    position = vehicle->mPosition;
    angles = vehicle->mOrientation;
    GameObject* container = vehicle->mParent;
    if (container == nullptr || IsOfKind(container, kGameObjectTypeMapObject)) {
        // The seat is looked up only for an occupant whose direct parent is this vehicle; for
        // anyone else both seat branches below are skipped.
        VehicleSeat* seat =
            occupant != nullptr && occupant->mParent == vehicle ? vehicle->GetSeatOfChild(occupant) : nullptr;
        const VehicleSeatProperties* view = seat != nullptr ? seat->GetProperties() : nullptr;
        if (view != nullptr && (view->isdriver || view->isgunner)) {
            Vector3d reference;
            EulerAngles16 turn;
            GetBoneFrame(view->viewpointbone, reference, turn);
            // The height is added along the world's z before the viewpoint is turned, so a tilted
            // bone does not tilt it.
            reference.z += GetCameraHeightOffset();
            position = reference + RotateOffset(view->viewpoint, turn);
            WeaponMountPoint* first = seat->GetFirstWeaponMountPoint();
            const WeaponMountPointProperties* mount = first != nullptr ? first->GetProperties() : nullptr;
            if (mount != nullptr && mount->isindependentturret) {
                // The turret carries the eye: its bone's turn, less the look the occupant's own aim adds.
                int32_t lookYaw = 0;
                int32_t lookPitch = 0;
                if (occupant->mClientObject != nullptr)
                    occupant->mClientObject->GetViewAngles(lookYaw, lookPitch);
                // With a seat orientation of 0, a bone yaw of 5000 and a look yaw of 1000, the
                // eye's yaw is 4000. An occupant without a client object subtracts nothing.
                angles = Sum(view->viewpointorientation, turn);
                angles.y -= lookPitch;
                angles.z -= lookYaw;
            } else {
                // The bone's turn only places the eye in this case; the direction comes from the
                // hull and the seat's view orientation.
                angles = Sum(vehicle->mOrientation, view->viewpointorientation);
            }
        } else if (view != nullptr && m_definition != nullptr) {
            // An occupant who is neither driver nor gunner gets the chase camera of the vehicle
            // class, with the bone's own turn as the direction.
            Vector3d reference;
            EulerAngles16 turn;
            GetBoneFrame(m_definition->chasecamerabonename, reference, turn);
            position = reference + RotateOffset(m_definition->chasecameraviewpoint, turn);
            angles = turn;
        }
    } else if (auto* carrier = IsOfKind(container, kGameObjectTypeVehicle)
                                   ? dynamic_cast<ClientVehicle*>(container->mClientObject)
                                   : nullptr) {
        // Riding as cargo: the carrier's chase point, looking the way this vehicle faces.
        if (const ClientVehicleProperties* look = carrier->GetVehicleDefinition()) {
            Vector3d reference;
            EulerAngles16 turn;
            carrier->GetBoneFrame(look->chasecamerabonename, reference, turn);
            position = reference + RotateOffset(look->chasecameraviewpoint, turn);
        }
        // Set even when the carrier has no definition; the position is then still this vehicle's
        // own.
        angles = vehicle->mOrientation;
    }
    ClientObjectHost& host = ClientObjectHost::Get();
    if (host.IsFreeCamera())
        return;
    Vector3d shake;
    if (GetRenderOffset(shake))
        position = position + shake;
}

// Gives the shake only while a jolt is counting down and the local player sits directly in this
// vehicle. The offset is zeroed first, so a false result also leaves it at zero.
bool ClientVehicle::GetRenderOffset(Vector3d& offset)
{
    offset = {};
    Vehicle* vehicle = GetVehicle();
    const float left = GetJoltCountdown();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    if (vehicle == nullptr || m_definition == nullptr || left <= 0.0f || player == nullptr ||
        player->mParent != vehicle)
        return false;
    // Elapsed time times frequency gives cycles, and kSize turns cycles into table steps. With a
    // duration of 2, 1.75 left and a frequency of 3, that is 0.75 cycles, or three quarters of
    // kSize. The mask on the next step keeps the index in the table as the cycles add up.
    const auto phase = static_cast<int32_t>(
        std::lround((m_definition->jolt_damage_turbulence_duration - left) * m_definition->jolt_damage_frequency *
                    static_cast<float>(SinCosTables::kSize)));
    const float lift = SinCosTables::sine[phase & SinCosTables::kMask] * m_definition->jolt_damage_turbulence;
    // The lift runs along the vehicle's own y axis and is turned into the world, so the shake
    // follows the hull's heading and tilt.
    offset = RotateOffset({0.0f, lift, 0.0f}, vehicle->mOrientation);
    return true;
}

// Sets where each turret should point, not where it points now: UpdateWeaponMountBones poses the
// bones from the current aim. An occupied mount follows its occupant, while a vacant one, or one
// on a vehicle with an occupant waiting to be handed over, is sent back to its resting direction.
void ClientVehicle::UpdateOccupantViews(float /*seconds*/)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    for (WeaponMountPoint* mount : vehicle->mWeaponMountPoints) {
        ClientSeatTurretRecord* turret = ClientSeatTurretRecord::Of(mount);
        if (turret == nullptr || mount->mWeapon == nullptr)
            continue;
        GameObject* occupant = OccupantOf(*mount);
        ClientGameObject* entering = GetEnteringOccupant();
        // While a handover is pending, even an occupied mount takes the path below, so its turret
        // turns back instead of following the look.
        if (occupant != nullptr && entering == nullptr) {
            // Only the local player's look is read here; for other occupants the target is left as
            // it stands.
            if (occupant == player && occupant->mClientObject != nullptr) {
                int32_t yaw = 0;
                int32_t pitch = 0;
                occupant->mClientObject->GetViewAngles(yaw, pitch);
                turret->target = EulerAngles16{0, pitch, yaw & kViewAngleMask};
            }
            // The static cast below is valid because IsFiring has already found the object to be a
            // Weapon.
            if (IsFiring(mount->mWeapon))
                static_cast<Weapon*>(mount->mWeapon)->UpdateFiring();
            continue;
        }
        const WeaponMountPointProperties* properties = mount->GetProperties();
        // A mount that neither turns its avatar nor elevates has nothing to return to rest, so its
        // target is kept.
        if (properties == nullptr || (!properties->rotateavatarwithpoint && !properties->canelevate))
            continue;
        // This turret's aim is held in world terms while it is occupied, as UpdateWeaponMountBones
        // takes the vehicle's yaw off it, so facing forward means the vehicle's orientation. For
        // other turrets forward is zero, unless automatic targeting owns the aim.
        if (properties->isindependentturret && occupant != nullptr) {
            turret->target = vehicle->mOrientation;
            turret->target.z &= kViewAngleMask;
        } else if (!vehicle->IsAutoTargeting()) {
            turret->target = EulerAngles16{};
        }
        // RetryPendingRequest stands last so that the request is not repeated until the turret has
        // come round. The tolerance of 90 units is about 2 degrees of a 16384-unit turn.
        if (entering != nullptr && properties->rotateavatarwithpoint &&
            AngleApart(turret->current.z, vehicle->mOrientation.z) <= kTurnedBackTolerance &&
            entering->RetryPendingRequest()) {
            // The entering occupant is read anew for each mount, so once it is cleared the
            // remaining mounts in this pass no longer see a handover.
            SetEnteringOccupant(nullptr);
            if (auto* avatar = dynamic_cast<Avatar*>(entering->GetGameObject()))
                avatar->SetViewAngles(vehicle->mOrientation.x, vehicle->mOrientation.y, vehicle->mOrientation.z);
        }
        // A mount nobody is using, or one being handed over, is lowered to its minimum elevation.
        if (properties->canelevate)
            turret->targetElevation = properties->elevationmin;
    }
}

// Carries each turret's current aim to the mesh. A mount with its own pitch and yaw bones turns
// those separately; otherwise the whole aim goes to the weapon's attach bones. Nothing is drawn
// from the target here except that automatic targeting overwrites it.
void ClientVehicle::UpdateWeaponMountBones()
{
    Vehicle* vehicle = GetVehicle();
    EngineHandle* mesh = GetMainMesh();
    if (vehicle == nullptr || mesh == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const VehicleProperties* properties = vehicle->GetVehicleProperties();
    const GOS_IsAutoTargeting* automatic =
        vehicle->IsAutoTargeting()
            ? dynamic_cast<const GOS_IsAutoTargeting*>(vehicle->mStates.GetState(GameObjectStateId::kStateAutoTargeting))
            : nullptr;
    const int32_t vehicleYaw = vehicle->mOrientation.z;
    // Counts only mounts that have a turret record, and the weapon orientation is looked up by
    // that count. If the second of three mounts has no record, the third uses index 1, not 2.
    int32_t counted = 0;
    for (WeaponMountPoint* mount : vehicle->mWeaponMountPoints) {
        ClientSeatTurretRecord* turret = ClientSeatTurretRecord::Of(mount);
        if (turret == nullptr)
            continue;
        ++counted;
        if (automatic != nullptr) {
            // The automatic state's aim replaces both current and target, which leaves the record
            // with no turn still to make.
            turret->current = automatic->GetCurrentAim();
            turret->current.z &= kViewAngleMask;
            turret->target = turret->current;
        }
        GameObject* weapon = mount->mWeapon;
        // Without a weapon or its client object the count is 1, so the first bones of an empty
        // mount are still posed.
        const size_t meshes =
            weapon != nullptr && weapon->mClientObject != nullptr ? weapon->mClientObject->GetMeshSequenceNames().size()
                                                                   : 1;
        const WeaponMountPointProperties* definition = mount->GetProperties();
        // Only an occupied independent turret has the vehicle's yaw taken off its aim; when vacant
        // it is posed like any other.
        const bool turretAlone =
            definition != nullptr && definition->isindependentturret && OccupantOf(*mount) != nullptr;
        // An index past the end gives 0, which the tests below treat as no bone to turn, so lists
        // shorter than the mesh count are fine.
        auto boneAt = [](const std::vector<int32_t>& bones, size_t i) { return i < bones.size() ? bones[i] : 0; };
        const EulerAngles16& aim = turret->current;
        // The first pitch and yaw bones decide for the whole mount; both must be present for the
        // separate turn.
        if (boneAt(turret->pitchBones, 0) < 1 || boneAt(turret->yawBones, 0) < 1) {
            // The weapon meshes hang on their attach bones, turned as the turret aims.
            EulerAngles16 turn = aim;
            // The bone turns with the hull, so the hull's yaw comes off: an aim of 5000 on a
            // vehicle facing 4000 turns the bone by 1000. The weapon's own orientation is added
            // only in the other case.
            if (turretAlone)
                turn = EulerAngles16{0, aim.y, aim.z - vehicleYaw};
            else if (weapon != nullptr)
                turn = Sum(turn, weapon->mOrientation);
            for (size_t i = 0; i < meshes; ++i)
                if (const int32_t bone = boneAt(turret->attachBones, i); bone > 0)
                    engine.SetRot(mesh, bone, EngineAngles{turn.x, turn.y, turn.z});
        } else {
            const int32_t orientation =
                properties != nullptr ? properties->GetWeaponOrientation(counted - 1) : 0;
            const int32_t yaw = turretAlone ? aim.z - vehicleYaw : aim.z;
            for (size_t i = 0; i < meshes; ++i) {
                const int32_t attach = boneAt(turret->attachBones, i);
                const int32_t pitchBone = boneAt(turret->pitchBones, i);
                const int32_t yawBone = boneAt(turret->yawBones, i);
                int32_t roll = 0;
                int32_t turnYaw = yaw;
                // The weapon's orientation goes to the bone its mesh hangs on: as roll on the
                // pitch bone, or as extra yaw on the yaw bone. If the attach bone is neither, it
                // is not applied.
                if (attach == pitchBone)
                    roll = orientation;
                else if (attach == yawBone)
                    turnYaw += orientation;
                if (pitchBone > 0)
                    engine.SetRot(mesh, pitchBone, EngineAngles{0, aim.y, roll});
                if (yawBone > 0)
                    engine.SetRot(mesh, yawBone, EngineAngles{0, 0, turnYaw});
            }
        }
        // The elevation is the bone's x position, and y and z are set to zero with it.
        if (turret->elevateBone > 0)
            engine.SetPos(mesh, turret->elevateBone, Vector3d{turret->currentElevation, 0.0f, 0.0f});
    }
}

bool ClientVehicle::HasRotatingMounts()
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return false;
    for (VehicleSeat* seat : vehicle->mSeats) {
        if (seat == nullptr)
            continue;
        // Mounts are reached through the seats, so a rotating mount that no seat controls does not
        // count here, though WrapRotatingBones goes over the vehicle's whole mount list.
        for (WeaponMountPoint* mount : seat->GetWeaponMountPoints()) {
            const auto* client =
                mount != nullptr ? dynamic_cast<const ClientWeaponMountPointProperties*>(mount->GetProperties()) : nullptr;
            if (client != nullptr && client->rotates)
                return true;
        }
    }
    return false;
}

// Reads the angles of each spinning bone back from the engine and writes them wrapped, so they do
// not keep growing while the weapon fires. The pose is unchanged, since a full turn is 16384
// units.
void ClientVehicle::WrapRotatingBones()
{
    Vehicle* vehicle = GetVehicle();
    EngineHandle* mesh = GetMainMesh();
    if (vehicle == nullptr || mesh == nullptr || !HasStateFlag(kStateRotatingBones))
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (WeaponMountPoint* mount : vehicle->mWeaponMountPoints) {
        const auto* client =
            mount != nullptr ? dynamic_cast<const ClientWeaponMountPointProperties*>(mount->GetProperties()) : nullptr;
        if (client == nullptr || !client->rotates || !IsFiring(mount->mWeapon) || NamesNothing(client->rotatebone))
            continue;
        const int32_t bone = engine.GetBoneIndex(mesh, client->rotatebone);
        int32_t turn[3] = {0, 0, 0};
        // Index 0 is the mesh root, so a missing bone must not end up turning the whole vehicle.
        if (bone <= 0 || !engine.GetBoneRot(mesh, bone, turn))
            continue;
        // An angle of 16400 is written back as 16, the same direction.
        engine.SetRot(mesh, bone,
                      EngineAngles{turn[0] & kViewAngleMask, turn[1] & kViewAngleMask, turn[2] & kViewAngleMask});
    }
}

void ClientVehicle::SetHalfOpacity(bool on)
{
    ClientGameObject::SetHalfOpacity(on);
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    if (on) {
        // Only the local player as driver loses the controls; a passenger's or another player's
        // client skips this step.
        if (player != nullptr && vehicle->IsDriver(player)) {
            StopDriving();
            SetControlsLimited(true);
        }
        // Held still where it stands, and kept in the simulation while held.
        if (Physics* physics = GetPhysics()) {
            physics->SetVelocityVector({0.0f, 0.0f, 0.0f});
            physics->SetReleaseMark(false);
        }
    } else {
        // Lifted without asking who drives, so the limit also goes when the player has left the
        // driver's seat in the meantime.
        SetControlsLimited(false);
        // Back to the hold every vehicle has: given up with the far objects (a training mission's never).
        if (Physics* physics = GetPhysics())
            physics->SetReleaseMark(!ClientObjectHost::Get().IsTrainingMode());
    }
}

void ClientVehicle::Refresh()
{
    ClientGameObject::Refresh();
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    float radius = 0.0f;
    // Without a radius in the class values the sphere pack keeps both its old position and its old
    // radius.
    if (EngineHandle* spherePack = GetSpherePack(); spherePack != nullptr && RawFloat(*generic, "radius", radius)) {
        ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
        engine.SetSpherePackPos(spherePack, generic->mPosition);
        engine.SetSpherePackRadius(spherePack, radius);
    }
    RefreshAutoTargeting();
}

// Starts from the state's present tuning and replaces only the values the class gives, so absent
// or unreadable keys keep what was set before. The result tells whether an accuracy was given, not
// whether the tuning was stored.
bool ClientVehicle::RefreshAutoTargeting()
{
    GameObject* generic = GetGameObject();
    auto* state = generic != nullptr ? dynamic_cast<GOS_IsAutoTargeting*>(
                                           generic->mStates.GetState(GameObjectStateId::kStateAutoTargeting))
                                     : nullptr;
    if (state == nullptr)
        return false;
    GOS_IsAutoTargeting::Tuning tuning = state->GetTuning();
    // Shared by all the reads below. A failed read leaves the previous key's number in it, so each
    // use must stay behind its own check.
    float value = 0.0f;
    // Rounds to the nearest whole number, halves away from zero: 2.5 becomes 3.
    auto whole = [](float v) { return static_cast<int32_t>(std::lround(v)); };
    if (RawFloat(*generic, "autofire_turnrate", value))
        tuning.turnRate = value;
    if (RawFloat(*generic, "autofire_charge_duration", value))
        tuning.chargeDuration = whole(value);
    if (RawFloat(*generic, "autofire_shooting_duration", value))
        tuning.shootingDuration = whole(value);
    if (RawFloat(*generic, "autofire_orientation_duration", value))
        tuning.orientationDuration = whole(value);
    if (RawFloat(*generic, "autofire_shooting_rate", value))
        tuning.shootingRate = whole(value);
    if (RawFloat(*generic, "autofire_turnrate_shooting", value))
        tuning.turnRateShooting = value;
    if (RawFloat(*generic, "autofire_damage_duration", value))
        tuning.damageDuration = whole(value);
    const bool accuracy = RawFloat(*generic, "autofire_accuracy", value);
    if (accuracy)
        tuning.accuracy = value;
    // Stored in one call after all keys are read, and also when no accuracy was found.
    state->SetTuning(tuning);
    return accuracy;
}

// Pairs the weapon's meshes with the mount's attach bones by index, then has the weapon placed. A
// missing client object, definition or vehicle mesh ends it before either step.
void ClientVehicle::AttachMountedWeapon(GameObject* weapon, int32_t slot)
{
    Vehicle* vehicle = GetVehicle();
    ClientGameObject* client = weapon != nullptr ? weapon->mClientObject : nullptr;
    WeaponMountPoint* mount = vehicle != nullptr ? vehicle->GetWeaponMountPoint(slot) : nullptr;
    const auto* definition =
        mount != nullptr ? dynamic_cast<const ClientWeaponMountPointProperties*>(mount->GetProperties()) : nullptr;
    EngineHandle* mesh = GetMainMesh();
    if (client == nullptr || definition == nullptr || mesh == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // The shorter list sets the limit: three meshes and two bones attach meshes 0 and 1, and the
    // third keeps its attachment names.
    const size_t meshes = std::min(client->GetMeshSequenceNames().size(), definition->AttachBones.size());
    for (size_t i = 0; i < meshes; ++i) {
        const InternedName bone = definition->AttachBones[i];
        // Index 0 is refused along with missing bones, so a mesh is not hung on the vehicle's root
        // by mistake; the skipped mesh does not shift the pairing of the others.
        if (client->GetMeshSequence(static_cast<int32_t>(i)) == nullptr || NamesNothing(bone) ||
            engine.GetBoneIndex(mesh, bone) <= 0)
            continue;
        client->SetAttachmentNames(bone, InternedName("null"), static_cast<int32_t>(i));
    }
    // Comes after the loop so that the attachment names are already set when the weapon is placed.
    PlaceMountedWeaponMesh(weapon);
}

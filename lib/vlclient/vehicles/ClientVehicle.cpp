// The client vehicle's life: construction, initialisation, destruction, the collision damage tables, the
// physics hooks and the small queries of its class keys, seats and controls.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/WeaponMountPointProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/CargoMountZone.h"
#include "game_objects/model/EquipmentMountZone.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "physics/Physics.h"
#include "physics/PhysicsFactory.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/WeaponMountAim.h"
#include "vlclient/vehicles/ClientSeatTurretRecord.h"
#include "vlclient/vehicles/ClientVehicleSeat.h"
#include "vlclient/vehicles/ClientWheel.h"
#include "vlclient/vehicles/DamageEffectSet.h"
#include "vlclient/vehicles/EffectHardpointSet.h"
#include "vlclient/vehicles/EngineSoundSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

namespace {

// sqrt(h x 0.20387359) x 588.6 is sqrt(2 g h) x 60 with g = 9.81.
constexpr float kHeightToSpeedSquared = 0.20387359f;
// This is 9.81 x 60, so the gravity and the step rate are already inside it. A height of 5 gives
// sqrt(1.0194) x 588.6, about 594.3, the same as sqrt(98.1) x 60. Changing the step rate means
// changing both this and kStepsPerSecond.
constexpr float kHeightImpulseScale = 588.6f;
constexpr float kStepsPerSecond = 60.0f;

// Marks a missing entry with -1, so that it stays distinct from a listed value of 0.
float EntryOrNone(std::span<const float> list, size_t index)
{
    return index < list.size() ? list[index] : -1.0f;
}

} // namespace

// The nothrow form makes a failed allocation of the object come back as null, so the caller has to
// test the result.
ClientGameObject* ClientVehicle::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new (std::nothrow) ClientVehicle(generic, record);
}

// The cast leaves m_definition null when the record is not a vehicle definition, which is why the
// methods below test it before each use or require their caller to have done so.
ClientVehicle::ClientVehicle(GameObject* generic, ClientGameObjectProperties* record)
    : ClientGameObject(generic, record), m_definition(dynamic_cast<ClientVehicleProperties*>(record))
{
    SetFlag18(true);
    m_driveFlags = kDriveImpactArmed;
    m_stateFlags = kStateZoneMarkersRefresh | kStateEngineSounds | kStateOccupantQueryAnswer;
    if (m_definition != nullptr) {
        // The countdown starts with the whole life span; without a definition the field keeps its
        // default of 1.
        m_underwaterTimeLeft = m_definition->water_underwaterlifespan;
        m_engineSounds = std::make_unique<EngineSoundSet>(m_definition);
    }
    if (generic != nullptr) {
        char name[160];
        // For a class named "abc" the name looked up is "abc_destroyed". The buffer bounds the
        // result to 159 characters and its terminator.
        std::snprintf(name, sizeof name, "%s_destroyed", generic->GetClassName());
        if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
            m_wreckDefinition = manager->GetVehicleDefinition(InternedName(name));
    }
}

// Effects, wheels and contact records go before the physics. The engine handles are set to null as
// they are given back, so that nothing later in the teardown can release them twice.
ClientVehicle::~ClientVehicle()
{
    m_engineSounds.reset();
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (m_animationSystem != nullptr) {
        engine.ReleaseAnimationSystem(m_animationSystem);
        m_animationSystem = nullptr;
    }
    DeleteWheels();
    // DropContact empties each pointer but leaves its place in the vector, so the loop's iterators
    // stay valid; the clear afterwards removes the empty places.
    for (std::unique_ptr<ContactRecord>& record : m_contacts)
        DropContact(record);
    m_contacts.clear();
    if (m_forceFieldDamageEffect != nullptr) {
        engine.TerminateEffect(m_forceFieldDamageEffect);
        m_forceFieldDamageEffect = nullptr;
    }
    m_forceFieldDamageTime = 0.0f;
    m_driveFlags &= ~(kDriveForceFieldOn | kDriveForceFieldDamage);
    m_deployRig.reset();
    ReleaseEffectSets();
    // A vehicle has either fixed models or the base's physics to give back, and the list tells
    // which. The root body pointer is dropped together with the physics instance.
    if (m_fixedModels.empty()) {
        ReleasePhysics();
        m_rootBody = nullptr;
    } else {
        // During destruction a virtual call stops at this class, so an override in a derived
        // vehicle does not run here; a derived class must release its own part in its own
        // destructor.
        ReleaseFixedPhysics();
    }
}

// The type test is what makes the static cast valid. Callers have to handle null, both for a
// missing generic object and for one of another type.
Vehicle* ClientVehicle::GetVehicle()
{
    GameObject* generic = GetGameObject();
    return generic != nullptr && generic->IsKindOf(kGameObjectTypeVehicle) ? static_cast<Vehicle*>(generic)
                                                                           : nullptr;
}

// The four lists are read independently and may differ in length. With three heights, entries 3
// and 4 of the vertical impulse table become -1, while the hit points still follow their own list.
// Entries past the fifth are ignored.
ClientVehicle::CollisionDamageTables ClientVehicle::BuildCollisionDamageTables(
    float mass, float maxForward, std::span<const float> heights, std::span<const float> heightHitPoints,
    std::span<const float> throttles, std::span<const float> throttleHitPoints)
{
    CollisionDamageTables tables;
    for (size_t i = 0; i < kCollisionEntries; ++i) {
        // A mass of 1000 and a height of 5 give about 594,300. A negative height is raised to 0
        // before the root, which would otherwise be NaN, so it yields a threshold of 0 and not the
        // -1 of a missing entry.
        tables.verticalImpulse[i] =
            i < heights.size()
                ? mass * std::sqrt(std::max(heights[i], 0.0f) * kHeightToSpeedSquared) * kHeightImpulseScale
                : -1.0f;
        // A mass of 1000, a top speed of 20 and a throttle of 0.5 give 1000 x 20 x 0.5 x 60 =
        // 600,000.
        tables.horizontalImpulse[i] =
            i < throttles.size() ? mass * maxForward * throttles[i] * kStepsPerSecond : -1.0f;
        tables.verticalHitPoints[i] = EntryOrNone(heightHitPoints, i);
        tables.horizontalHitPoints[i] = EntryOrNone(throttleHitPoints, i);
    }
    return tables;
}

// The base's result is kept and returned at the end, but the vehicle's own steps run even when it
// is false.
bool ClientVehicle::Initialize()
{
    const bool initialized = ClientGameObject::Initialize();
    // An empty bone name means that the class has no rig; m_deployRig then stays null, and users
    // of the rig must test for that.
    if (m_definition != nullptr && m_definition->deploybonename.Text()[0] != '\0')
        MakeDeployRig();
    CreateEffects();
    if (Physics* physics = GetPhysics(); physics != nullptr && ClientObjectHost::Get().IsTrainingMode())
        physics->SetReleaseMark(false);
    if (m_definition != nullptr) {
        const VehicleProperties& vehicle = *m_definition;
        m_collisionTables = BuildCollisionDamageTables(
            vehicle.mass, vehicle.maxforward, vehicle.collision_z_height, vehicle.collision_z_hp,
            vehicle.collision_xy_throttle, vehicle.collision_xy_hp);
    }
    GameObject* generic = GetGameObject();
    // Only an object whose state has already been received waits for the map objects; the others
    // are not registered for the event here.
    if (generic != nullptr && (generic->mFlags & GameObject::kFlagStateReceived) != 0)
        if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
            manager->StartObservingEvent(this, kEventMapObjectsLoaded);
    return initialized;
}

// Needs a non-null m_definition, which Initialize has checked. The limits and rates are copied
// from the definition, while the current angles and distances keep their zero defaults, so the rig
// starts undeployed.
void ClientVehicle::MakeDeployRig()
{
    auto rig = std::make_unique<DeployRig>();
    const ClientVehicleProperties& definition = *m_definition;
    EngineHandle* mesh = GetMeshSequence(0);
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const auto bone = [&](InternedName name) {
        const int32_t index = mesh != nullptr ? engine.GetBoneIndex(mesh, name) : 0;
        // A bone index of 0 counts as not found and is stored as -1, the rig's own mark for no
        // bone. Without a mesh every bone therefore becomes -1.
        return index == 0 ? -1 : index;
    };
    rig->jointBones = {bone(definition.deploybonename), bone(definition.deploybonename2),
                       bone(definition.deploybonename3)};
    rig->terminalBone = bone(definition.terminalbonename);
    rig->joints = definition.deploy_parts;
    rig->terminalMaxDistance = definition.terminalmaxdist;
    rig->terminalRate = definition.terminalrate;
    rig->doorBones = {bone(definition.spawndoorleftfrontbonename), bone(definition.spawndoorleftrearbonename),
                      bone(definition.spawndoorrightfrontbonename),
                      bone(definition.spawndoorrightrearbonename)};
    rig->doorMaxAngle = definition.spawndoormaxangle_units;
    rig->doorRate = definition.spawndoorrate_units;
    // The rig is handed over only once it is filled, so m_deployRig never shows a half-built one;
    // an earlier rig is destroyed by the assignment.
    m_deployRig = std::move(rig);
}

// Does nothing for a generic object that is not a vehicle. The zone lists may hold null entries,
// which are skipped.
void ClientVehicle::PostCreate()
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    SetStateFlag(kStateRotatingBones, HasRotatingMounts());
    for (VehicleMountZone* zone : vehicle->mMountZones)
        if (zone != nullptr)
            zone->SetOwner(vehicle);
    for (CargoMountZone* zone : vehicle->mCargoMountZones)
        if (zone != nullptr)
            zone->SetOwner(vehicle);
    for (EquipmentMountZone* zone : vehicle->mEquipmentMountZones)
        if (zone != nullptr)
            zone->SetOwner(vehicle);
}

// Running effects are stopped while their set still exists to reach them. Both pointers end up
// null, so a second call does nothing.
void ClientVehicle::ReleaseEffectSets()
{
    if (m_hardpoints != nullptr) {
        m_hardpoints->StopAllEffects();
        m_hardpoints.reset();
    }
    if (m_damageEffects != nullptr) {
        m_damageEffects->StopAll();
        m_damageEffects.reset();
    }
}

void ClientVehicle::DeleteWheels()
{
    m_wheels.clear();
}

// The observation is ended first, because it needs the other object's pointer from the record. A
// terrain record has no other object and is simply freed, and an empty pointer is accepted.
void ClientVehicle::DropContact(std::unique_ptr<ContactRecord>& record)
{
    if (record == nullptr)
        return;
    if (record->other != nullptr)
        if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
            manager->StopObservingObject(this, record->other, kEventObjectDeleted);
    record.reset();
}

// The list is emptied even without a factory, so a later call finds nothing left to release.
void ClientVehicle::ReleaseFixedPhysics()
{
    PhysicsFactory* factory = ClientObjectHost::Get().GetPhysicsFactory();
    for (StaticModelRecord* model : m_fixedModels)
        if (factory != nullptr && model != nullptr)
            factory->ReleaseFixedPhysics(model, true);
    m_fixedModels.clear();
}

// Both exclusions come before the base's answer, so the base cannot give physics to a placed
// object or a manned turret.
bool ClientVehicle::HasPhysics()
{
    GameObject* generic = GetGameObject();
    if (generic != nullptr && generic->IsKindOf(kGameObjectTypeMapObject))
        return false;
    if (GetVehicleKind() == kVehicleKindMannedTurret)
        return false;
    return ClientGameObject::HasPhysics();
}

// The base's refusal is final; the later tests can only hide more. With no viewer the empires
// cannot be compared and the name stays visible. A viewer of empire 1 sees a vehicle of empire 2
// only while the vehicle's zone is the host's current one.
bool ClientVehicle::IsNameVisible()
{
    if (!ClientGameObject::IsNameVisible())
        return false;
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return true;
    if (generic->IsDestroyed())
        return false;
    ClientObjectHost& host = ClientObjectHost::Get();
    ClientGameObject* controlled = host.GetControlledObject();
    GameObject* viewer = controlled != nullptr ? controlled->GetGameObject() : nullptr;
    if (viewer != nullptr && viewer->mEmpire != generic->mEmpire)
        return GetZone() == host.GetCurrentZone();
    return true;
}

float ClientVehicle::GetTopSpeed()
{
    return m_definition != nullptr ? m_definition->maxforward : ClientGameObject::GetTopSpeed();
}

int32_t ClientVehicle::GetVehicleKind()
{
    Vehicle* vehicle = GetVehicle();
    return vehicle != nullptr ? vehicle->GetVehicleKind() : kVehicleKindInvalid;
}

// The contact mark and both sums go together, so that a step without contacts does not inherit the
// forces of the one before.
void ClientVehicle::ClearStepContacts()
{
    m_stateFlags &= ~kStateStepContact;
    m_stepForceA = {};
    m_stepForceB = {};
}

bool ClientVehicle::HasCockpitView()
{
    return m_definition != nullptr && m_definition->cockpitview;
}

bool ClientVehicle::WantsWater()
{
    return m_definition != nullptr && m_definition->wantswater;
}

bool ClientVehicle::CanFly()
{
    return m_definition != nullptr && m_definition->canfly;
}

bool ClientVehicle::IsFixed()
{
    return m_definition != nullptr && m_definition->fixed;
}

bool ClientVehicle::IsTreaded()
{
    return m_definition != nullptr && m_definition->istreaded;
}

float ClientVehicle::GetPassengerFloatOffset()
{
    return m_definition != nullptr ? m_definition->passengerfloatyoffset : 0.0f;
}

// Clears the key flags directly and not through ClearDriveFlags, which would ignore a locally
// controlled vehicle. The other drive flags and m_cruiseSpeed stay as they are.
void ClientVehicle::StopDriving()
{
    m_targetThrottle = 0.0f;
    m_currentThrottle = 0.0f;
    m_steeringAngle = 0;
    SetSteeringInput(0.0f);
    m_driveFlags &= ~(kDriveSteerLeft | kDriveSteerRight | kDriveForward | kDriveReverse | kDriveCruise);
}

ClientVehicleSeat* ClientVehicle::GetOccupantSeatRecord(ClientGameObject* occupant)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || occupant == nullptr || occupant->GetGameObject() == nullptr)
        return nullptr;
    return ClientVehicleSeat::Of(vehicle->GetSeatOfChild(occupant->GetGameObject()));
}

ClientSeatTurretRecord* ClientVehicle::GetMountPointRecord(GameObject* weapon)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || weapon == nullptr)
        return nullptr;
    return ClientSeatTurretRecord::Of(vehicle->FindWeaponMountPointOfWeapon(weapon));
}

int32_t ClientVehicle::GetSeatMountCount(ClientGameObject* occupant)
{
    Vehicle* vehicle = GetVehicle();
    GameObject* child = occupant != nullptr ? occupant->GetGameObject() : nullptr;
    const std::vector<WeaponMountPoint*>* mounts =
        vehicle != nullptr && child != nullptr ? vehicle->GetSeatRecordForChild(child) : nullptr;
    // The -1 means that no mount list was found, while 0 is a seat that has a list with no mounts
    // in it.
    return mounts != nullptr ? static_cast<int32_t>(mounts->size()) : -1;
}

ClientGameObject* ClientVehicle::GetSeatMountWeapon(ClientGameObject* occupant, int32_t mount,
                                                    uint32_t& flags)
{
    // Set before any return, so the caller never reads a stale value when there is no weapon.
    flags = 0;
    Vehicle* vehicle = GetVehicle();
    GameObject* child = occupant != nullptr ? occupant->GetGameObject() : nullptr;
    const std::vector<WeaponMountPoint*>* mounts =
        vehicle != nullptr && child != nullptr ? vehicle->GetSeatRecordForChild(child) : nullptr;
    // The negative test has to precede the cast, since a negative index would turn into a huge
    // size_t.
    if (mounts == nullptr || mount < 0 || static_cast<size_t>(mount) >= mounts->size())
        return nullptr;
    GameObject* weapon = (*mounts)[static_cast<size_t>(mount)]->mWeapon;
    if (weapon == nullptr)
        return nullptr;
    // Only a real weapon has a state to report; another object on the mount is still returned,
    // with flags of 0.
    if (weapon->IsKindOf(kGameObjectTypeWeapon))
        flags = static_cast<Weapon*>(weapon)->mWeaponState;
    return weapon->mClientObject;
}

// On false, out is left untouched, so the caller must not read it. Missing mount properties do not
// fail the call; they only leave both options false.
bool ClientVehicle::GetMountAim(ClientGameObject* weapon, WeaponMountAim& out)
{
    ClientSeatTurretRecord* record =
        GetMountPointRecord(weapon != nullptr ? weapon->GetGameObject() : nullptr);
    if (record == nullptr)
        return false;
    out.turret[0] = record->current.x;
    out.turret[1] = record->current.y;
    out.turret[2] = record->current.z;
    out.aimHorizontal = record->mAim[0];
    out.aimVertical = record->mAim[1];
    const WeaponMountPointProperties* properties = record->GetProperties();
    out.horizontalFromSecond = properties != nullptr && properties->updownusesy;
    out.pitchFollowsVehicle = properties != nullptr && properties->canelevate;
    return true;
}

namespace {

// Guid 0 stands for no object. Looking the guid up on each use, instead of keeping a pointer,
// means the caller gets what the manager holds now.
GameObject* VehicleObjectByGuid(ClientVehicle& vehicle, uint16_t guid)
{
    GameObject* generic = vehicle.GetGameObject();
    if (guid == 0 || generic == nullptr || generic->mManager == nullptr)
        return nullptr;
    return generic->mManager->GetObject(guid);
}

} // namespace

void ClientVehicle::SetEnteringOccupant(ClientGameObject* occupant)
{
    m_enteringOccupantGuid = occupant != nullptr ? occupant->GetGuid() : 0;
}

ClientGameObject* ClientVehicle::GetEnteringOccupant()
{
    GameObject* occupant = VehicleObjectByGuid(*this, m_enteringOccupantGuid);
    return occupant != nullptr ? occupant->mClientObject : nullptr;
}

void ClientVehicle::OccupantTurnedBack()
{
    // The occupant is fetched before the guid is cleared, because the lookup depends on it. The
    // guid is cleared before the retry, so that the request finds the wait over and a new wait it
    // sets is not wiped.
    ClientGameObject* occupant = GetEnteringOccupant();
    m_enteringOccupantGuid = 0;
    if (occupant != nullptr)
        occupant->RetryPendingRequest();
}

GameObject* ClientVehicle::GetRotatedChild()
{
    return VehicleObjectByGuid(*this, m_rotatedChildGuid);
}

void ClientVehicle::SetRotatedChild(GameObject* child)
{
    // The old child has to be found through the stored guid before that is overwritten, or its two
    // observations would stay behind. Setting the same child again ends them and starts them anew.
    if (GameObject* previous = GetRotatedChild()) {
        Observe(previous, kEventObjectDestroyed, false);
        Observe(previous, kEventObjectDeleted, false);
    }
    m_rotatedChildGuid = child != nullptr ? child->GetGuid() : 0;
    if (child != nullptr) {
        Observe(child, kEventObjectDestroyed, true);
        Observe(child, kEventObjectDeleted, true);
    }
}

// The answer flag counts only while the restricted flag is set. The constructor sets the answer
// but not the restriction, so a new vehicle answers true either way.
bool ClientVehicle::OccupantQuery() const
{
    if ((m_stateFlags & kStateOccupantQueryRestricted) != 0)
        return (m_stateFlags & kStateOccupantQueryAnswer) != 0;
    return true;
}

// Without a controller, or with one that is not an avatar, no limit applies; the type test also
// guards the cast below.
bool ClientVehicle::IsControllerGriefLimited()
{
    GameObject* generic = GetGameObject();
    GameObject* controller = generic != nullptr ? generic->mController : nullptr;
    if (controller == nullptr || !controller->IsKindOf(kGameObjectTypeAvatar))
        return false;
    return static_cast<Avatar*>(controller)->GetEquipmentLockRemaining() > 0.0f;
}

// Ignored while the local behaviour drives, so that flags copied from the server cannot overwrite
// the driver's own keys. A vehicle without a behaviour counts as not locally controlled and takes
// the mask.
void ClientVehicle::SetDriveFlags(uint32_t mask)
{
    Behavior* behavior = GetBehavior();
    if (behavior == nullptr || !behavior->IsLocallyControlled())
        m_driveFlags |= mask;
}

void ClientVehicle::ClearDriveFlags(uint32_t mask)
{
    Behavior* behavior = GetBehavior();
    if (behavior == nullptr || !behavior->IsLocallyControlled())
        m_driveFlags &= ~mask;
}

// Expects a step of 0 or more. From 3 toward 10 by 4 it gives 7, then min(11, 10) = 10, and stays
// there; the clamp keeps the value from swinging around the target.
int32_t ClientVehicle::StepToward(int32_t value, int32_t target, int32_t step)
{
    if (value < target)
        return std::min(value + step, target);
    if (value > target)
        return std::max(value - step, target);
    return value;
}

void ClientVehicle::UpdateLoopingSounds()
{
    ClientGameObject::UpdateLoopingSounds();
    Vehicle* vehicle = GetVehicle();
    if (!HasStateFlag(kStateEngineSounds) || m_engineSounds == nullptr || vehicle == nullptr)
        return;
    // Once deconstruction has begun the sound set is destroyed, not paused, and later calls leave
    // at the null test above.
    if (vehicle->IsDeconstructing()) {
        m_engineSounds.reset();
        return;
    }
    Vector3d centre;
    GetCenterPoint(centre);
    m_engineSounds->Update(centre, m_currentThrottle);
}

// The building: its spheres of influence, facility states, children, deployables, mount zones and paths.
#include "game_objects/model/Building.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/BuildingProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/model/BuildingMountZone.h"
#include "game_objects/model/BuildingResourceSilo.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/MountZone.h"
#include "utils/AsciiCase.h"

#include <cmath>
#include <limits>
#include <new>
#include <string>

namespace {

// A class name that begins with the word, compared without regard to ASCII case.
bool BeginsWithNoCase(const char* name, std::string_view word)
{
    // A null name counts as empty. The length is tested first, so that substr yields as many
    // characters as the word has: VT_Building_2 matches vt_building, vt_build doesn't.
    const std::string_view text = name != nullptr ? name : "";
    return text.size() >= word.size() && AsciiEqualsNoCase(text.substr(0, word.size()), word);
}

// Height is left out, which makes a sphere of influence a vertical cylinder with no top or bottom.
float HorizontalDistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

float DistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const Vector3d d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

Building::Building(BuildingProperties* properties, uint16_t guid)
    : MapObject(properties, guid), mBuildingProperties(properties)
{
}

// The building owns its mount zones. Paths, children and deployables are held as plain pointers
// and aren't deleted here.
Building::~Building()
{
    for (BuildingMountZone* zone : mMountZones)
        delete zone;
}

// Returns null when the manager has no properties for the class or memory runs out. Mount zones
// are created here and belong to the building once added; Initialize() isn't called here.
GameObject* Building::Create(GameObjectManager& manager, InternedName className, uint16_t guid)
{
    BuildingProperties* properties = manager.GetBuildingProperties(className);
    Building* building = properties != nullptr ? new (std::nothrow) Building(properties, guid) : nullptr;
    if (building == nullptr)
        return nullptr;
    for (size_t i = 0; i < properties->mount_zones.size(); ++i) {
        BuildingMountZoneProperties* record = properties->mount_zones[i].get();
        if (record == nullptr)
            continue;
        BuildingMountZone* zone = manager.CreateBuildingMountZone(record);
        // A zone is initialised with its record's index i, which counts skipped records too.
        // Positions in mMountZones therefore fall behind i after a skipped or failed record.
        if (MountZone::InitializeOrDiscard(zone, MountZone::Kind::kBuilding, i, className.Text()))
            building->AddMountZone(zone);
    }
    return building;
}

// Keeps the deployable lists right when an object is destroyed from outside. RemoveDeployable and
// DestroyAllDeployables take the object out of its set before destroying it, so the events they
// cause fail the lookup here and don't start a second removal. The terminal's hack event is passed
// on as the building's own.
void Building::NotifyObjectChanged(const GameObjectEvent& event)
{
    if ((event.id == kEventObjectDestroyed || event.id == kEventObjectDeleted) && event.object != nullptr &&
        event.object != this && IsLimitedDeployable(event.object)) {
        const auto found = mDeployed.find(ClassCodeOf(event.object));
        if (found != mDeployed.end() && found->second.count(event.object) != 0)
            RemoveDeployable(event.object);
    } else if (event.id == kEventHackStateChanged && event.object != nullptr &&
               event.object == mCaptureTerminal) {
        RaiseEvent(kEventBuildingHackChanged);
    }
    MapObject::NotifyObjectChanged(event);
}

// LoadDeployableLimits does nothing without mManager, which must therefore be set before this
// call. The limits and status bits are set whatever the base class returns.
bool Building::Initialize()
{
    const bool initialized = MapObject::Initialize();
    LoadDeployableLimits();
    if (BeginsWithNoCase(GetClassName(), "vt_building"))
        mStatus |= kStatusVirtualTraining;
    else if (BeginsWithNoCase(GetClassName(), "orbital_building"))
        mStatus |= kStatusOrbital;
    return initialized;
}

bool Building::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeBuilding || MapObject::IsKindOf(type);
}

InternedName Building::MapChildClassName(InternedName name) const
{
    return mBuildingProperties != nullptr ? mBuildingProperties->RemapChildName(name) : name;
}

// The deployables go first, while mEmpire still holds the old empire. The call to the base and the
// children runs even for an unchanged empire, which SetHoldsEmpire(true) uses to hand it to the
// children again.
void Building::SetEmpire(int32_t empire)
{
    if (empire != mEmpire)
        DestroyAllDeployables();
    MapObject::SetEmpire(empire);
    // A copy: a child's reaction may change the slots.
    const std::vector<GameObject*> children = mChildren;
    for (GameObject* child : children) {
        if (child != nullptr && child->mParent == this)
            child->SetEmpire(empire);
    }
}

// The base class decides whether the slot takes the child, and a refusal leaves the shortcuts
// untouched. A capture terminal, generator or silo added later replaces the earlier one as the
// building's shortcut, while spawn tubes collect in a list. RemoveChild must undo whatever is
// recorded here.
bool Building::AddChild(GameObject* child, uint32_t slot)
{
    if (!MapObject::AddChild(child, slot))
        return false;
    if (child->IsKindOf(kGameObjectTypeCaptureTerminal)) {
        // The terminal keeps its own empire.
        mCaptureTerminal = static_cast<CaptureTerminal*>(child);
        Observe(child, kEventHackStateChanged);
        return true;
    }
    child->SetEmpire(mEmpire);
    if (child->IsKindOf(kGameObjectTypeGeneratorBase)) {
        mGenerator = child;
    } else if (child->IsKindOf(kGameObjectTypeSpawnTube)) {
        mSpawnTubes.push_back(child);
    } else if (child->IsKindOf(kGameObjectTypeResourceSilo)) {
        mResourceSilo = static_cast<BuildingResourceSilo*>(child);
        mResourceSilo->SetBuilding(this);
        // A silo starts full.
        mResourceSilo->SetResourceLevel(mResourceSilo->GetMaxResourceLevel(GetBuildingType()));
    }
    return true;
}

// Drops the shortcuts that AddChild recorded, so that queries such as IsBuildingHacked don't reach
// a child that has left.
void Building::RemoveChild(GameObject* child)
{
    MapObject::RemoveChild(child);
    if (child == nullptr)
        return;
    if (child == mCaptureTerminal) {
        StopObserving(child, kEventHackStateChanged);
        mCaptureTerminal = nullptr;
    } else if (child == mGenerator) {
        mGenerator = nullptr;
    } else if (child == mResourceSilo) {
        // Not named by the building's own rules; forgotten so that no pointer outlives the silo.
        mResourceSilo = nullptr;
    } else {
        for (auto it = mSpawnTubes.begin(); it != mSpawnTubes.end(); ++it) {
            if (*it == child) {
                mSpawnTubes.erase(it);
                break;
            }
        }
    }
}

int32_t Building::GetHackingEmpire() const
{
    return mCaptureTerminal != nullptr ? mCaptureTerminal->GetHackingEmpire() : kEmpireNone;
}

void Building::SetStatusBits(uint32_t bits, bool set)
{
    mStatus = set ? (mStatus | bits) : (mStatus & ~bits);
}

// The edge counts as inside: with a radius of 10, a point 6 and 8 away along x and y gives 100 <=
// 100, whatever its height.
bool Building::IsInSoi(const Vector3d& point) const
{
    const float radius = GetSoiRadius();
    return HorizontalDistanceSquared(mPosition, point) <= radius * radius;
}

bool Building::IsInSphereOfInfluence(const Vector3d& point) const
{
    return IsInSoi(point);
}

// The facility getters down to GetTurretFiringRate share one pattern: a fixed fallback without
// properties, else the base value, multiplied by its amplifier while the matching upgrade bit, set
// by SetBenefits, is on. A radius of 200 with an amplifier of 1.5 gives 300.
float Building::GetSoiRadius() const
{
    if (mBuildingProperties == nullptr)
        return 10.0f;
    const BuildingProperties& p = *mBuildingProperties;
    return (mStatus & kUpgradeSoi) != 0 ? p.soi_radius * p.soi_amp : p.soi_radius;
}

float Building::GetShieldDoorStrength() const
{
    if (mBuildingProperties == nullptr)
        return 10.0f;
    const BuildingProperties& p = *mBuildingProperties;
    return (mStatus & kUpgradeShieldDoors) != 0 ? p.shield_door_strength * p.shield_door_amp
                                                : p.shield_door_strength;
}

float Building::GetRespawnTime() const
{
    if (mBuildingProperties == nullptr)
        return 20.0f;
    const BuildingProperties& p = *mBuildingProperties;
    return (mStatus & kUpgradeRespawnTime) != 0 ? p.respawn_time * p.respawn_amp : p.respawn_time;
}

int32_t Building::GetRespawnPointCount() const
{
    if (mBuildingProperties == nullptr)
        return 4;
    const BuildingProperties& p = *mBuildingProperties;
    if ((mStatus & kUpgradeRespawnPoints) == 0)
        return p.num_respawn_points;
    // Rounded to the nearest whole number, halves to even in the default rounding mode: 5 points
    // at 1.5 give 7.5 and so 8, 3 points give 4.5 and so 4.
    return static_cast<int32_t>(
        std::nearbyint(static_cast<float>(p.num_respawn_points) * p.respawn_point_amp));
}

float Building::GetTurretAccuracy() const
{
    if (mBuildingProperties == nullptr)
        return 50.0f;
    const BuildingProperties& p = *mBuildingProperties;
    return (mStatus & kUpgradeTurretAccuracy) != 0 ? p.turret_accuracy * p.turret_amp : p.turret_accuracy;
}

float Building::GetTurretFiringRate() const
{
    if (mBuildingProperties == nullptr)
        return 3.0f;
    const BuildingProperties& p = *mBuildingProperties;
    return (mStatus & kUpgradeTurretFiringRate) != 0 ? p.turret_firing_rate * p.turret_firing_rate_amp
                                                     : p.turret_firing_rate;
}

int32_t Building::GetBuildingType() const
{
    return mBuildingProperties != nullptr ? mBuildingProperties->basetype : kNoBuildingType;
}

bool Building::IsBuildingHacked() const
{
    return mCaptureTerminal != nullptr && mCaptureTerminal->IsTerminalHacked();
}

// Needs an owner, power and no hack. A building without a capture terminal never counts as hacked.
bool Building::IsOperational() const
{
    return mEmpire != kEmpireNone && mPowerState != kUnpowered && !IsBuildingHacked();
}

bool Building::HasUsableSpawnTube() const
{
    for (const GameObject* tube : mSpawnTubes) {
        if (!tube->IsDestroyed())
            return true;
    }
    return false;
}

// The previous state is stored and the new one set before the event, so observers can compare the
// two. Without the early return, a repeated state would overwrite the previous one: 1, 2, 2 must
// leave 1 as previous. SetResourceState and SetPowerState work alike.
void Building::SetGeneratorState(int32_t state)
{
    if (state == mGeneratorState)
        return;
    mPreviousGeneratorState = mGeneratorState;
    mGeneratorState = state;
    RaiseEvent(kEventBuildingGeneratorStateChanged);
}

void Building::SetResourceState(int32_t state)
{
    if (state == mResourceState)
        return;
    mPreviousResourceState = mResourceState;
    mResourceState = state;
    RaiseEvent(kEventBuildingResourceStateChanged);
}

void Building::SetPowerState(int32_t state)
{
    if (state == mPowerState)
        return;
    mPreviousPowerState = mPowerState;
    mPowerState = state;
    RaiseEvent(kEventBuildingPowerStateChanged);
}

void Building::SetStatusBit11(bool set)
{
    const uint32_t before = mStatus;
    SetStatusBits(kStatusSpawnAllowed, set);
    if (mStatus != before)
        RaiseEvent(kEventBuildingSpawnAllowedChanged);
}

// Giving up the empire sets it to none, which destroys the deployables through SetEmpire unless it
// was none already. Taking it up again keeps mEmpire as it stands. Returns false when nothing
// changed.
bool Building::SetHoldsEmpire(bool holds)
{
    if (((mStatus & kStatusHoldsEmpire) != 0) == holds)
        return false;
    SetStatusBits(kStatusHoldsEmpire, holds);
    SetEmpire(holds ? mEmpire : kEmpireNone);
    return true;
}

// Each call replaces the upgrades as a whole, since a clear bit in the mask also clears its status
// bits. 0x14, which is 0x04 and 0x10, turns on the sphere, shield door, firing rate and both
// respawn upgrades, and turns off turret accuracy, vehicle access and armour access.
void Building::SetBenefits(uint32_t benefits)
{
    mBenefits = benefits;
    SetStatusBits(kUpgradeSoi | kUpgradeShieldDoors | kUpgradeTurretFiringRate, (benefits & 0x04) != 0);
    SetStatusBits(kUpgradeRespawnTime | kUpgradeRespawnPoints, (benefits & 0x10) != 0);
    SetStatusBits(kUpgradeTurretAccuracy, (benefits & 0x08) != 0);
    SetStatusBits(kUpgradeVehicleAccess | kUpgradeArmorAccess, (benefits & 0x20) != 0);
}

// Takes ownership: the destructor deletes what is added here, so a zone must be added once only.
bool Building::AddMountZone(BuildingMountZone* zone)
{
    if (zone == nullptr)
        return false;
    zone->SetOwner(this);
    mMountZones.push_back(zone);
    return true;
}

BuildingMountZone* Building::GetMountZone(int32_t index) const
{
    if (index < 0 || index >= GetMountZoneCount())
        return nullptr;
    return mMountZones[static_cast<size_t>(index)];
}

BuildingMountZone* Building::FindMountZoneById(int32_t id) const
{
    for (BuildingMountZone* zone : mMountZones) {
        if (zone->GetZoneNumber() == id)
            return zone;
    }
    return nullptr;
}

// Zone locations are relative to the building, so they are turned and moved into the world before
// comparing. distance is written only when a zone is found; callers must check for null first.
BuildingMountZone* Building::FindNearestMountZone(const Vector3d& point, float& distance) const
{
    if (mMountZones.empty())
        return nullptr;
    Matrix transform;
    MatrixFromAngles16(transform, mOrientation);
    transform.m[3][0] = mPosition.x;
    transform.m[3][1] = mPosition.y;
    transform.m[3][2] = mPosition.z;
    BuildingMountZone* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (BuildingMountZone* zone : mMountZones) {
        Vector3d world;
        transform.TransformPoint(zone->GetLocation(), world);
        const float d = DistanceSquared(world, point);
        if (nearest == nullptr || d < best) {
            nearest = zone;
            best = d;
        }
    }
    distance = std::sqrt(best);
    return nearest;
}

// Children's positions are compared with the point directly, unlike mount zones, whose locations
// go through the building's transform. Vacant slots are null and are skipped.
GameObject* Building::FindNearestChildOfClass(InternedName className, const Vector3d& point) const
{
    GameObject* nearest = nullptr;
    float best = 0.0f;
    for (GameObject* child : mChildren) {
        if (child == nullptr || child->mProperties->name != className)
            continue;
        const float d = DistanceSquared(child->mPosition, point);
        if (nearest == nullptr || d < best) {
            nearest = child;
            best = d;
        }
    }
    return nearest;
}

void Building::AddPaths(const std::vector<BuildingPath*>& paths)
{
    mPaths.insert(mPaths.end(), paths.begin(), paths.end());
}

int32_t Building::CopyPaths(std::vector<BuildingPath*>& paths) const
{
    paths.insert(paths.end(), mPaths.begin(), mPaths.end());
    return static_cast<int32_t>(mPaths.size());
}

int32_t Building::ClassCodeOf(const GameObject* object)
{
    return object->mProperties->class_code;
}

void Building::LoadDeployableLimits()
{
    if (mBuildingProperties == nullptr || mManager == nullptr)
        return;
    // -1 stands for the unnumbered keys, read first; then come max_deployable_type0 with
    // max_deployable_count0 up to 31. A gap in the numbers is skipped and doesn't end the search.
    for (int32_t n = -1; n <= 31; ++n) {
        std::string typeKey = "max_deployable_type";
        std::string countKey = "max_deployable_count";
        if (n >= 0) {
            typeKey += std::to_string(n);
            countKey += std::to_string(n);
        }
        InternedName className;
        if (!mBuildingProperties->GetValue(InternedName(typeKey.c_str()), className))
            continue;
        int32_t count = 10;
        std::string countText;
        if (mBuildingProperties->GetValueString(InternedName(countKey.c_str()), countText)) {
            count = 0;
            ParseInt(countText.c_str(), count);
        }
        // An absent count and a count of 0 both come to 10.
        if (count == 0)
            count = 10;
        const int32_t code = mManager->GetClassCode(className);
        // The first entry for a class wins, so the unnumbered pair beats the numbered ones.
        if (mDeployableLimits.count(code) != 0)
            continue;
        mDeployableLimits[code] = count;
        // Creates the empty set, so each class with a limit has its entry in mDeployed from the
        // start.
        mDeployed[code];
    }
}

bool Building::IsLimitedDeployable(const GameObject* object) const
{
    return object != nullptr && IsLimitedDeployable(ClassCodeOf(object));
}

bool Building::IsLimitedDeployable(int32_t classCode) const
{
    return mDeployableLimits.count(classCode) != 0;
}

int32_t Building::GetDeployableLimit(const GameObject* object) const
{
    return object != nullptr ? GetDeployableLimit(ClassCodeOf(object)) : 0;
}

int32_t Building::GetDeployableLimit(int32_t classCode) const
{
    const auto found = mDeployableLimits.find(classCode);
    return found != mDeployableLimits.end() ? found->second : 0;
}

int32_t Building::GetDeployedCount(const GameObject* object) const
{
    if (object == nullptr)
        return 0;
    const auto found = mDeployed.find(ClassCodeOf(object));
    return found != mDeployed.end() ? static_cast<int32_t>(found->second.size()) : 0;
}

bool Building::CanDeployMore(const GameObject* object) const
{
    if (!IsLimitedDeployable(object))
        return false;
    return GetDeployedCount(object) < GetDeployableLimit(object);
}

// Doesn't test the limit; that is CanDeployMore's part. Both events are observed so that
// NotifyObjectChanged hears of either end, and RemoveDeployable must stop both.
void Building::AddDeployable(GameObject* object)
{
    if (!IsLimitedDeployable(object))
        return;
    Observe(object, kEventObjectDestroyed);
    Observe(object, kEventObjectDeleted);
    mDeployed[ClassCodeOf(object)].insert(object);
    RaiseEvent(DeployableEvent(this, kEventBuildingDeployablesChanged, object, DeployableEvent::kAdded));
}

void Building::RemoveDeployable(GameObject* object)
{
    if (mDeployed.empty() || !IsLimitedDeployable(object))
        return;
    // Out of the set first, so that observers of the event see the lowered count and the
    // destruction's own events find nothing to remove. The event is raised before
    // DestroyGameObject is called.
    mDeployed[ClassCodeOf(object)].erase(object);
    RaiseEvent(DeployableEvent(this, kEventBuildingDeployablesChanged, object, DeployableEvent::kRemoved));
    StopObserving(object, kEventObjectDestroyed);
    StopObserving(object, kEventObjectDeleted);
    if (mManager != nullptr)
        mManager->DestroyGameObject(object, true);
}

void Building::DestroyAllDeployables()
{
    for (auto& [code, objects] : mDeployed) {
        // Taken out first: the destruction's events come back here.
        const std::set<GameObject*> taken = std::move(objects);
        // A moved-from set is only guaranteed to be valid, not empty.
        objects.clear();
        for (GameObject* object : taken) {
            StopObserving(object, kEventObjectDestroyed);
            StopObserving(object, kEventObjectDeleted);
            if (mManager != nullptr)
                mManager->DestroyGameObject(object, true);
            RaiseEvent(
                DeployableEvent(this, kEventBuildingDeployablesChanged, object, DeployableEvent::kRemoved));
        }
    }
}

void Building::NotifyDeployablesReset()
{
    if (!mDeployableLimits.empty())
        RaiseEvent(DeployableEvent(this, kEventBuildingDeployablesChanged, nullptr, DeployableEvent::kReset));
}

bool Building::IsDeployableInSoi(const GameObject* object) const
{
    return object != nullptr && CanDeployAt(object->mEmpire, ClassCodeOf(object), object->mPosition);
}

// Tests owner, class and place but not the number already deployed, which CanDeployMore checks.
bool Building::CanDeployAt(int32_t empire, int32_t classCode, const Vector3d& point) const
{
    return empire == mEmpire && IsLimitedDeployable(classCode) && IsInSoi(point);
}

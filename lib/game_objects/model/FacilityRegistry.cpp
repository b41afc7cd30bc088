// The registry's lists, counts, amp and holder rules, and searches.
#include "game_objects/model/FacilityRegistry.h"

#include "game_objects/model/Building.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"

#include <algorithm>

namespace {

// Tracks buildings and warpgates and works out from events which empire holds what. Creation
// events fill the lists, the map-loaded event adds the watches on power and hacks, and later
// empire, hack and power events move the counts. Each building's Tally records what it added to
// the shared totals, so that removal takes back just that. mBuildings and mTallies hold the same
// buildings and must change together. The counts decide the amp station upgrade bit on an empire's
// buildings and which empire holds all facilities.
constexpr int32_t kAmpStation = 1;

// Neutral is -1 and fails here, so this test also guards the array indexes made from an empire
// number.
bool IsEmpire(int32_t empire)
{
    return empire >= 0 && empire < FacilityRegistry::kEmpireCount;
}

float DistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const Vector3d d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

FacilityRegistry::FacilityRegistry(GameObjectManager& manager) : mManager(manager)
{
    mManager.StartObservingEvent(this, kEventObjectCreated);
    mManager.StartObservingEvent(this, kEventMapObjectsLoaded);
}

FacilityRegistry::~FacilityRegistry()
{
    // Withdrawn here rather than by the base, whose manager-wide withdrawal goes to the newest manager.
    const std::vector<ObservationRecord> records = std::move(mObservationRecords);
    // A moved-from vector is only promised to be valid, so this makes sure nothing is left to be
    // withdrawn a second time.
    mObservationRecords.clear();
    for (const ObservationRecord& record : records) {
        if (record.object != nullptr)
            record.object->RemoveObserver(this, record.eventId, true, true);
        else
            mManager.WithdrawObservation(this, nullptr, record.eventId);
    }
}

// Resets the tables without withdrawing any observation; Clear is what gives those up.
bool FacilityRegistry::Initialize()
{
    mBuildings.clear();
    mWarpgates.clear();
    mTallies.clear();
    mHeld = {};
    mFacilitiesPerEmpire = {};
    mFacilityCount = 0;
    return true;
}

void FacilityRegistry::NotifyObjectChanged(const GameObjectEvent& event)
{
    GameObject* object = event.object;
    switch (event.id) {
    case kEventMapObjectsLoaded:
        // Every map: the buildings made since the last one are watched from now on.
        for (Building* building : mBuildings)
            WatchFacilityStates(building);
        break;
    case kEventObjectCreated:
        if (object == nullptr)
            break;
        if (object->IsKindOf(kGameObjectTypeBuilding))
            AddBuilding(static_cast<Building*>(object));
        else if (object->IsKindOf(kGameObjectTypeWarpgate))
            AddWarpgate(object);
        break;
    case kEventObjectDeleted:
        if (object == nullptr)
            break;
        // Only buildings get a tally, so finding one is also what makes the cast to Building
        // valid.
        if (mTallies.count(object) != 0)
            RemoveBuilding(static_cast<Building*>(object));
        else if (std::find(mWarpgates.begin(), mWarpgates.end(), object) != mWarpgates.end())
            RemoveWarpgate(object);
        break;
    case kEventEmpireChanged:
        if (object != nullptr && mTallies.count(object) != 0)
            OnEmpireChanged(static_cast<Building*>(object));
        break;
    case kEventHackStateChanged:
        if (object != nullptr && object->IsKindOf(kGameObjectTypeCaptureTerminal)) {
            // Whoever raises this event for a capture terminal must pass a HackStateEvent; the
            // cast doesn't check.
            const auto& hack = static_cast<const HackStateEvent&>(event);
            OnHackChanged(static_cast<CaptureTerminal*>(object), hack.previousEmpire, hack.newEmpire);
        }
        break;
    case kEventBuildingPowerStateChanged:
        if (object != nullptr && mTallies.count(object) != 0)
            OnPowerChanged(static_cast<Building*>(object));
        break;
    default:
        break;
    }
}

// Refuses null and a building already listed, so each is observed and counted once. A facility
// joins the total at once, but no empire's count until an empire-changed event arrives.
bool FacilityRegistry::AddBuilding(Building* building)
{
    if (building == nullptr || mTallies.count(building) != 0)
        return false;
    mManager.StartObservingObject(this, building, kEventObjectDeleted);
    mManager.StartObservingObject(this, building, kEventEmpireChanged);
    mBuildings.push_back(building);
    Tally& tally = mTallies[building];
    if (IsFacilityType(building->GetBuildingType())) {
        tally.facility = true;
        ++mFacilityCount;
    }
    return true;
}

// Runs for every listed building at each map load, so the tally remembers which watches are taken.
// A building still without a generator or terminal is tried again at the next load.
void FacilityRegistry::WatchFacilityStates(Building* building)
{
    Tally& tally = mTallies[building];
    if (!tally.powerWatched && building->GetGenerator() != nullptr) {
        mManager.StartObservingObject(this, building, kEventBuildingPowerStateChanged);
        tally.powerWatched = true;
    }
    CaptureTerminal* terminal = building->GetCaptureTerminal();
    if (tally.watchedTerminal == nullptr && terminal != nullptr) {
        mManager.StartObservingObject(this, terminal, kEventHackStateChanged);
        tally.watchedTerminal = terminal;
    }
}

void FacilityRegistry::RemoveBuilding(Building* building)
{
    const auto found = mTallies.find(building);
    if (found == mTallies.end())
        return;
    // Copied, because the erase destroys the entry while the steps below still need its figures.
    const Tally tally = found->second;
    mTallies.erase(found);
    mManager.StopObservingObject(this, building, kEventObjectDeleted);
    mManager.StopObservingObject(this, building, kEventEmpireChanged);
    if (tally.powerWatched)
        mManager.StopObservingObject(this, building, kEventBuildingPowerStateChanged);
    // A terminal that has left the building was deleted with its registrations, or is no longer its.
    if (tally.watchedTerminal != nullptr && tally.watchedTerminal == building->GetCaptureTerminal())
        mManager.StopObservingObject(this, tally.watchedTerminal, kEventHackStateChanged);
    mBuildings.erase(std::remove(mBuildings.begin(), mBuildings.end(), building), mBuildings.end());

    // Uncounted, so that the next map's buildings count alone.
    if (tally.facility) {
        --mFacilityCount;
        ChangeFacilitiesOfEmpire(tally.facilityEmpire, -1);
    }
    // ChangeHeld checked these keys before storing them, so the indexes are in range. A type 1
    // building that went from neutral to empire 0 and then to 2 has {0,1} at 0 and {2,1} at 1, so
    // only empire 2's total drops.
    for (const auto& [key, count] : tally.held)
        mHeld[static_cast<size_t>(key.first)][static_cast<size_t>(key.second)] -= count;
}

bool FacilityRegistry::AddWarpgate(GameObject* warpgate)
{
    if (warpgate == nullptr)
        return false;
    // Dropped when deleted, so that no entry outlives its warpgate.
    mManager.StartObservingObject(this, warpgate, kEventObjectDeleted);
    mWarpgates.push_back(warpgate);
    return true;
}

void FacilityRegistry::RemoveWarpgate(GameObject* warpgate)
{
    const auto count = std::count(mWarpgates.begin(), mWarpgates.end(), warpgate);
    // AddWarpgate accepts duplicates and observes once per entry, so one observation is withdrawn
    // per entry.
    for (auto i = count; i > 0; --i)
        mManager.StopObservingObject(this, warpgate, kEventObjectDeleted);
    mWarpgates.erase(std::remove(mWarpgates.begin(), mWarpgates.end(), warpgate), mWarpgates.end());
}

void FacilityRegistry::Clear()
{
    // Ends only because RemoveBuilding takes its building off the list, which it does for a
    // building with a tally.
    while (!mBuildings.empty())
        RemoveBuilding(mBuildings.back());
    while (!mWarpgates.empty())
        RemoveWarpgate(mWarpgates.back());
}

// Moves the shared total and the building's own share together, which keeps mHeld equal to the sum
// of the tallies. Neutral owners and types out of range are dropped, so callers needn't check
// them. The building must already be listed, or the lookup would create a tally for it.
void FacilityRegistry::ChangeHeld(Building* building, int32_t empire, int32_t type, int32_t delta)
{
    if (!IsEmpire(empire) || type < 0 || type >= kTypeCount)
        return;
    mHeld[static_cast<size_t>(empire)][static_cast<size_t>(type)] += delta;
    mTallies[building].held[{empire, type}] += delta;
}

void FacilityRegistry::ChangeFacilitiesOfEmpire(int32_t empire, int32_t delta)
{
    if (IsEmpire(empire))
        mFacilitiesPerEmpire[static_cast<size_t>(empire)] += delta;
}

// Goes by the owner each building has now, so one that has just changed hands follows its new
// empire.
void FacilityRegistry::SetSoiUpgradeOfEmpire(int32_t empire, bool set)
{
    for (Building* building : mBuildings) {
        if (building->mEmpire == empire)
            building->SetStatusBits(Building::kUpgradeSoi, set);
    }
}

void FacilityRegistry::RaiseFacilitiesChanged()
{
    mManager.NotifyEventObservers(GameObjectEvent(nullptr, kEventFacilitiesChanged));
}

// Expects the building to have its new owner already, with the former one in mPreviousEmpire. Held
// counts move first, because the amp station step reads them; the facility counts and the holder
// follow.
void FacilityRegistry::OnEmpireChanged(Building* building)
{
    const int32_t type = building->GetBuildingType();
    const int32_t empire = building->mEmpire;
    const int32_t previous = building->mPreviousEmpire;
    Tally& tally = mTallies[building];

    ChangeHeld(building, previous, type, -1);
    ChangeHeld(building, empire, type, +1);
    if (type == kAmpStation) {
        // Read after the counts moved, so zero means the previous empire has none left. When
        // empire 2 takes empire 0's only amp station, empire 0 goes from 1 to 0 and empire 2 from
        // 0 to 1: the bit is set on empire 2's buildings and cleared on empire 0's.
        const bool lost = previous != -1 && GetHeldCount(previous, kAmpStation) == 0;
        if (empire != -1) {
            SetSoiUpgradeOfEmpire(empire, true);
            if (lost)
                SetSoiUpgradeOfEmpire(previous, false);
        }
        building->RaiseEvent(kEventFacilityCountsUpdated);
    }
    if (!tally.facility)
        return;
    ChangeFacilitiesOfEmpire(empire, +1);
    // Takes off the empire recorded in the tally, not mPreviousEmpire, so it undoes just what was
    // added before. A repeated report for the same empire adds 1 and takes 1.
    ChangeFacilitiesOfEmpire(tally.facilityEmpire, -1);
    tally.facilityEmpire = IsEmpire(empire) ? empire : -1;

    // While there is a holder, any empire change at a facility ends the holding, and no new holder
    // is sought in the same event. Otherwise the empire must have every facility: with 3 in all,
    // its third makes it the holder, while one left neutral prevents that.
    if (mHolder != -1) {
        mHolder = -1;
        RaiseFacilitiesChanged();
    } else if (IsEmpire(empire) && mFacilitiesPerEmpire[static_cast<size_t>(empire)] == mFacilityCount) {
        mPreviousHolder = -1;
        mHolder = empire;
        RaiseFacilitiesChanged();
    }
}

// Takes a hacked building off the held count and puts it back when the hack ends. Needs a terminal
// with an owner, whose parent is a listed building.
void FacilityRegistry::OnHackChanged(CaptureTerminal* terminal, int32_t previous, int32_t current)
{
    if (terminal->mEmpire == -1 || terminal->mParent == nullptr ||
        !terminal->mParent->IsKindOf(kGameObjectTypeBuilding))
        return;
    auto* building = static_cast<Building*>(terminal->mParent);
    if (mTallies.count(building) == 0)
        return;
    const int32_t empire = building->mEmpire;
    const int32_t type = building->GetBuildingType();
    // Counted when the building goes from held to hacked or back; a forced report of the same hack, or a
    // hack passing from one enemy to another, changes nothing.
    const bool wasHacked = previous != -1 && previous != empire;
    const bool isHacked = current != -1 && current != empire;
    // In another power state the hack moves nothing. OnPowerChanged in turn skips hacked
    // buildings, so one both hacked and unpowered is taken off once. For a building of empire 0, a
    // hacker going from -1 to 2 makes wasHacked false and isHacked true, so the change is -1.
    if (wasHacked != isHacked && building->GetPowerState() == 0)
        ChangeHeld(building, terminal->mEmpire, type, isHacked ? -1 : +1);
    if (type != kAmpStation)
        return;
    if (empire != -1) {
        const int32_t held = GetHeldCount(empire, kAmpStation);
        // With two amp stations a hack leaves held at 1, so neither branch runs and the bit stays;
        // with one, held falls to 0 and the empire's buildings lose it.
        if (current == -1 && held == 1)
            SetSoiUpgradeOfEmpire(empire, true);
        else if (current != -1 && held == 0)
            SetSoiUpgradeOfEmpire(empire, false);
    }
    building->RaiseEvent(kEventFacilityCountsUpdated);
}

// There is no former state to compare, so the event must mean a real change: each report of 0 adds
// one and each of kUnpowered takes one off.
void FacilityRegistry::OnPowerChanged(Building* building)
{
    const int32_t empire = building->mEmpire;
    const int32_t type = building->GetBuildingType();
    const int32_t power = building->GetPowerState();
    // A hacked building is left to OnHackChanged, which puts it back if the power state is 0 when
    // the hack ends.
    if (empire != -1 && !building->IsBuildingHacked()) {
        if (power == 0)
            ChangeHeld(building, empire, type, +1);
        else if (power == Building::kUnpowered)
            ChangeHeld(building, empire, type, -1);
    }
    if (type != kAmpStation)
        return;
    if (empire != -1) {
        const int32_t held = GetHeldCount(empire, kAmpStation);
        if (power == 0 && held == 1)
            SetSoiUpgradeOfEmpire(empire, true);
        else if (power == Building::kUnpowered && held == 0)
            SetSoiUpgradeOfEmpire(empire, false);
    }
    building->RaiseEvent(kEventFacilityCountsUpdated);
}

// An empire of -1 means any owner. On a tie the building added first stays, since only a smaller
// distance replaces it; null when none fits.
Building* FacilityRegistry::FindNearestBuilding(const Vector3d& point, int32_t empire, bool requireSilo) const
{
    Building* nearest = nullptr;
    float best = 0.0f;
    for (Building* building : mBuildings) {
        if (requireSilo && building->GetResourceSilo() == nullptr)
            continue;
        if (empire != -1 && building->mEmpire != empire)
            continue;
        const float d = DistanceSquared(building->mPosition, point);
        if (nearest == nullptr || d < best) {
            nearest = building;
            best = d;
        }
    }
    return nearest;
}

// Unlike in FindNearestBuilding, an empire of -1 matches only neutral buildings here.
Building* FacilityRegistry::FindNearestTowerOrFacility(float x, float y, float z, int32_t empire,
                                                       int32_t kind) const
{
    if (kind != kKindTower && kind != kKindFacility)
        return nullptr;
    const Vector3d point{x, y, z};
    Building* nearest = nullptr;
    float best = 0.0f;
    for (Building* building : mBuildings) {
        // Whatever is not a tower type passes as a facility here, without asking IsFacilityType.
        if (IsTowerType(building->GetBuildingType()) != (kind == kKindTower))
            continue;
        if (building->mEmpire != empire || !building->IsSpawnAllowed())
            continue;
        const float d = DistanceSquared(building->mPosition, point);
        if (nearest == nullptr || d < best) {
            nearest = building;
            best = d;
        }
    }
    return nearest;
}

// Where spheres overlap, the matching building added first is returned, not the nearest.
Building* FacilityRegistry::FindBuildingContaining(int32_t empire, const Vector3d& point) const
{
    for (Building* building : mBuildings) {
        if (building->mEmpire == empire && building->IsInSphereOfInfluence(point))
            return building;
    }
    return nullptr;
}

int32_t FacilityRegistry::CountBuildingsOfType(int32_t type) const
{
    return static_cast<int32_t>(
        std::count_if(mBuildings.begin(), mBuildings.end(),
                      [type](const Building* b) { return b->GetBuildingType() == type; }));
}

int32_t FacilityRegistry::CountBuildingsOfEmpire(int32_t empire) const
{
    return static_cast<int32_t>(std::count_if(mBuildings.begin(), mBuildings.end(),
                                              [empire](const Building* b) { return b->mEmpire == empire; }));
}

// Goes by owner alone, so hacked and unpowered buildings count here, unlike in GetHeldCount.
int32_t FacilityRegistry::CountBuildingsOfTypeAndEmpire(int32_t type, int32_t empire) const
{
    return static_cast<int32_t>(std::count_if(mBuildings.begin(), mBuildings.end(), [=](const Building* b) {
        return b->GetBuildingType() == type && b->mEmpire == empire;
    }));
}

bool FacilityRegistry::EmpireHoldsType(int32_t empire, int32_t type) const
{
    // Type 0 is refused here, although GetHeldCount accepts it.
    if (type < 1 || type > 4)
        return false;
    return GetHeldCount(empire, type) != 0;
}

int32_t FacilityRegistry::GetHeldCount(int32_t empire, int32_t type) const
{
    if (!IsEmpire(empire) || type < 0 || type >= kTypeCount)
        return 0;
    return mHeld[static_cast<size_t>(empire)][static_cast<size_t>(type)];
}

int32_t FacilityRegistry::GetFacilitiesOfEmpire(int32_t empire) const
{
    return IsEmpire(empire) ? mFacilitiesPerEmpire[static_cast<size_t>(empire)] : 0;
}

// Doesn't check the facility counts, and raises the event even for the same empire. The next
// empire change at a facility clears the holder again.
void FacilityRegistry::SetHolder(int32_t empire)
{
    if (empire == -1)
        return;
    mPreviousHolder = mHolder;
    mHolder = empire;
    RaiseFacilitiesChanged();
}

// Looks at every building, since spheres can overlap, and rewrites all three flags on each call,
// so those of a sphere the object has left are cleared.
uint32_t FacilityRegistry::ComputeSoiStatus(GameObject* object)
{
    if (object == nullptr)
        return 0;
    bool enemy = false;
    bool neutral = false;
    bool own = false;
    uint32_t benefits = 0;
    for (const Building* building : mBuildings) {
        if (!building->IsInSphereOfInfluence(object->mPosition))
            continue;
        // Tested before ownership, so for an object that is itself neutral this building counts as
        // neutral, not own.
        if (building->mEmpire == -1) {
            neutral = true;
        } else if (building->mEmpire == object->mEmpire) {
            own = true;
            benefits |= building->GetBenefits();
        } else {
            enemy = true;
        }
    }
    const auto apply = [object](uint32_t flag, bool set) {
        object->mFlags = set ? (object->mFlags | flag) : (object->mFlags & ~flag);
    };
    apply(GameObject::kFlagInsideEnemySoi, enemy);
    apply(GameObject::kFlagInsideNeutralSoi, neutral);
    apply(GameObject::kFlagInsideOwnSoi, own);
    // One enemy sphere cancels the benefits, though the own flag stays set. Two own buildings with
    // benefits 1 and 4 give 5; with an enemy sphere there too, 0.
    return enemy ? 0 : benefits;
}

// The object manager's book of buildings and warpgates: per-empire counts of the buildings of each type,
// the amp rule (an empire holding a powered, unhacked amp station widens the spheres of influence of all
// its buildings), the holder rule (one empire holding every facility), and the nearest-building and
// sphere-of-influence questions of the map, HUD, vehicle and deploy code.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/model/GameObjectObserver.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class Building;
class CaptureTerminal;
class GameObject;
class GameObjectManager;

class FacilityRegistry : public GameObjectObserver {
public:
    static constexpr int32_t kEmpireCount = 3;
    // Building types 0 to 23 are counted; 24 means no definition.
    static constexpr int32_t kTypeCount = 24;
    // The kinds of FindNearestTowerOrFacility.
    static constexpr int32_t kKindTower = 4;
    static constexpr int32_t kKindFacility = 5;

    // Observes the manager's objects being created and the map's objects having been loaded.
    explicit FacilityRegistry(GameObjectManager& manager);
    ~FacilityRegistry() override;

    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Empties the lists and the counts; true.
    bool Initialize();

    // Observes the building's deletion and empire; counts a facility (types 1 to 5).
    bool AddBuilding(Building* building);
    // Stops observing the building and uncounts it (facility count, facilities per empire, held counts).
    void RemoveBuilding(Building* building);
    bool AddWarpgate(GameObject* warpgate);
    void RemoveWarpgate(GameObject* warpgate);
    // Removes every building (last first), then every warpgate.
    void Clear();

    // The nearest building (first of equals), of the empire unless -1, with a silo when asked; null for none.
    Building* FindNearestBuilding(const Vector3d& point, int32_t empire, bool requireSilo) const;
    // Kind 4: towers; kind 5: all but towers; of exactly the empire and allowing spawns.
    Building* FindNearestTowerOrFacility(float x, float y, float z, int32_t empire, int32_t kind) const;
    // The first building of the empire whose sphere of influence contains the point.
    Building* FindBuildingContaining(int32_t empire, const Vector3d& point) const;
    int32_t GetBuildingCount() const { return static_cast<int32_t>(mBuildings.size()); }
    int32_t CountBuildingsOfType(int32_t type) const;
    int32_t CountBuildingsOfEmpire(int32_t empire) const;
    int32_t CountBuildingsOfTypeAndEmpire(int32_t type, int32_t empire) const;
    const std::vector<Building*>& GetBuildings() const { return mBuildings; }
    const std::vector<GameObject*>& GetWarpgates() const { return mWarpgates; }

    // For types 1 to 4: whether the empire's held count of the type is not 0.
    bool EmpireHoldsType(int32_t empire, int32_t type) const;
    int32_t GetHeldCount(int32_t empire, int32_t type) const;
    int32_t GetFacilityCount() const { return mFacilityCount; }
    int32_t GetFacilitiesOfEmpire(int32_t empire) const;
    // Ignored for -1; otherwise records the holder and raises event 4.
    void SetHolder(int32_t empire);
    int32_t GetHolder() const { return mHolder; }
    int32_t GetPreviousHolder() const { return mPreviousHolder; }

    // Sets the object's enemy, neutral and own SOI flags from the buildings around it; the benefit bits of
    // its own buildings, or 0 inside an enemy's.
    uint32_t ComputeSoiStatus(GameObject* object);

private:
    // What the registry counted for one building, so that its removal can take it back.
    struct Tally {
        bool facility = false;
        int32_t facilityEmpire = -1;
        std::map<std::pair<int32_t, int32_t>, int32_t> held;
        bool powerWatched = false;
        CaptureTerminal* watchedTerminal = nullptr;
    };

    static bool IsFacilityType(int32_t type) { return type >= 1 && type <= 5; }
    static bool IsTowerType(int32_t type) { return type >= 12 && type <= 14; }
    void WatchFacilityStates(Building* building);
    void ChangeHeld(Building* building, int32_t empire, int32_t type, int32_t delta);
    void ChangeFacilitiesOfEmpire(int32_t empire, int32_t delta);
    void SetSoiUpgradeOfEmpire(int32_t empire, bool set);
    void RaiseFacilitiesChanged();
    void OnEmpireChanged(Building* building);
    void OnHackChanged(CaptureTerminal* terminal, int32_t previous, int32_t current);
    void OnPowerChanged(Building* building);

    GameObjectManager& mManager;
    std::array<std::array<int32_t, kTypeCount>, kEmpireCount> mHeld{};
    std::vector<Building*> mBuildings;
    std::vector<GameObject*> mWarpgates;
    std::map<const GameObject*, Tally> mTallies;
    int32_t mFacilityCount = 0;
    std::array<int32_t, kEmpireCount> mFacilitiesPerEmpire{};
    int32_t mHolder = -1;
    int32_t mPreviousHolder = -1;
};

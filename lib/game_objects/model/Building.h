// A placed structure of a continent (facility, tower, bridge section, bunker): its sphere of influence and
// upgrades, the facility states the server drives, its capture terminal, generator, silo and spawn tubes,
// the deployables counted against it, its mount zones and its paths.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/model/MapObject.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class BuildingMountZone;
class BuildingPath;
class BuildingProperties;
class BuildingResourceSilo;
class CaptureTerminal;

class Building : public MapObject {
public:
    // Bits of the status word. The low byte holds the upgrade bits.
    enum Status : uint32_t {
        kUpgradeSoi = 0x01,
        kUpgradeShieldDoors = 0x02,
        kUpgradeRespawnTime = 0x04,
        kUpgradeRespawnPoints = 0x08,
        kUpgradeTurretAccuracy = 0x10,
        kUpgradeTurretFiringRate = 0x20,
        kUpgradeVehicleAccess = 0x40,
        kUpgradeArmorAccess = 0x80,
        kStatusHoldsEmpire = 0x200,
        // Set by the server's building status attribute: the building may be spawned at.
        kStatusSpawnAllowed = 0x800,
        // A flight vehicle stands on the building's orbital shuttle pad.
        kStatusShuttleOnPad = 0x1000,
        kStatusVirtualTraining = 0x2000,
        kStatusOrbital = 0x4000,
    };
    static constexpr uint32_t kInitialStatus = 0xA00;
    // What GetBuildingType answers without a definition.
    static constexpr int32_t kNoBuildingType = 24;
    // The power state of an unpowered building.
    static constexpr int32_t kUnpowered = 1;

    // The definition may be null (tests and objects made without one); the building then has type 24 and
    // the default values.
    Building(BuildingProperties* properties, uint16_t guid);
    ~Building() override;

    // The factory's creator: the building of the class with its mount zones; null without a definition.
    static GameObject* Create(GameObjectManager& manager, InternedName className, uint16_t guid);

    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Loads the deployable limits and sets the virtual-training or orbital bit from the class name.
    bool Initialize() override;
    // True for 0, 7 and 8.
    bool IsKindOf(GameObjectTypeId type) const override;
    InternedName MapChildClassName(InternedName name) const override;
    // A new empire first destroys every counted deployable, then passes to every child.
    void SetEmpire(int32_t empire) override;
    bool AddChild(GameObject* child, uint32_t slot) override;
    void RemoveChild(GameObject* child) override;
    // The capture terminal's hacking empire; -1 without one.
    int32_t GetHackingEmpire() const override;

    const BuildingProperties* GetBuildingProperties() const { return mBuildingProperties; }
    // Sets or clears bits of the status word; no event is raised for them.
    void SetStatusBits(uint32_t bits, bool set);
    uint32_t GetStatusBits() const { return mStatus; }
    bool IsSpawnAllowed() const { return (mStatus & kStatusSpawnAllowed) != 0; }

    // Spheres of influence and the upgraded values.
    bool IsInSphereOfInfluence(const Vector3d& point) const;
    float GetSoiRadius() const;
    float GetShieldDoorStrength() const;
    float GetRespawnTime() const;
    int32_t GetRespawnPointCount() const;
    float GetTurretAccuracy() const;
    float GetTurretFiringRate() const;
    int32_t GetBuildingType() const;

    CaptureTerminal* GetCaptureTerminal() const { return mCaptureTerminal; }
    GameObject* GetGenerator() const { return mGenerator; }
    BuildingResourceSilo* GetResourceSilo() const { return mResourceSilo; }
    const std::vector<GameObject*>& GetSpawnTubes() const { return mSpawnTubes; }
    // Whether the capture terminal is hacked (GameObject::IsHacked asks for the object's own hacked state).
    bool IsBuildingHacked() const;
    bool IsOperational() const;
    bool HasUsableSpawnTube() const;

    // Facility states: a new value keeps the old one as previous and raises 153, 154 or 152.
    void SetGeneratorState(int32_t state);
    void SetResourceState(int32_t state);
    void SetPowerState(int32_t state);
    int32_t GetGeneratorState() const { return mGeneratorState; }
    int32_t GetPreviousGeneratorState() const { return mPreviousGeneratorState; }
    int32_t GetResourceState() const { return mResourceState; }
    int32_t GetPreviousResourceState() const { return mPreviousResourceState; }
    int32_t GetPowerState() const { return mPowerState; }
    int32_t GetPreviousPowerState() const { return mPreviousPowerState; }
    // A change raises event 150.
    void SetStatusBit11(bool set);
    // False when the bit already has the value; otherwise sets it (keeping the empire) or clears it
    // (dropping the empire).
    bool SetHoldsEmpire(bool holds);
    void SetBenefits(uint32_t benefits);
    uint32_t GetBenefits() const { return mBenefits; }

    // Mount zones, owned.
    bool AddMountZone(BuildingMountZone* zone);
    BuildingMountZone* GetMountZone(int32_t index) const;
    BuildingMountZone* FindMountZoneById(int32_t id) const;
    int32_t GetMountZoneCount() const { return static_cast<int32_t>(mMountZones.size()); }
    // The zone whose world position is nearest to the point (first of equals), with its distance; null
    // (distance untouched) without zones.
    BuildingMountZone* FindNearestMountZone(const Vector3d& point, float& distance) const;
    GameObject* FindNearestChildOfClass(InternedName className, const Vector3d& point) const;

    // Paths, not owned.
    void AddPaths(const std::vector<BuildingPath*>& paths);
    int32_t CopyPaths(std::vector<BuildingPath*>& paths) const;
    // The building's paths among the path manager's, as the map load numbers them: appended in order.
    void AddPathIndices(const std::vector<int32_t>& indices)
    {
        mPathIndices.insert(mPathIndices.end(), indices.begin(), indices.end());
    }
    const std::vector<int32_t>& GetPathIndices() const { return mPathIndices; }

    // Deployables, by class code.
    bool IsLimitedDeployable(const GameObject* object) const;
    bool IsLimitedDeployable(int32_t classCode) const;
    int32_t GetDeployableLimit(const GameObject* object) const;
    int32_t GetDeployableLimit(int32_t classCode) const;
    int32_t GetDeployedCount(const GameObject* object) const;
    bool CanDeployMore(const GameObject* object) const;
    void AddDeployable(GameObject* object);
    void RemoveDeployable(GameObject* object);
    void DestroyAllDeployables();
    void NotifyDeployablesReset();
    bool IsDeployableInSoi(const GameObject* object) const;
    bool CanDeployAt(int32_t empire, int32_t classCode, const Vector3d& point) const;

private:
    static int32_t ClassCodeOf(const GameObject* object);
    void LoadDeployableLimits();
    bool IsInSoi(const Vector3d& point) const;

    BuildingProperties* mBuildingProperties;
    uint32_t mStatus = kInitialStatus;
    uint32_t mBenefits = 0;
    CaptureTerminal* mCaptureTerminal = nullptr;
    GameObject* mGenerator = nullptr;
    BuildingResourceSilo* mResourceSilo = nullptr;
    int32_t mGeneratorState = 0;
    int32_t mPreviousGeneratorState = 0;
    int32_t mResourceState = 0;
    int32_t mPreviousResourceState = 0;
    int32_t mPowerState = 0;
    int32_t mPreviousPowerState = 0;
    std::vector<BuildingPath*> mPaths;
    std::vector<int32_t> mPathIndices;
    std::vector<GameObject*> mSpawnTubes;
    std::vector<BuildingMountZone*> mMountZones;
    std::map<int32_t, std::set<GameObject*>> mDeployed;
    std::map<int32_t, int32_t> mDeployableLimits;
};

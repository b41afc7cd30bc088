// The records of the zone data: a building placed in a zone's map, a link between two buildings of a zone,
// a warp-gate link between zones, and the record of one zone.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// A building is named by its zone and its map guid, the 1-based index of its record in the map contents.
// The client's building objects derive from it and refresh their display in the setters.
class BuildingInformation {
public:
    BuildingInformation() = default;
    BuildingInformation(const BuildingInformation&) = default;
    BuildingInformation& operator=(const BuildingInformation&) = default;
    virtual ~BuildingInformation() = default;

    virtual void SetOwner(int32_t empire) { owner = empire; }
    virtual int32_t GetOwner() const { return owner; }
    virtual void SetHackEmpire(int32_t empire) { hackEmpire = empire; }
    virtual int32_t GetHackEmpire() const { return hackEmpire; }
    virtual void SetResourceLevel(int32_t level) { resourceLevel = level; }
    virtual int32_t GetResourceLevel() const { return resourceLevel; }
    virtual void SetGeneratorState(int32_t state) { generatorState = state; }
    virtual int32_t GetGeneratorState() const { return generatorState; }

    int32_t zoneId = 0;
    int32_t mapGuid = 0;
    InternedName meshName;
    // The mesh name when the object has no instance name; links name buildings by it.
    InternedName instanceName;
    Vector3d position;
    int32_t rotation[3] = {0, 0, 0};
    Vector3d scale;
    int32_t buildingType = 0;
    int32_t owner = -1;
    int32_t hackEmpire = -1;
    int32_t resourceLevel = 0;
    int32_t generatorState = 0;
    int32_t spawnTubesActive = 0; // 1 while the spawn tubes work
};

// Two linked buildings of one zone. For a building linked to a warp gate the remote pair names the building
// that the far side of that gate is linked to (0 when there is none).
class BuildingLink {
public:
    BuildingLink() = default;
    BuildingLink(int32_t zone, int32_t a, int32_t b) : zoneId(zone), guidA(a), guidB(b) {}
    BuildingLink(const BuildingLink&) = default;
    BuildingLink& operator=(const BuildingLink&) = default;
    virtual ~BuildingLink() = default;

    bool Joins(int32_t guid) const { return guidA == guid || guidB == guid; }
    int32_t OtherEnd(int32_t guid) const { return guidA == guid ? guidB : guidA; }

    int32_t zoneId = 0;
    int32_t guidA = 0;
    int32_t guidB = 0;
    int32_t remoteZone = 0;
    int32_t remoteGuid = 0;
};

// Two warp gates of different zones, and the empire the link is kept for (-1 for none).
class WarpgateLink {
public:
    WarpgateLink() = default;
    WarpgateLink(int32_t zone1, int32_t guid1, int32_t zone2, int32_t guid2, int32_t linkEmpire)
        : zoneA(zone1), guidA(guid1), zoneB(zone2), guidB(guid2), empire(linkEmpire)
    {
    }
    WarpgateLink(const WarpgateLink&) = default;
    WarpgateLink& operator=(const WarpgateLink&) = default;
    virtual ~WarpgateLink() = default;

    int32_t zoneA = 0;
    int32_t guidA = 0;
    int32_t zoneB = 0;
    int32_t guidB = 0;
    int32_t empire = -1;
};

// One continent or sanctuary: its buildings in map-contents order and its links, which it owns.
struct ZoneInformation {
    int32_t zoneId = 0;
    int32_t lockEmpire = -1;
    std::vector<std::unique_ptr<BuildingInformation>> buildings;
    std::map<int32_t, BuildingInformation*> buildingsByGuid;
    std::vector<std::unique_ptr<BuildingLink>> links;
};

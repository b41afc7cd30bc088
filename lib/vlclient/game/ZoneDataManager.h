// The facility data of every continent and sanctuary: the buildings of each zone's map, the building links
// inside a zone, the warp-gate links between zones and each continent's lock, filled once from the map
// contents files and the maps' definitions.
#pragma once

#include "vlclient/game/ZoneDataRecords.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CommandParser;
class GameObjectManager;
class ObjectProperties;

class ZoneDataManager {
public:
    // The building type of a mesh name ("amp_station" 1 ... "vt_vehicle" 23); 0 for a mesh that is no
    // building.
    static int32_t GetBuildingType(InternedName meshName);

    // The maps' definitions come from the object manager, and the map packs are opened through the parser
    // (either may be null: no definitions, no packs opened).
    ZoneDataManager(GameObjectManager* objects = nullptr, CommandParser* parser = nullptr);
    virtual ~ZoneDataManager();
    ZoneDataManager(const ZoneDataManager&) = delete;
    ZoneDataManager& operator=(const ZoneDataManager&) = delete;

    // A record for every zone that is no orbital station.
    virtual bool Initialize();
    virtual std::unique_ptr<BuildingInformation> CreateBuildingInformation(const BuildingInformation& from);
    virtual std::unique_ptr<BuildingLink> CreateBuildingLink(const BuildingLink& from);
    virtual std::unique_ptr<WarpgateLink> CreateWarpgateLink(const WarpgateLink& from);
    // The buildings of one zone from its map contents file, opening the map's pack first.
    virtual bool LoadBuildingInformation(int32_t zoneId);
    // The buildings of every zone whose map is installed; the others are named in one line and skipped by
    // the link loading too.
    virtual bool LoadBuildingInfo();
    virtual bool LoadWarpgateLinks();
    virtual bool LoadBuildingLinks();
    virtual bool LoadBuildingLinks(int32_t zoneId);
    // Fills the remote pair of the links of the zone's warp gates.
    virtual void ResolveWarpgateLinks(int32_t zoneId);
    virtual BuildingInformation* AddGenericBuildingInformation(int32_t zoneId, int32_t mapGuid,
                                                               int32_t buildingType);

    ZoneInformation* FindZoneInfo(int32_t zoneId) const;
    int32_t GetZoneLockEmpire(int32_t zoneId) const;
    const std::vector<std::unique_ptr<BuildingInformation>>* FindZoneBuildings(int32_t zoneId) const;
    BuildingInformation* FindBuilding(int32_t zoneId, int32_t mapGuid) const;
    BuildingInformation* FindBuildingByName(int32_t zoneId, InternedName instanceName) const;
    // Appends the zone's links with the guid at one end; false when the zone has no record.
    bool GetBuildingLinks(int32_t zoneId, int32_t mapGuid, std::vector<BuildingLink*>& out) const;
    // Appends the buildings linked to the guid (through a warp gate, the far zone's building); false when the
    // zone has no record.
    bool GetLinkedBuildings(int32_t zoneId, int32_t mapGuid, std::vector<BuildingInformation*>& out) const;

    const std::vector<BuildingInformation*>& GetBuildings() const { return m_buildings; }
    const std::vector<BuildingLink*>& GetAllBuildingLinks() const { return m_buildingLinks; }
    const std::vector<std::unique_ptr<WarpgateLink>>& GetWarpgateLinks() const { return m_warpgateLinks; }
    const std::vector<ZoneInformation*>& GetZoneList() const { return m_zoneList; }

protected:
    // Lines under the category "ZoneDataManager", cut at 4,096 bytes.
    static void Log(int level, const char* source, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    GameObjectManager* m_objects;
    CommandParser* m_parser;

private:
    // Opens the zone's map pack; whether the map's contents file is there.
    bool OpenMap(int32_t zoneId);
    bool IsMapAbsent(int32_t zoneId) const;
    // The map's definition: the building definitions, and with fallback the other object definitions.
    ObjectProperties* FindMapDefinition(int32_t zoneId, bool fallback) const;

    std::map<int32_t, std::unique_ptr<ZoneInformation>> m_zones;
    // Zones whose map is not installed.
    std::set<int32_t> m_absentZones;
    std::vector<ZoneInformation*> m_zoneList;
    std::vector<BuildingInformation*> m_buildings;
    std::vector<BuildingLink*> m_buildingLinks;
    std::vector<std::unique_ptr<WarpgateLink>> m_warpgateLinks;
};

// Loading the zones' buildings and links, and the lookups over them.
#include "vlclient/game/ZoneDataManager.h"

#include "game_objects/definitions/BuildingProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GameObjectManager.h"
#include "platform/sys/FileSystem.h"
#include "utils/AsciiCase.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/LogSink.h"
#include "utils/ScriptRunGuard.h"
#include "vlclient/game/ZoneTable.h"
#include "vlengine/MapContents.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace {

// Builds a record per zone, fills it with the buildings and links found in map files and map
// definitions, and answers lookups over the result. The steps depend on each other: Initialize
// makes the zone records, LoadBuildingInfo fills them and notes absent maps, LoadWarpgateLinks
// turns gate names into guids, and LoadBuildingLinks comes last because it also resolves the far
// side of each gate. Zone records own their buildings and building links, while the manager's flat
// lists point at the same objects. The lookups go through FindZoneInfo, so an unknown zone gives
// null, false or -1.
constexpr size_t kLogBufferSize = 4096;

// The empire of a warp-gate link's fourth word.
int32_t EmpireOfTag(InternedName tag)
{
    // The comparison ignores case, so "tr" gives 0 as "TR" does. An unrecognised tag ends as -1,
    // the same value a link without a fourth word gets.
    if (AsciiEqualsNoCase(tag.Text(), "TR"))
        return 0;
    if (AsciiEqualsNoCase(tag.Text(), "NC"))
        return 1;
    if (AsciiEqualsNoCase(tag.Text(), "VS"))
        return 2;
    return -1;
}

} // namespace

// The lookup matches whole mesh names, so a mesh outside the table gives 0 and
// LoadBuildingInformation passes over it. Several meshes may share a type: the three orbital
// buildings all give 6. ResolveWarpgateLinks tests for 8, so that row and that test must change
// together.
int32_t ZoneDataManager::GetBuildingType(InternedName meshName)
{
    // The lambda runs once, on the first call, and later calls only search the finished map.
    static const std::unordered_map<InternedName, int32_t> types = [] {
        const struct {
            const char* mesh;
            int32_t type;
        } rows[] = {
            {"amp_station", 1},
            {"comm_station", 2},
            {"cryo_facility", 3},
            {"tech_plant", 4},
            {"comm_station_dsp", 5},
            {"orbital_building_nc", 6},
            {"orbital_building_tr", 6},
            {"orbital_building_vs", 6},
            {"warpgate", 8},
            {"bridge_start", 9},
            {"bridge_mid", 10},
            {"bridge_end", 11},
            {"tower_a", 12},
            {"tower_b", 13},
            {"tower_c", 14},
            {"meeting_center_nc", 15},
            {"meeting_center_tr", 15},
            {"meeting_center_vs", 15},
            {"vr_training", 16},
            {"vt_building_nc", 17},
            {"vt_building_tr", 17},
            {"vt_building_vs", 17},
            {"bunker_gauntlet", 18},
            {"bunker_lg", 19},
            {"bunker_sm", 20},
            {"vt_dropship", 21},
            {"vt_spawn", 22},
            {"vt_vehicle", 23},
        };
        std::unordered_map<InternedName, int32_t> table;
        for (const auto& row : rows)
            table[InternedName(row.mesh)] = row.type;
        return table;
    }();
    const auto found = types.find(meshName);
    return found != types.end() ? found->second : 0;
}

ZoneDataManager::ZoneDataManager(GameObjectManager* objects, CommandParser* parser)
    : m_objects(objects), m_parser(parser)
{
}

ZoneDataManager::~ZoneDataManager() = default;

// Callers' arguments must match the printf format. Text that does not fit is cut by vsnprintf,
// which still ends it with a null.
void ZoneDataManager::Log(int level, const char* source, const char* format, ...)
{
    char text[kLogBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The finished text is passed as an argument to "%s", so a percent sign inside a map or
    // building name is not read as a format again.
    LogWrite(level, "ZoneDataManager", source, "%s", text);
}

// Must run once before any loading, since the loaders look up the records made here. A second call
// finds the first zone already present and returns false without replacing it.
bool ZoneDataManager::Initialize()
{
    for (int32_t zoneId : ZoneTable::GetZoneIds()) {
        if (IsOrbitalStationZone(zoneId))
            continue;
        if (m_zones.count(zoneId) != 0) {
            Log(LOG_ERROR, "LoadBuildingInfo", "Couldn't add zone information structure to map for zone '%u'",
                static_cast<unsigned>(zoneId));
            return false;
        }
        auto zone = std::make_unique<ZoneInformation>();
        zone->zoneId = zoneId;
        // The raw pointer is taken before the move on the next line, which empties the local
        // unique_ptr. It stays valid because the map owns the heap object, and moving the pointer
        // does not move the record.
        m_zoneList.push_back(zone.get());
        m_zones[zoneId] = std::move(zone);
    }
    return true;
}

// The three Create functions are virtual, so a subclass can supply its own derived records while
// the loaders stay the same. The loaders treat a null result as a failure to create the record.
std::unique_ptr<BuildingInformation>
ZoneDataManager::CreateBuildingInformation(const BuildingInformation& from)
{
    return std::make_unique<BuildingInformation>(from);
}

std::unique_ptr<BuildingLink> ZoneDataManager::CreateBuildingLink(const BuildingLink& from)
{
    return std::make_unique<BuildingLink>(from);
}

std::unique_ptr<WarpgateLink> ZoneDataManager::CreateWarpgateLink(const WarpgateLink& from)
{
    return std::make_unique<WarpgateLink>(from);
}

// A map that is not installed has no buildings to know: it is skipped, and the maps skipped are named once.
bool ZoneDataManager::LoadBuildingInfo()
{
    std::string absent;
    for (int32_t zoneId : ZoneTable::GetZoneIds()) {
        if (IsOrbitalStationZone(zoneId))
            continue;
        // Opening comes first because the contents file may lie inside the pack. A false result
        // marks the zone absent, which is not an error, and the link loaders then skip it.
        if (!OpenMap(zoneId)) {
            m_absentZones.insert(zoneId);
            // The separator goes in only when a name is already there, so two absent maps read
            // "map01, map02".
            absent += (absent.empty() ? "" : ", ") + std::string(ZoneTable::GetMapNameById(zoneId));
            continue;
        }
        if (!LoadBuildingInformation(zoneId)) {
            Log(LOG_ERROR, "LoadBuildingInfo", "Couldn't load building information for zone '%u'",
                static_cast<unsigned>(zoneId));
            // A map that is present but cannot be read ends the whole load, leaving later zones
            // without buildings.
            return false;
        }
    }
    if (!absent.empty())
        Log(LOG_INFO, "LoadBuildingInfo",
            "The contents of these maps are not in the data: %s; their buildings "
            "are not known",
            absent.c_str());
    return true;
}

bool ZoneDataManager::OpenMap(int32_t zoneId)
{
    const char* mapName = ZoneTable::GetMapNameById(zoneId);
    // Without a parser no pack is opened, but the check below can still find the contents in a
    // pack opened earlier or as a plain file on disk.
    if (m_parser != nullptr) {
        // Only the file database's own commands may run, and the parser's restriction is put back after.
        ScriptRunGuard guard(nullptr, m_parser, DatabaseManager::Instance(), nullptr);
        m_parser->Execute("db_open_pack %s %s", mapName, "maps");
    }
    const InternedName contents(MapContents::FileName(mapName).c_str());
    const DatabaseManager* files = DatabaseManager::Instance();
    return files->IsInPack(contents) || platform::IsRegularFile(files->ResolvePath(contents));
}

bool ZoneDataManager::IsMapAbsent(int32_t zoneId) const
{
    return m_absentZones.count(zoneId) != 0;
}

// Keeps only the records whose mesh has a building type, in file order. Buildings added before a
// failure stay in the zone, so a false result can leave it partly filled.
bool ZoneDataManager::LoadBuildingInformation(int32_t zoneId)
{
    const char* source = "LoadBuildingInformation";
    ZoneInformation* zone = FindZoneInfo(zoneId);
    if (zone == nullptr) {
        Log(LOG_ERROR, source, "Couldn't find information structure for zone '%u'",
            static_cast<unsigned>(zoneId));
        return false;
    }
    const char* mapName = ZoneTable::GetMapNameById(zoneId);
    // Opened again here so that the function also works when called directly. The result is not
    // needed, as a failed Load below reports the missing contents.
    OpenMap(zoneId);
    MapContents contents(mapName);
    if (!contents.Load()) {
        Log(LOG_ERROR, source, "Couldn't load the contents of map '%s'", mapName);
        return false;
    }
    uint16_t guid = 0;
    for (const MapObjectRecord& record : contents.objects) {
        // Counted before any record is skipped, so the guid stays the record's 1-based position in
        // the file. If records 1 to 3 are a rock, an "amp_station" and a "tower_a", the two
        // buildings get guids 2 and 3, not 1 and 2.
        ++guid;
        if (!contents.HasValidNames(record)) {
            Log(LOG_ERROR, source, "The object with map GUID '%u' of map '%s' names no name of the map",
                static_cast<unsigned>(guid), mapName);
            // A record with bad names is dropped alone; the rest of the map still loads.
            continue;
        }
        const InternedName meshName = contents.GetMeshName(record);
        const int32_t type = GetBuildingType(meshName);
        if (type == 0)
            continue;
        BuildingInformation from;
        from.zoneId = zoneId;
        from.mapGuid = guid;
        from.meshName = meshName;
        from.instanceName = contents.GetInstanceName(record);
        from.position = record.position;
        for (int i = 0; i < 3; ++i)
            from.rotation[i] = record.rotation[i];
        from.scale = record.scale;
        from.buildingType = type;
        std::unique_ptr<BuildingInformation> building = CreateBuildingInformation(from);
        if (building == nullptr) {
            Log(LOG_ERROR, source,
                "Couldn't create information structure for a building zone ID (%u), map GUID ('%u')",
                static_cast<unsigned>(zoneId), static_cast<unsigned>(guid));
            return false;
        }
        // The guid must be new to the zone. Loading the same zone twice fails here at its first
        // building, and the new record is freed on return.
        if (!zone->buildingsByGuid.emplace(guid, building.get()).second) {
            Log(LOG_ERROR, source, "Couldn't add building information to map (guid = %d)", guid);
            return false;
        }
        // Both raw pointers, here and in the guid map, are stored before ownership moves to the
        // zone. They remain valid for as long as the zone keeps the building.
        m_buildings.push_back(building.get());
        zone->buildings.push_back(std::move(building));
    }
    return true;
}

// Registers a building that the map load did not provide, with no names and a zero scale. If the
// guid is already known, the existing record is returned unchanged, even when its type differs
// from the one asked for. Null means that the zone has no record or the building could not be
// added.
BuildingInformation* ZoneDataManager::AddGenericBuildingInformation(int32_t zoneId, int32_t mapGuid,
                                                                    int32_t buildingType)
{
    const char* source = "AddGenericBuildingInformation";
    if (BuildingInformation* existing = FindBuilding(zoneId, mapGuid))
        return existing;
    ZoneInformation* zone = FindZoneInfo(zoneId);
    if (zone == nullptr) {
        Log(LOG_ERROR, source, "Couldn't find information structure for zone '%u'",
            static_cast<unsigned>(zoneId));
        return nullptr;
    }
    BuildingInformation from;
    from.zoneId = zoneId;
    from.mapGuid = mapGuid;
    from.meshName = InternedName("");
    from.instanceName = InternedName("");
    from.scale = {0.0f, 0.0f, 0.0f};
    from.buildingType = buildingType;
    std::unique_ptr<BuildingInformation> building = CreateBuildingInformation(from);
    if (building == nullptr) {
        Log(LOG_ERROR, source,
            "Couldn't create information structure for a building zone ID (%u), map GUID ('%u')",
            static_cast<unsigned>(zoneId), static_cast<unsigned>(mapGuid));
        return nullptr;
    }
    if (!zone->buildingsByGuid.emplace(mapGuid, building.get()).second) {
        Log(LOG_ERROR, source, "Couldn't add building information to map (guid = %d)", mapGuid);
        return nullptr;
    }
    // Kept in a local because the unique_ptr is empty after the move below, and the caller needs
    // the pointer.
    BuildingInformation* added = building.get();
    m_buildings.push_back(added);
    zone->buildings.push_back(std::move(building));
    return added;
}

// Building definitions are tried first under the map's name. Only LoadWarpgateLinks asks for the
// fallback; LoadBuildingLinks accepts building definitions alone. Without an object manager the
// result is null, which the former reports as a failure and the latter takes as a zone without
// links.
ObjectProperties* ZoneDataManager::FindMapDefinition(int32_t zoneId, bool fallback) const
{
    if (m_objects == nullptr)
        return nullptr;
    const InternedName mapName(ZoneTable::GetMapNameById(zoneId));
    if (BuildingProperties* building = m_objects->GetBuildingProperties(mapName))
        return building;
    if (!fallback)
        return nullptr;
    return m_objects->GetGameObjectProperties(mapName);
}

// Needs the buildings of all zones in place, since both gates are looked up by instance name. A
// bad link is logged and makes the result false, but the remaining links are still read.
bool ZoneDataManager::LoadWarpgateLinks()
{
    const char* source = "LoadWarpgateLinks";
    bool result = true;
    for (int32_t zoneId : ZoneTable::GetZoneIds()) {
        if (IsOrbitalStationZone(zoneId) || IsMapAbsent(zoneId))
            continue;
        ObjectProperties* definition = FindMapDefinition(zoneId, true);
        if (definition == nullptr) {
            Log(LOG_ERROR, source, "Unable to find properties for zone '%u'", static_cast<unsigned>(zoneId));
            result = false;
            continue;
        }
        // Properties are numbered from 1 and read until one is missing, so the numbers must have
        // no gap: with warpgate1, warpgate2 and warpgate4, the last is not read.
        for (int n = 1;; ++n) {
            char property[32];
            std::snprintf(property, sizeof(property), "warpgate%d", n);
            std::vector<InternedName> words;
            if (!definition->GetValueList(InternedName(property), words))
                break;
            // The words are the local gate's instance name, the far zone's short name, the far
            // gate's instance name and, optionally, an empire tag. Any other count ends this
            // zone's list without changing the result.
            if (words.size() != 3 && words.size() != 4) {
                Log(LOG_ERROR, source, "Error with warpgate property '%s' for map '%s'", property,
                    ZoneTable::GetMapNameById(zoneId));
                break;
            }
            const BuildingInformation* local = FindBuildingByName(zoneId, words[0]);
            if (local == nullptr) {
                Log(LOG_ERROR, source, "Unable to find warpgate '%s' for zone '%u'", words[0].Text(),
                    static_cast<unsigned>(zoneId));
                result = false;
                continue;
            }
            // An unknown short name gives zone 0, which has no record, so the search below returns
            // null and the link is reported. A far zone whose buildings were not loaded ends the
            // same way.
            const int32_t targetZone = ZoneTable::GetIdByName(words[1].Text());
            const BuildingInformation* target = FindBuildingByName(targetZone, words[2]);
            if (target == nullptr) {
                Log(LOG_ERROR, source, "Unable to find warpgate '%s' for zone '%u'", words[2].Text(),
                    static_cast<unsigned>(targetZone));
                result = false;
                continue;
            }
            // Both zones may list the same link, so it is compared in both directions. If zone 1
            // guid 5 to zone 2 guid 9 is stored, zone 2's entry from 9 to 5 matches the second
            // form and is skipped. The first entry read therefore decides the empire.
            bool known = false;
            for (const auto& link : m_warpgateLinks) {
                known = known ||
                        (link->zoneA == zoneId && link->guidA == local->mapGuid &&
                         link->zoneB == targetZone && link->guidB == target->mapGuid) ||
                        (link->zoneB == zoneId && link->guidB == local->mapGuid &&
                         link->zoneA == targetZone && link->guidA == target->mapGuid);
            }
            if (known)
                continue;
            WarpgateLink from(zoneId, local->mapGuid, targetZone, target->mapGuid, -1);
            if (words.size() == 4)
                from.empire = EmpireOfTag(words[3]);
            std::unique_ptr<WarpgateLink> link = CreateWarpgateLink(from);
            if (link == nullptr) {
                Log(LOG_ERROR, source,
                    "Unable to create new warpgate link between zone '%u', mapguid '%d' and zone '%u', "
                    "mapguid '%d'",
                    static_cast<unsigned>(zoneId), local->mapGuid, static_cast<unsigned>(targetZone),
                    target->mapGuid);
                result = false;
                continue;
            }
            m_warpgateLinks.push_back(std::move(link));
            Log(LOG_INFO, source, "Link '%s'(zone '%u' guid '%d') to '%s' (zone '%u' guid '%d')",
                words[0].Text(), static_cast<unsigned>(zoneId), local->mapGuid, words[2].Text(),
                static_cast<unsigned>(targetZone), target->mapGuid);
        }
    }
    return result;
}

// A failing zone stops the reading of further zones, yet the resolving pass still runs over what
// was loaded.
bool ZoneDataManager::LoadBuildingLinks()
{
    bool result = true;
    for (int32_t zoneId : ZoneTable::GetZoneIds()) {
        if (IsOrbitalStationZone(zoneId) || IsMapAbsent(zoneId))
            continue;
        if (!LoadBuildingLinks(zoneId)) {
            Log(LOG_ERROR, "LoadBuildingLinks", "Couldn't load building links for zone '%u'",
                static_cast<unsigned>(zoneId));
            result = false;
            break;
        }
    }
    // A separate pass, because resolving a gate reads the building links of the far zone, which
    // may come later in the zone order than the gate's own zone.
    for (int32_t zoneId : ZoneTable::GetZoneIds())
        if (!IsOrbitalStationZone(zoneId))
            ResolveWarpgateLinks(zoneId);
    return result;
}

bool ZoneDataManager::LoadBuildingLinks(int32_t zoneId)
{
    const char* source = "LoadBuildingLinks";
    ZoneInformation* zone = FindZoneInfo(zoneId);
    if (zone == nullptr) {
        Log(LOG_ERROR, source, "Couldn't find information structure for zone '%u'",
            static_cast<unsigned>(zoneId));
        return true;
    }
    ObjectProperties* definition = FindMapDefinition(zoneId, false);
    // A map without a building definition simply has no building links, so this is no failure.
    if (definition == nullptr)
        return true;
    bool result = true;
    // As with the gates, numbering starts at 1 and the first missing number ends the list.
    for (int n = 1;; ++n) {
        char property[32];
        std::snprintf(property, sizeof(property), "building_link_%d", n);
        std::vector<InternedName> words;
        if (!definition->GetValueList(InternedName(property), words))
            break;
        if (words.size() != 2) {
            Log(LOG_ERROR, source, "Error with building link property '%s' for map '%s'", property,
                ZoneTable::GetMapNameById(zoneId));
            break;
        }
        const BuildingInformation* first = FindBuildingByName(zoneId, words[0]);
        // The second name is looked up only once the first is found, so the message below names
        // the first word that failed.
        const BuildingInformation* second = first != nullptr ? FindBuildingByName(zoneId, words[1]) : nullptr;
        if (first == nullptr || second == nullptr) {
            Log(LOG_ERROR, source, "Unable to find building '%s' for zone '%u'",
                (first == nullptr ? words[0] : words[1]).Text(), static_cast<unsigned>(zoneId));
            result = false;
            continue;
        }
        // A link has no direction: 3 to 7 and 7 to 3 count as the same pair, and only the first is
        // kept.
        bool known = false;
        for (const auto& link : zone->links)
            known = known || (link->guidA == first->mapGuid && link->guidB == second->mapGuid) ||
                    (link->guidA == second->mapGuid && link->guidB == first->mapGuid);
        if (known)
            continue;
        std::unique_ptr<BuildingLink> link =
            CreateBuildingLink(BuildingLink(zoneId, first->mapGuid, second->mapGuid));
        if (link == nullptr) {
            Log(LOG_ERROR, source,
                "Unable to create new building link between %s (guid '%d') and building %s (mapguid '%d') in "
                "zone %d",
                words[0].Text(), first->mapGuid, words[1].Text(), second->mapGuid, zoneId);
            result = false;
            continue;
        }
        // The flat list takes its pointer before the zone takes ownership on the next line.
        m_buildingLinks.push_back(link.get());
        zone->links.push_back(std::move(link));
        Log(LOG_INFO, source, "Link '%s'(guid '%d') to '%s' (guid '%d') in zone %d", words[0].Text(),
            first->mapGuid, words[1].Text(), second->mapGuid, zoneId);
    }
    return result;
}

// For each gate of the zone, finds the building behind the gate at the other end and stores it on
// the gate's own building link. Say gate 5 of zone 1 is joined to gate 9 of zone 2, zone 1 links
// building 3 to gate 5, and zone 2 links gate 9 to building 12. The link 3 to 5 then gets
// remoteZone 2 and remoteGuid 12.
void ZoneDataManager::ResolveWarpgateLinks(int32_t zoneId)
{
    ZoneInformation* zone = FindZoneInfo(zoneId);
    if (zone == nullptr)
        return;
    for (const auto& gate : zone->buildings) {
        if (gate->buildingType != 8)
            continue;
        for (const auto& link : m_warpgateLinks) {
            int32_t farZone = 0;
            int32_t farGuid = 0;
            // The zone may stand at either end of the stored link, so the far end is taken from
            // whichever side is not this gate.
            if (link->zoneA == zoneId) {
                if (link->guidA != gate->mapGuid)
                    continue;
                farZone = link->zoneB;
                farGuid = link->guidB;
            } else {
                if (link->zoneB != zoneId || link->guidB != gate->mapGuid)
                    continue;
                farZone = link->zoneA;
                farGuid = link->guidA;
            }
            const ZoneInformation* far = farZone != 0 ? FindZoneInfo(farZone) : nullptr;
            if (far == nullptr)
                continue;
            // Stays 0 when the far gate has no building link. Otherwise the first link found at
            // that gate decides.
            int32_t farBuilding = 0;
            for (const auto& farLink : far->links) {
                if (farLink->Joins(farGuid)) {
                    farBuilding = farLink->OtherEnd(farGuid);
                    break;
                }
            }
            // Only the first building link at this gate receives the remote pair. If several
            // warp-gate links match the gate, the later one overwrites the earlier.
            for (const auto& own : zone->links) {
                if (own->Joins(gate->mapGuid)) {
                    own->remoteZone = farZone;
                    own->remoteGuid = farBuilding;
                    break;
                }
            }
        }
    }
}

ZoneInformation* ZoneDataManager::FindZoneInfo(int32_t zoneId) const
{
    const auto found = m_zones.find(zoneId);
    return found != m_zones.end() ? found->second.get() : nullptr;
}

// A result of -1 can mean either that no empire holds the lock or that the zone has no record.
int32_t ZoneDataManager::GetZoneLockEmpire(int32_t zoneId) const
{
    const ZoneInformation* zone = FindZoneInfo(zoneId);
    return zone != nullptr ? zone->lockEmpire : -1;
}

// Null means the zone has no record, while a zone whose map is absent gives a list that may be
// empty. The pointer refers to the zone's own vector, so it follows later additions.
const std::vector<std::unique_ptr<BuildingInformation>>*
ZoneDataManager::FindZoneBuildings(int32_t zoneId) const
{
    const ZoneInformation* zone = FindZoneInfo(zoneId);
    return zone != nullptr ? &zone->buildings : nullptr;
}

// Uses the zone's guid map rather than a position in the building list, because records that are
// no buildings leave gaps in the guids.
BuildingInformation* ZoneDataManager::FindBuilding(int32_t zoneId, int32_t mapGuid) const
{
    const ZoneInformation* zone = FindZoneInfo(zoneId);
    if (zone == nullptr)
        return nullptr;
    const auto found = zone->buildingsByGuid.find(mapGuid);
    return found != zone->buildingsByGuid.end() ? found->second : nullptr;
}

// Walks the zone's buildings in the order they were added, so the first one wins if two share an
// instance name.
BuildingInformation* ZoneDataManager::FindBuildingByName(int32_t zoneId, InternedName instanceName) const
{
    const ZoneInformation* zone = FindZoneInfo(zoneId);
    if (zone == nullptr)
        return nullptr;
    for (const auto& building : zone->buildings)
        if (building->instanceName == instanceName)
            return building.get();
    return nullptr;
}

// The vector is not cleared first. A true result only says that the zone exists; a guid without
// links adds nothing.
bool ZoneDataManager::GetBuildingLinks(int32_t zoneId, int32_t mapGuid, std::vector<BuildingLink*>& out) const
{
    const ZoneInformation* zone = FindZoneInfo(zoneId);
    if (zone == nullptr)
        return false;
    for (const auto& link : zone->links)
        if (link->Joins(mapGuid))
            out.push_back(link.get());
    return true;
}

// Looks past warp gates. With building 3 linked to gate 5, and that link's remote pair being zone
// 2 and guid 12, asking for building 3 gives building 12 of zone 2 instead of the gate. Without a
// remote zone, the local other end is given.
bool ZoneDataManager::GetLinkedBuildings(int32_t zoneId, int32_t mapGuid,
                                         std::vector<BuildingInformation*>& out) const
{
    const ZoneInformation* zone = FindZoneInfo(zoneId);
    if (zone == nullptr)
        return false;
    for (const auto& link : zone->links) {
        if (!link->Joins(mapGuid))
            continue;
        BuildingInformation* other = nullptr;
        // A gate leading to a sanctuary counts as the neighbour itself, so the local end is
        // returned rather than a building inside the sanctuary.
        if (link->remoteZone == 0 || IsSanctuaryZone(link->remoteZone))
            other = FindBuilding(zoneId, link->OtherEnd(mapGuid));
        else
            other = FindBuilding(link->remoteZone, link->remoteGuid);
        // A remote guid of 0, left when the far gate has no building link, normally finds no
        // building, and the link then adds nothing.
        if (other != nullptr)
            out.push_back(other);
    }
    return true;
}

// The fixed table of the world's zones: ten continents, three empire sanctuaries and three orbital stations,
// by id, short name and map name, with their owners, environment classes and places on the world overview.
#pragma once

#include <cstdint>
#include <vector>

// One row. Empires are 0, 1 and 2, and -1 is none. Environment classes are 0 desert, 1 volcano, 2 temperate
// and 3 arctic. The overview rectangle is in fractions of the overview's width and height.
struct ZoneRecord {
    const char* shortName;
    int32_t id;
    const char* mapName;
    const char* textKey;
    const char* displayName;
    int32_t ownerEmpire;
    int32_t environment;
    float overviewMinX;
    float overviewMinY;
    float overviewMaxX;
    float overviewMaxY;
};

// Lookups by id compare exactly, lookups by short name or map name ignore ASCII case; a lookup that finds no
// row answers the unknown zone's field (id 0, map "unknown"). The four virtual lookups are what the music and
// the front-end pages ask, so that their tests can run them against a table of their own.
class ZoneTable {
public:
    static constexpr int32_t kZoneCount = 16;
    // A zone id that names no row; a character in it is shown in its empire's sanctuary.
    static constexpr int32_t kUnassignedZoneId = 10000;

    virtual ~ZoneTable() = default;

    // The table of the program.
    static ZoneTable& Instance();

    virtual int32_t GetOwnerEmpireById(int32_t zoneId);
    virtual int32_t GetEnvironmentById(int32_t zoneId);
    virtual const char* GetLocalizedKeyById(int32_t zoneId);
    // The short name of the first row whose map has that name, or null.
    virtual const char* GetShortNameByMapName(const char* mapName);

    // Null for the unknown zone.
    static const char* GetShortNameById(int32_t zoneId);
    static const char* GetDisplayNameById(int32_t zoneId);
    static const char* GetMapNameById(int32_t zoneId);
    static void GetGeometryById(int32_t zoneId, float out[4]);
    static const ZoneRecord& GetZoneById(int32_t zoneId);

    static int32_t GetIdByName(const char* shortName);
    static const char* GetMapNameByName(const char* shortName);
    static const char* GetLocalizedKeyByName(const char* shortName);
    static int32_t GetOwnerEmpireByName(const char* shortName);
    static int32_t GetEnvironmentByName(const char* shortName);
    static void GetGeometryByName(const char* shortName, float out[4]);
    static const ZoneRecord& GetZoneByName(const char* shortName);

    static int32_t GetZoneCount() { return kZoneCount; }
    // The short names and the ids of the rows, in table order.
    static const std::vector<const char*>& GetShortNames();
    static const std::vector<int32_t>& GetZoneIds();
    static int32_t GetUnassignedZoneId() { return kUnassignedZoneId; }
    static int32_t GetPlaceholderZoneId() { return kUnassignedZoneId; }

    // Training zones carry their kind in the upper 16 bits of the id.
    static bool IsTrainingZone(int32_t zoneId) { return static_cast<uint32_t>(zoneId) > 0xFFFFu; }
    static int32_t GetTrainingKind(int32_t zoneId)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(zoneId) >> 16);
    }
    // "@VRShooting" for kind 1, "@VRDriving" for 2, "@VRCombat" for 3, else "Not A Training Zone".
    static const char* GetTrainingKey(int32_t kind);
};

// True for the three empire sanctuaries, zone ids 11 to 13.
inline bool IsSanctuaryZone(int32_t zoneId)
{
    return zoneId >= 11 && zoneId <= 13;
}
// True for the three orbital stations, zone ids 14 to 16.
inline bool IsOrbitalStationZone(int32_t zoneId)
{
    return zoneId >= 14 && zoneId <= 16;
}

// The zone of an empire's sanctuary (0 gives 12, 1 gives 11, 2 gives 13) and station (14, 15, 16), and the
// digit in their short names; 0 for any other empire.
int32_t GetEmpireSanctuaryZone(int32_t empire);
int32_t GetEmpireStationZone(int32_t empire);
int32_t GetEmpireSanctuaryNumber(int32_t empire);
int32_t GetEmpireStationNumber(int32_t empire);

// The zone facts the client looks up by zone id: the owning empire, the environment class and whether the
// zone is a sanctuary.
#pragma once

#include <cstdint>

// Empires are 0, 1 and 2, and -1 is none. Environment classes are 0 desert, 1 volcano, 2 temperate and
// 3 arctic. Callers hold the table by reference, so that they can be run against a table of their own.
class ZoneTable {
public:
    virtual ~ZoneTable() = default;
    // The empire that owns the zone, -1 for a continent or an unknown zone.
    virtual int32_t GetOwnerEmpireById(int32_t zoneId) = 0;
    // The zone's environment class; 2 for an unknown zone.
    virtual int32_t GetEnvironmentById(int32_t zoneId) = 0;
    // The string key of the zone's shown name ("@..."), or null for an unknown zone.
    virtual const char* GetLocalizedKeyById(int32_t /*zoneId*/) { return nullptr; }
    // The short name of the zone whose map has that name (any case), or null when no zone has the map.
    virtual const char* GetShortNameByMapName(const char* /*mapName*/) { return nullptr; }
};

// True for the three empire sanctuaries, zone ids 11 to 13.
inline bool IsSanctuaryZone(int32_t zoneId)
{
    return zoneId >= 11 && zoneId <= 13;
}

// The zone rows and their lookups.
#include "vlclient/game/ZoneTable.h"

#include "utils/AsciiCase.h"

namespace {

// The overview layout is 1024 x 768 units, and each zone a 224-unit square from its top-left corner.
constexpr float kOverviewWidth = 1024.0f;
constexpr float kOverviewHeight = 768.0f;
constexpr float kZoneSquare = 224.0f;

// Turns a corner in layout units into fractions of the layout's width and height. For z1 at 191,
// 355 the left edge is 191 / 1024, about 0.187, and the right edge (191 + 224) / 1024, about
// 0.405; top and bottom are 355 / 768 and 579 / 768, about 0.462 and 0.754.
constexpr ZoneRecord Row(const char* shortName, int32_t id, const char* mapName, const char* textKey,
                         const char* displayName, int32_t owner, int32_t environment, float x, float y)
{
    return ZoneRecord{shortName,
                      id,
                      mapName,
                      textKey,
                      displayName,
                      owner,
                      environment,
                      x / kOverviewWidth,
                      y / kOverviewHeight,
                      (x + kZoneSquare) / kOverviewWidth,
                      (y + kZoneSquare) / kOverviewHeight};
}

// The row order is also the order of GetZoneIds, and so the order in which zones are loaded. The
// ids matter beyond this table: the empire functions at the end hold sanctuary ids 11 to 13 and
// station ids from 14 as plain numbers. A corner may be negative, as z6 shows, so fractions are
// not confined to 0 to 1.
constexpr ZoneRecord kZones[ZoneTable::kZoneCount] = {
    Row("z1", 1, "map01", "@z1", "Ravoro", -1, 0, 191, 355),
    Row("z2", 2, "map02", "@z2", "Rizada", -1, 2, 803, 300),
    Row("z3", 3, "map03", "@z3", "Dedere", -1, 2, 9, 531),
    Row("z4", 4, "map04", "@z4", "Dadezava", -1, 0, 378, 28),
    Row("z5", 5, "map05", "@z5", "Vovaredo", -1, 2, 621, 168),
    Row("z6", 6, "map06", "@z6", "Duzadivu", -1, 3, -10, 7),
    Row("z7", 7, "map07", "@z7", "Dovuru", -1, 3, 784, 529),
    Row("z8", 8, "map08", "@z8", "Rudud", -1, 0, 474, 503),
    Row("z9", 9, "map09", "@z9", "Zovuded", -1, 1, 398, 276),
    Row("z10", 10, "map10", "@z10", "Zuduvez", -1, 2, 29, 228),
    Row("home1", 11, "map11", "@home1", "NC Sanctuary", 1, 2, 291, 580),
    Row("home2", 12, "map12", "@home2", "TR Sanctuary", 0, 2, 228, 120),
    Row("home3", 13, "map13", "@home3", "VS Sanctuary", 2, 2, 594, 369),
    Row("station1", 14, "orbital_station", "@station1", "NC Station", 0, 2, 0, 0),
    Row("station2", 15, "orbital_station", "@station2", "TR Station", 1, 2, 0, 0),
    Row("station3", 16, "orbital_station", "@station3", "VS Station", 2, 2, 0, 0),
};

// Returned by the lookups when no row matches, so they can give a reference in every case. Its id
// 0 belongs to no row, and its short name is null.
constexpr ZoneRecord kUnknownZone{nullptr, 0, "unknown", "@Zone_unknown", "Unknown Zone", -1, 2, 0, 0, 0, 0};

// Null matches nothing, not even another null, which keeps the comparison from reading a null
// pointer.
bool SameText(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && AsciiEqualsNoCase(a, b);
}

void CopyGeometry(const ZoneRecord& zone, float out[4])
{
    out[0] = zone.overviewMinX;
    out[1] = zone.overviewMinY;
    out[2] = zone.overviewMaxX;
    out[3] = zone.overviewMaxY;
}

} // namespace

ZoneTable& ZoneTable::Instance()
{
    static ZoneTable table;
    return table;
}

// An id without a row gives the unknown zone, so the getters built on this need no check of their
// own.
const ZoneRecord& ZoneTable::GetZoneById(int32_t zoneId)
{
    for (const ZoneRecord& zone : kZones)
        if (zone.id == zoneId)
            return zone;
    return kUnknownZone;
}

// Ignores case, and a null name gives the unknown zone.
const ZoneRecord& ZoneTable::GetZoneByName(const char* shortName)
{
    for (const ZoneRecord& zone : kZones)
        if (SameText(zone.shortName, shortName))
            return zone;
    return kUnknownZone;
}

int32_t ZoneTable::GetOwnerEmpireById(int32_t zoneId)
{
    return GetZoneById(zoneId).ownerEmpire;
}

int32_t ZoneTable::GetEnvironmentById(int32_t zoneId)
{
    return GetZoneById(zoneId).environment;
}

const char* ZoneTable::GetLocalizedKeyById(int32_t zoneId)
{
    return GetZoneById(zoneId).textKey;
}

// The first matching row wins. The three stations share the map "orbital_station", so that name
// gives "station1". No match gives null.
const char* ZoneTable::GetShortNameByMapName(const char* mapName)
{
    for (const ZoneRecord& zone : kZones)
        if (SameText(zone.mapName, mapName))
            return zone.shortName;
    return nullptr;
}

const char* ZoneTable::GetShortNameById(int32_t zoneId)
{
    return GetZoneById(zoneId).shortName;
}

const char* ZoneTable::GetDisplayNameById(int32_t zoneId)
{
    return GetZoneById(zoneId).displayName;
}

const char* ZoneTable::GetMapNameById(int32_t zoneId)
{
    return GetZoneById(zoneId).mapName;
}

// The caller's array must hold four floats, filled as left, top, right and bottom fractions. An
// unknown id fills it with zeros.
void ZoneTable::GetGeometryById(int32_t zoneId, float out[4])
{
    CopyGeometry(GetZoneById(zoneId), out);
}

// Gives 0 for an unknown or null name, which LoadWarpgateLinks relies on to reject a bad far zone.
int32_t ZoneTable::GetIdByName(const char* shortName)
{
    return GetZoneByName(shortName).id;
}

const char* ZoneTable::GetMapNameByName(const char* shortName)
{
    return GetZoneByName(shortName).mapName;
}

const char* ZoneTable::GetLocalizedKeyByName(const char* shortName)
{
    return GetZoneByName(shortName).textKey;
}

int32_t ZoneTable::GetOwnerEmpireByName(const char* shortName)
{
    return GetZoneByName(shortName).ownerEmpire;
}

int32_t ZoneTable::GetEnvironmentByName(const char* shortName)
{
    return GetZoneByName(shortName).environment;
}

void ZoneTable::GetGeometryByName(const char* shortName, float out[4])
{
    CopyGeometry(GetZoneByName(shortName), out);
}

// The list is built on the first call and the same one is returned afterwards.
const std::vector<const char*>& ZoneTable::GetShortNames()
{
    static const std::vector<const char*> names = [] {
        std::vector<const char*> list;
        for (const ZoneRecord& zone : kZones)
            list.push_back(zone.shortName);
        return list;
    }();
    return names;
}

// Includes the orbital stations, so callers that want only continents and sanctuaries must filter
// them out.
const std::vector<int32_t>& ZoneTable::GetZoneIds()
{
    static const std::vector<int32_t> ids = [] {
        std::vector<int32_t> list;
        for (const ZoneRecord& zone : kZones)
            list.push_back(zone.id);
        return list;
    }();
    return ids;
}

// A kind outside 1 to 3 gives plain text rather than a text key beginning with "@".
const char* ZoneTable::GetTrainingKey(int32_t kind)
{
    switch (kind) {
    case 1:
        return "@VRShooting";
    case 2:
        return "@VRDriving";
    case 3:
        return "@VRCombat";
    default:
        return "Not A Training Zone";
    }
}

// The array is indexed by empire, and the range check keeps -1, the value for no empire, from
// reading outside it. Empire 0 gives zone 12 and empire 1 gives zone 11, so the ids do not follow
// the empire order.
int32_t GetEmpireSanctuaryZone(int32_t empire)
{
    static constexpr int32_t zones[3] = {12, 11, 13};
    return empire >= 0 && empire < 3 ? zones[empire] : 0;
}

// Station ids run in empire order, so empire 2 gives 14 + 2 = 16. Anything outside 0 to 2 gives 0,
// which is no zone.
int32_t GetEmpireStationZone(int32_t empire)
{
    return empire >= 0 && empire < 3 ? 14 + empire : 0;
}

// Gives the digit in the sanctuary's short name: empire 0 has zone 12, "home2", and so number 2.
int32_t GetEmpireSanctuaryNumber(int32_t empire)
{
    static constexpr int32_t numbers[3] = {2, 1, 3};
    return empire >= 0 && empire < 3 ? numbers[empire] : 0;
}

// Matches the digit in the short name of the zone from GetEmpireStationZone: empire 0 gives 1, for
// "station1". Here too 0 means no such empire.
int32_t GetEmpireStationNumber(int32_t empire)
{
    return empire >= 0 && empire < 3 ? 1 + empire : 0;
}

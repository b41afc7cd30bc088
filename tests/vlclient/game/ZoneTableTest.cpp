// The zone table: lookups by id, short name and map name with the unknown zone, overview rectangles, the
// empire functions and the derived lists.
#include "vlclient/game/ZoneTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ZoneTableTest, LookupsByNameIgnoreCaseAndMissesGiveTheUnknownZone)
{
    EXPECT_EQ(ZoneTable::GetIdByName("Z7"), 7);
    EXPECT_EQ(ZoneTable::GetIdByName("HOME2"), 12);
    // Id 11 exists, but its short name is home1, so the pattern of the z names does not carry on
    // past the sanctuaries.
    EXPECT_EQ(ZoneTable::GetIdByName("z11"), 0);
    EXPECT_EQ(ZoneTable::GetIdByName(nullptr), 0);
    EXPECT_STREQ(ZoneTable::GetMapNameByName("station3"), "orbital_station");
    EXPECT_STREQ(ZoneTable::GetLocalizedKeyByName("nowhere"), "@Zone_unknown");
    EXPECT_EQ(ZoneTable::GetEnvironmentByName("z9"), 1);
    EXPECT_EQ(ZoneTable::GetOwnerEmpireByName("home1"), 1);

    ZoneTable& table = ZoneTable::Instance();
    // Several stations share this map name, station3 among them, so a search by map name cannot
    // tell them apart and gives station1.
    EXPECT_STREQ(table.GetShortNameByMapName("ORBITAL_station"), "station1");
    EXPECT_STREQ(table.GetShortNameByMapName("map13"), "home3");
    EXPECT_EQ(table.GetShortNameByMapName("map99"), nullptr);

    // These ids lie just outside the table's 1 to 16. The short name is the one text that comes
    // back null, so callers must check it before building a string. The owner is -1 because 0 is a
    // real empire.
    for (int32_t id : {0, 17, -1}) {
        EXPECT_STREQ(ZoneTable::GetMapNameById(id), "unknown") << id;
        EXPECT_EQ(ZoneTable::GetShortNameById(id), nullptr) << id;
        EXPECT_STREQ(ZoneTable::GetDisplayNameById(id), "Unknown Zone") << id;
        EXPECT_EQ(table.GetOwnerEmpireById(id), -1) << id;
        EXPECT_EQ(table.GetEnvironmentById(id), 2) << id;
    }
    EXPECT_STREQ(table.GetLocalizedKeyById(10), "@z10");
    EXPECT_EQ(table.GetOwnerEmpireById(14), 0);
    EXPECT_EQ(table.GetOwnerEmpireById(15), 1);
}

TEST(ZoneTableTest, OverviewRectanglesComeFromTheCorners)
{
    // The four values are two corners, not a corner and a size: zone 1 runs from 191/1024 to
    // 415/1024 across and from 355/768 to 579/768 down. Zone 6 starts below 0, so the corners are
    // not clipped. Id 0 must write zeros, since the output array starts uninitialised.
    struct Case {
        int32_t id;
        float expected[4];
    } cases[] = {
        {1, {0.1865234375f, 0.4622396f, 0.4052734375f, 0.75390625f}},
        {6, {-0.009765625f, 0.009114583f, 0.208984375f, 0.30078125f}},
        {14, {0.0f, 0.0f, 0.21875f, 0.2916667f}},
        {0, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        float out[4];
        ZoneTable::GetGeometryById(c.id, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-6f) << c.id << " " << i;
    }
    float home1[4];
    ZoneTable::GetGeometryByName("HOME1", home1);
    EXPECT_GT(home1[3], 1.0f);
}

TEST(ZoneTableTest, EmpireZonesAndNumbers)
{
    // The station number is the empire plus one, but the sanctuary numbers of empires 0 and 1 are
    // swapped: empire 0 has home2, zone 12, and empire 1 has home1, zone 11. Values outside 0 to 2
    // give 0 throughout.
    struct Case {
        int32_t empire, sanctuary, station, sanctuaryNumber, stationNumber;
    } cases[] = {
        {0, 12, 14, 2, 1}, {1, 11, 15, 1, 2}, {2, 13, 16, 3, 3}, {-1, 0, 0, 0, 0}, {3, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetEmpireSanctuaryZone(c.empire), c.sanctuary) << c.empire;
        EXPECT_EQ(GetEmpireStationZone(c.empire), c.station) << c.empire;
        EXPECT_EQ(GetEmpireSanctuaryNumber(c.empire), c.sanctuaryNumber) << c.empire;
        EXPECT_EQ(GetEmpireStationNumber(c.empire), c.stationNumber) << c.empire;
        // The digit names the sanctuary and station of the same empire.
        if (c.sanctuary != 0) {
            EXPECT_EQ(std::string(ZoneTable::GetShortNameById(c.sanctuary)),
                      "home" + std::to_string(c.sanctuaryNumber));
            EXPECT_EQ(ZoneTable::Instance().GetOwnerEmpireById(c.sanctuary), c.empire);
        }
    }
    EXPECT_TRUE(IsSanctuaryZone(11) && IsSanctuaryZone(13) && !IsSanctuaryZone(14));
    EXPECT_TRUE(IsOrbitalStationZone(14) && IsOrbitalStationZone(16) && !IsOrbitalStationZone(13));
}

TEST(ZoneTableTest, DerivedListsHoldEveryRowOnce)
{
    // The first call's result is dropped on purpose: a list that was filled again on each call
    // would hold 32 names by the second.
    ZoneTable::GetShortNames();
    const auto& names = ZoneTable::GetShortNames();
    const auto& ids = ZoneTable::GetZoneIds();
    ASSERT_EQ(names.size(), 16u);
    ASSERT_EQ(ids.size(), 16u);
    EXPECT_EQ(ZoneTable::GetZoneCount(), 16);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids[i], static_cast<int32_t>(i) + 1);
        EXPECT_EQ(ZoneTable::GetIdByName(names[i]), ids[i]);
    }
}

TEST(ZoneTableTest, TrainingZonesCarryTheirKindAboveTheTableIds)
{
    // The kind sits above the low 16 bits: 0x30005 gives 3, and 0xFFFF leaves 0, which is no
    // training zone.
    EXPECT_FALSE(ZoneTable::IsTrainingZone(0xFFFF));
    EXPECT_TRUE(ZoneTable::IsTrainingZone(0x20000));
    EXPECT_EQ(ZoneTable::GetTrainingKind(0x30005), 3);
    EXPECT_STREQ(ZoneTable::GetTrainingKey(2), "@VRDriving");
    EXPECT_STREQ(ZoneTable::GetTrainingKey(0), "Not A Training Zone");
    EXPECT_EQ(ZoneTable::GetPlaceholderZoneId(), ZoneTable::GetUnassignedZoneId());
    EXPECT_EQ(ZoneTable::GetUnassignedZoneId(), 10000);
}

} // namespace

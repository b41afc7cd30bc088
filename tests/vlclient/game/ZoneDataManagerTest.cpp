// The zone data from map contents files (written by our writer, read through the file database) and the maps'
// definitions (a test definitions database): guids, building types, warp-gate and building links with their
// errors, the remote pairs and the parser's restriction around the pack command.
#include "vlclient/game/ZoneDataManager.h"

#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/DiskFileDatabase.h"
#include "utils/CommandHandler.h"
#include "vlclient/game/ZoneTable.h"
#include "vlengine/MapContents.h"

#include "ZoneMapFiles.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using testkit::WriteMap;

// Checks how zone data is built up from map contents files and map definitions. The fixture writes
// a contents file for every zone that is not an orbital station, with objects in zones 1, 2 and 11
// and empty maps elsewhere. Tests then add link properties to the definitions, build a manager and
// run its load steps, comparing the stored buildings and links and the captured log. Guids follow
// the order of the records in a map, starting at 1, so the expected numbers depend on the lists
// written in SetUp.
class ZoneDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int32_t zone : ZoneTable::GetZoneIds()) {
            if (IsOrbitalStationZone(zone))
                continue;
            const char* map = ZoneTable::GetMapNameById(zone);
            definitions.Define(map);
            // Guids by position: tree 1, the unnamed warpgate 2, TP_A 3, Amp 4 and gate_b 5. In
            // zone 2 gate_c is 1 and Cryo 2, and in zone 11 home_gate is 1 and Spawn 2. Inserting
            // a record in front shifts the numbers the tests expect.
            if (zone == 1)
                WriteMap(files.directory.Path(), map,
                         {{"tree", ""},
                          {"warpgate", ""},
                          {"tech_plant", "TP_A"},
                          {"amp_station", "Amp"},
                          {"warpgate", "gate_b"}});
            else if (zone == 2)
                WriteMap(files.directory.Path(), map, {{"warpgate", "gate_c"}, {"cryo_facility", "Cryo"}});
            else if (zone == 11)
                WriteMap(files.directory.Path(), map, {{"warpgate", "home_gate"}, {"vt_spawn", "Spawn"}});
            else
                WriteMap(files.directory.Path(), map, {});
        }
        // The files were written after the database was made, so it has to look at the directory
        // again before a manager reads from it.
        files.Refresh();
    }
    bool Load(ZoneDataManager& zones)
    {
        // Buildings come before links because links name buildings that must already be found. The
        // chain stops at the first failure, so tests that expect a step to fail call the steps one
        // by one.
        return zones.Initialize() && zones.LoadBuildingInfo() && zones.LoadWarpgateLinks() &&
               zones.LoadBuildingLinks();
    }

    testkit::DiskFileDatabase files;
    testkit::DefinitionsFixture definitions;
    testkit::CapturingLogSink log;
};

// The tree takes guid 1 though it is not kept, so zone 1 holds four buildings out of five records,
// with guids 2 to 5.
TEST_F(ZoneDataTest, GuidsCountEveryObjectAndOnlyBuildingsAreKept)
{
    testkit::TestObjectManager objects(definitions.Database());
    ZoneDataManager zones(&objects, &files.parser);
    ASSERT_TRUE(Load(zones));
    const auto* buildings = zones.FindZoneBuildings(1);
    ASSERT_NE(buildings, nullptr);
    ASSERT_EQ(buildings->size(), 4u);
    EXPECT_EQ(zones.FindBuilding(1, 1), nullptr); // the tree
    const BuildingInformation* gate = zones.FindBuilding(1, 2);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->buildingType, 8);
    // The record was written without an instance name, and the building answers to its object name
    // instead. Links can therefore call it warpgate.
    EXPECT_STREQ(gate->instanceName.Text(), "warpgate");
    EXPECT_EQ(gate->position.x, 2.0f);
    EXPECT_EQ(gate->owner, -1);
    EXPECT_EQ(zones.FindBuildingByName(1, InternedName("TP_A"))->mapGuid, 3);
    EXPECT_EQ(zones.FindBuilding(1, 4)->buildingType, 1);
    EXPECT_EQ(zones.FindBuilding(1, 5)->buildingType, 8);
    EXPECT_EQ(zones.FindZoneBuildings(14), nullptr); // stations have no zone data
    EXPECT_EQ(zones.GetZoneLockEmpire(1), -1);
    EXPECT_EQ(zones.GetZoneList().size(), 13u);
    // Zones 1, 2 and 11 contribute four, two and two buildings; the other ten zones have empty
    // maps.
    EXPECT_EQ(zones.GetBuildings().size(), 4u + 2u + 2u);
    EXPECT_EQ(ZoneDataManager::GetBuildingType(InternedName("vt_vehicle")), 23);
    EXPECT_EQ(ZoneDataManager::GetBuildingType(InternedName("tree")), 0);
}

TEST_F(ZoneDataTest, AWarpgatePairListedByBothZonesMakesOneLinkAndResolvesRemotePairs)
{
    // A gate property reads as local gate, zone, far gate and an optional empire word. Map02 lists
    // the same pair from its own side with a capital Z, and both lines must end up as one link.
    // With the gate pair of map11 that makes two links from three properties.
    definitions.Define("map01")
        .Set("warpgate1", "warpgate z2 gate_c tr")
        .Set("building_link_1", "warpgate TP_A")
        .Set("building_link_2", "TP_A warpgate") // the same pair again
        .Set("building_link_3", "gate_b Amp");
    definitions.Define("map02").Set("warpgate1", "gate_c Z1 warpgate").Set("building_link_1", "Cryo gate_c");
    definitions.Define("map11")
        .Set("warpgate1", "home_gate z1 gate_b")
        .Set("building_link_1", "home_gate Spawn");
    testkit::TestObjectManager objects(definitions.Database());
    ZoneDataManager zones(&objects, &files.parser);
    ASSERT_TRUE(Load(zones));

    ASSERT_EQ(zones.GetWarpgateLinks().size(), 2u);
    const WarpgateLink& link = *zones.GetWarpgateLinks()[0];
    EXPECT_EQ(link.zoneA, 1);
    EXPECT_EQ(link.guidA, 2);
    EXPECT_EQ(link.zoneB, 2);
    EXPECT_EQ(link.guidB, 1);
    EXPECT_EQ(link.empire, 0);
    EXPECT_TRUE(log.Contains("Link 'warpgate'(zone '1' guid '2') to 'gate_c' (zone '2' guid '1')"));

    std::vector<BuildingLink*> links;
    // From gate 2 of zone 1 the link crosses to gate_c in zone 2, which is linked there to Cryo,
    // so the remote pair is zone 2, guid 2. The query from gate_c below runs the same path
    // backwards and ends at TP_A.
    ASSERT_TRUE(zones.GetBuildingLinks(1, 2, links));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->remoteZone, 2);
    EXPECT_EQ(links[0]->remoteGuid, 2); // Cryo, linked to gate_c on the far side
    links.clear();
    ASSERT_TRUE(zones.GetBuildingLinks(2, 1, links));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->remoteZone, 1);
    EXPECT_EQ(links[0]->remoteGuid, 3); // TP_A

    // Through a gate to a continent the far building is the linked one; through a sanctuary's gate the
    // building of the zone itself.
    std::vector<BuildingInformation*> linked;
    // TP_A is linked to warpgate, warpgate leads to gate_c, and gate_c is linked to Cryo.
    ASSERT_TRUE(zones.GetLinkedBuildings(1, 3, linked));
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_STREQ(linked[0]->instanceName.Text(), "Cryo");
    linked.clear();
    // Amp is linked to gate_b, whose far side is home_gate in zone 11. The answer is gate_b
    // itself, guid 5, and not Spawn behind the far gate.
    ASSERT_TRUE(zones.GetLinkedBuildings(1, 4, linked));
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(linked[0]->mapGuid, 5);
    EXPECT_FALSE(zones.GetLinkedBuildings(14, 1, linked));
    // Five building link properties are set, but warpgate with TP_A and TP_A with warpgate count
    // as one pair.
    EXPECT_EQ(zones.GetAllBuildingLinks().size(), 4u);
}

TEST_F(ZoneDataTest, WrongWordCountsEndTheScanAndMissingBuildingsAreErrors)
{
    // The first property of each kind has the wrong number of words, two for a gate and three for
    // a building link. The second of each is well formed and would make a link if the scan went
    // on, so the empty lists at the end show that it stopped.
    definitions.Define("map01")
        .Set("warpgate1", "warpgate z2")
        .Set("warpgate2", "warpgate z2 gate_c")
        .Set("building_link_1", "TP_A Amp warpgate")
        .Set("building_link_2", "TP_A Amp");
    definitions.Define("map02")
        .Set("warpgate1", "nothing z1 warpgate")
        .Set("building_link_1", "Cryo Missing");
    testkit::TestObjectManager objects(definitions.Database());
    ZoneDataManager zones(&objects, &files.parser);
    // The fixture's Load would stop at the gate links, which fail here, and never reach the
    // building links.
    ASSERT_TRUE(zones.Initialize() && zones.LoadBuildingInfo());
    EXPECT_FALSE(zones.LoadWarpgateLinks()); // the unknown gate; the word count alone is no failure
    EXPECT_TRUE(zones.GetWarpgateLinks().empty());
    EXPECT_TRUE(log.Contains("Error with warpgate property 'warpgate1' for map 'map01'"));
    EXPECT_TRUE(log.Contains("Unable to find warpgate 'nothing' for zone '2'"));
    EXPECT_FALSE(zones.LoadBuildingLinks());
    EXPECT_TRUE(log.Contains("Error with building link property 'building_link_1' for map 'map01'"));
    EXPECT_TRUE(log.Contains("Unable to find building 'Missing' for zone '2'"));
    EXPECT_TRUE(log.Contains("Couldn't load building links for zone '2'"));
    EXPECT_TRUE(zones.GetAllBuildingLinks().empty());
}

TEST_F(ZoneDataTest, NoDefinitionsMeansNoLinksAndAnError)
{
    // Without an object manager there are no definitions to read links from, yet the buildings
    // still load from the contents files.
    ZoneDataManager zones(nullptr, nullptr);
    ASSERT_TRUE(zones.Initialize() && zones.LoadBuildingInfo());
    EXPECT_FALSE(zones.LoadWarpgateLinks());
    EXPECT_TRUE(log.Contains("Unable to find properties for zone '1'"));
    // Lacking definitions is a failure for the gate links but not for the building links.
    EXPECT_TRUE(zones.LoadBuildingLinks());
}

TEST_F(ZoneDataTest, ARecordNamingNoNameIsSkippedAndKeepsItsGuid)
{
    MapContents contents("map03");
    contents.names = {InternedName("tech_plant")};
    MapObjectRecord record;
    // The map has a single name, so index 7 is out of range and this record, guid 1, is skipped.
    // The second has a valid name but instance index 9 and is skipped as guid 2. The third has
    // both indices at 0 and is kept as guid 3.
    record.nameIndex = 7;
    contents.objects.push_back(record);
    record.nameIndex = 0;
    record.instanceIndex = 9;
    contents.objects.push_back(record);
    record.instanceIndex = 0;
    contents.objects.push_back(record);
    // This replaces the empty map03 that SetUp wrote, hence the second refresh.
    ASSERT_TRUE(contents.Write(files.directory.Path()));
    files.Refresh();
    ZoneDataManager zones;
    ASSERT_TRUE(zones.Initialize());
    ASSERT_TRUE(zones.LoadBuildingInformation(3));
    ASSERT_EQ(zones.FindZoneBuildings(3)->size(), 1u);
    EXPECT_NE(zones.FindBuilding(3, 3), nullptr);
    EXPECT_TRUE(log.Contains("names no name of the map"));
}

TEST_F(ZoneDataTest, MissingContentsFailAndThePacksOpenUnderTheCallersRestriction)
{
    class Owner final : public CommandHandler {
        void CommandCallback(int, const std::vector<std::string>&) override {}
    } owner;
    // A handler set before the load stands for the caller's restriction. The load must leave the
    // same pair in place, even though zone 5 fails on the way.
    files.parser.SetSecureHandlers(&owner, nullptr);
    // An empty file in place of the contents SetUp wrote for map05 makes that one map unreadable.
    files.directory.Write("contents_map05.mpo", "");
    files.Refresh();
    ZoneDataManager zones(nullptr, &files.parser);
    ASSERT_TRUE(zones.Initialize());
    EXPECT_FALSE(zones.Initialize()); // every zone is there already
    EXPECT_FALSE(zones.LoadBuildingInfo());
    EXPECT_TRUE(log.Contains("Couldn't load the contents of map 'map05'"));
    EXPECT_TRUE(log.Contains("Couldn't load building information for zone '5'"));
    EXPECT_EQ(files.parser.SecureHandler1(), &owner);
    EXPECT_EQ(files.parser.SecureHandler2(), nullptr);
    // The owner is a local of this test and is destroyed before the fixture's parser, which must
    // not keep its address.
    files.parser.SetSecureHandlers(nullptr, nullptr);
    EXPECT_FALSE(zones.LoadBuildingInformation(14));
}

TEST_F(ZoneDataTest, GenericBuildingsAreAddedOnce)
{
    ZoneDataManager zones;
    ASSERT_TRUE(zones.Initialize());
    BuildingInformation* added = zones.AddGenericBuildingInformation(4, 77, 19);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->buildingType, 19);
    // The same zone and guid give back the existing entry even when another type is asked for.
    // Initialize is enough beforehand; no contents need to be loaded.
    EXPECT_EQ(zones.AddGenericBuildingInformation(4, 77, 3), added);
    EXPECT_EQ(zones.FindBuilding(4, 77), added);
    EXPECT_EQ(zones.AddGenericBuildingInformation(15, 1, 1), nullptr);
}

} // namespace

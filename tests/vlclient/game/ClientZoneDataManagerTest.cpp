// The client's zone data over map contents from our writer: building updates with link colours and
// amp-station benefits, hot-spot markers in the overhead map's layer, the nearest hot spot, continent locks
// with their chat notice, and the three messages as the dispatcher hands them over after a pack and unpack.
#include "vlclient/game/ClientZoneDataManager.h"

#include "messages/ChatMessages.h"
#include "messages/MapOverlayMessages.h"
#include "messages/WorldStateMessages.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/DiskFileDatabase.h"
#include "testkit/vlclient/StubHUD.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/LinkLine.h"
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/WarpgateOverlayObject.h"

#include "ZoneMapFiles.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Feeds zone messages to the client's zone data manager and checks the building records, the
// overhead map's hot-spot layers and the chat that result. SetUp writes a map for each zone that
// is not an orbital station, loads the string table and then initialises the manager, which needs
// both the files and the definitions. The HUD is first handed over while it has no map, and the
// map is attached afterwards, so a test that needs buildings joined to the map must call SetHud
// again. Hot-spot and lock updates reach the fake map through the HUD. The helpers build messages
// with fixed defaults, leaving each test to state just what it varies.
class FakeOverheadMap final : public HUDOverheadMap {
public:
    // The hot-spot layer ("top_hotspot") of every zone.
    OHI_UIOverlayLayer* GetOverlayLayer(int32_t zoneId, int32_t layer) override
    {
        // The layer is created when first asked for, so an absent entry shows that a zone's layer
        // was never requested.
        return layer == 6 ? &layers[zoneId] : nullptr;
    }
    UIImageStyle* GetHotSpotImage() override { return image; }
    void OnContinentLockChanged(int32_t zoneId, int32_t empire) override
    {
        locks.emplace_back(zoneId, empire);
    }

    // A std::map keeps its elements in place as others are added, so the layer pointers handed out
    // stay valid.
    std::map<int32_t, OHI_UIOverlayLayer> layers;
    // Any address that is not null will do as the image: the tests compare the pointer, and it
    // must never be dereferenced as a UIImageStyle.
    UIImageStyle* image = reinterpret_cast<UIImageStyle*>(&layers);
    std::vector<std::pair<int32_t, int32_t>> locks;
};

class RecordingHUD final : public testkit::StubHUD {
public:
    HUDOverheadMap* GetOverheadMap() override { return map; }
    void AddChatMessage(ChatMessage& message) override
    {
        chat.emplace_back(message.GetChannel(), message.GetWideText());
    }
    // Null stands for a HUD without a map window.
    HUDOverheadMap* map = nullptr;
    std::vector<std::pair<int32_t, std::u16string>> chat;
};

class ClientZoneDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int32_t zone : ZoneTable::GetZoneIds()) {
            // Orbital stations get neither a definition nor a map, and the tests expect them to
            // have no record.
            if (IsOrbitalStationZone(zone))
                continue;
            const char* map = ZoneTable::GetMapNameById(zone);
            definitions.Define(map);
            // The objects get their ids in list order from 1: amp station 1, tech plant 2, tree 3,
            // tower 4. The tests address them by these numbers.
            if (zone == 1)
                testkit::WriteMap(
                    files.directory.Path(), map,
                    {{"amp_station", "Amp"}, {"tech_plant", "TP_A"}, {"tree", ""}, {"tower_a", "T"}});
            else
                testkit::WriteMap(files.directory.Path(), map, {});
        }
        // The file database has to see the maps just written before the manager reads them.
        files.Refresh();
        // The string table is shared by the whole process, so entries left by another test are
        // dropped before these are parsed.
        VorlaneStringMap::Destroy();
        VorlaneStringMap::Instance()->Parse("@TP_A=Tech Plant A\n@ContinentLockMessage=%s locked %s (%d%%)\n"
                                            "@ZuvaDoziduzizud=Zuva Dominion\n@z1=Ravoro\n");
        objects = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        zones = std::make_unique<ClientZoneDataManager>(objects.get(), &files.parser);
        ASSERT_TRUE(zones->Initialize());
        // The HUD has no map at this point, so the building records stay uninitialised until a
        // later SetHud.
        zones->SetHud(&hud);
        hud.map = &map;
    }
    void TearDown() override { VorlaneStringMap::Destroy(); }

    // By default nobody has hacked the building and its generator is working, as a hackEmpire of
    // -1 and a state of 0 are what let the amp station give its benefit.
    void Update(int32_t guid, int32_t owner, int32_t hack = -1, int32_t generator = 0)
    {
        BuildingInfo info;
        info.zoneId = 1;
        info.mapGuid = guid;
        info.ownership = owner;
        info.hackEmpire = hack;
        info.generatorState = generator;
        // The same resource level and spawn tube state go out with every update, and one test
        // reads them back.
        info.resourceLevelIndicator = 3;
        info.spawnTubesActive = true;
        BuildingInfoUpdateMessage message(info);
        zones->OnBuildingInfoUpdate(message);
    }
    WarpgateOverlayObject& Building(int32_t guid)
    {
        // The result is dereferenced unchecked, so the id must name a building of zone 1. The
        // tree, id 3, would give null.
        return *static_cast<WarpgateOverlayObject*>(zones->FindBuilding(1, guid));
    }
    void HotSpots(int32_t zone, uint32_t flags, uint32_t priority,
                  std::vector<std::pair<float, float>> points)
    {
        HotspotUpdateMessage message(static_cast<uint32_t>(zone));
        message.SetFlags(flags);
        message.SetZonePriority(priority);
        for (const auto& point : points)
            message.AddHotSpot(point.first, point.second);
        zones->OnHotSpotUpdate(message);
    }
    // Each hot spot adds two items, so one point counts as 2. Asking also creates the zone's layer
    // in the fake map, so a check that a layer is absent has to come first.
    size_t Shown(int32_t zone) { return size_t(map.layers[zone].GetChildCount()); }

    testkit::DiskFileDatabase files;
    testkit::CapturingLogSink log;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects;
    std::unique_ptr<ClientZoneDataManager> zones;
    RecordingHUD hud;
    FakeOverheadMap map;
};

TEST_F(ClientZoneDataTest, BuildingsAreTheMapsObjectsWithTheirShownNames)
{
    // The object's name TP_A is looked up in the string table, while the tree, which has no name,
    // gives an empty text.
    EXPECT_EQ(zones->GetBuildingName(1, 2), u"Tech Plant A");
    EXPECT_EQ(zones->GetBuildingName(1, 3), u"");
    EXPECT_EQ(Building(2).GetSubtitle(), u"(@tech_plant)");
    // The starting values differ from the expected ones, so -1 and false can only have been
    // written by the call.
    int32_t empire = 5;
    bool sanctuary = true;
    ASSERT_TRUE(zones->GetZoneLockInfo(1, empire, sanctuary));
    EXPECT_EQ(empire, -1);
    EXPECT_FALSE(sanctuary);
    ASSERT_TRUE(zones->GetZoneLockInfo(12, empire, sanctuary));
    EXPECT_TRUE(sanctuary);
    // Zone 14 is a station without a record, so the call reports failure.
    EXPECT_FALSE(zones->GetZoneLockInfo(14, empire, sanctuary));
}

// The program reads the zone data before it hands it the HUD: the records join the HUD's map then.
TEST_F(ClientZoneDataTest, RecordsReadBeforeTheHudJoinItsMap)
{
    EXPECT_FALSE(Building(2).IsInitialized());
    // The HUD has its map by now, so handing it over again initialises the records.
    zones->SetHud(&hud);
    EXPECT_TRUE(Building(2).IsInitialized());
    EXPECT_TRUE(Building(1).IsInitialized());
}

TEST_F(ClientZoneDataTest, BuildingUpdatesSetTheStateAndTheAmpStationBenefit)
{
    // The benefit goes to buildings with the amp station's owner, the station itself included. The
    // tower belongs to empire 0 and gets none.
    Update(1, 2); // the amp station works for empire 2
    Update(2, 2);
    Update(4, 0);
    EXPECT_EQ(Building(2).GetOwner(), 2);
    EXPECT_EQ(Building(2).GetResourceLevel(), 3);
    EXPECT_EQ(Building(2).spawnTubesActive, 1);
    EXPECT_TRUE(Building(1).HasAmpStationBenefit());
    EXPECT_TRUE(Building(2).HasAmpStationBenefit());
    EXPECT_FALSE(Building(4).HasAmpStationBenefit());
    // The owner is still empire 2, but the hack alone takes the benefit from the tech plant too,
    // although no update was sent for that building.
    Update(1, 2, 1); // hacked: no longer working
    EXPECT_FALSE(Building(2).HasAmpStationBenefit());
    Update(1, 2, -1, 1); // generator down
    EXPECT_FALSE(Building(2).HasAmpStationBenefit());
    // With neither a hack nor a generator fault the benefit comes back, so losing it leaves no
    // lasting mark.
    Update(1, 2);
    EXPECT_TRUE(Building(2).HasAmpStationBenefit());
    // Updates for an unknown id or for an object that is not a building must be ignored without
    // creating a record.
    Update(9, 1); // no such building
    Update(3, 1); // the tree is no building
    EXPECT_EQ(zones->FindBuilding(1, 3), nullptr);
}

TEST_F(ClientZoneDataTest, AnOwnerChangeRecoloursTheBuildingsLinks)
{
    // A link made from a template, as the zone data makes its links.
    std::unique_ptr<BuildingLink> line = zones->CreateBuildingLink(BuildingLink(1, 1, 2));
    auto* link = static_cast<LinkLine*>(line.get());
    Update(1, 1);
    Update(2, 1);
    // The colour is worked out from the owners of both ends at a refresh. Both belong to empire 1
    // here, which gives that empire's colour, and once the ends differ the link turns neutral.
    link->Refresh();
    EXPECT_EQ(link->GetColor(), 0xD00404FFu);
    Update(1, 0);
    link->Refresh();
    EXPECT_EQ(link->GetColor(), LinkLine::kNeutralColor);
}

TEST_F(ClientZoneDataTest, HotSpotsShowTwoImageItemsEach)
{
    HotSpots(1, 0, 2, {{100.0f, 200.0f}, {300.0f, 400.0f}});
    std::vector<OHI_UIOverlayObject*> items;
    // The siblings come in pairs, pulse before marker, so items 0 and 1 belong to the first point
    // and item 2 is the pulse of the second.
    for (OHI_UIOverlayObject* item = map.layers[1].GetFirstChild(); item; item = item->GetNextSibling())
        items.push_back(item);
    ASSERT_EQ(items.size(), 4u);
    auto& pulse = static_cast<OHI_UIOverlayImage&>(*items[0]);
    auto& marker = static_cast<OHI_UIOverlayImage&>(*items[1]);
    EXPECT_EQ(pulse.GetPosition().x, 100.0f);
    EXPECT_EQ(marker.GetPosition().y, 200.0f);
    EXPECT_EQ(static_cast<const OHI_UIOverlayImage&>(*items[2]).GetPosition().x, 300.0f);
    EXPECT_TRUE(pulse.hasShadow);
    EXPECT_FALSE(marker.hasShadow);
    EXPECT_EQ(pulse.styleImage, map.image);
    EXPECT_EQ(pulse.boundsX0, -48.0f);
    EXPECT_EQ(pulse.extentY1, 8.0f);
    const OverlayColorAnimation* colors = pulse.GetStateColorValue(false).GetAnimation();
    ASSERT_NE(colors, nullptr);
    ASSERT_EQ(colors->keys.size(), 3u);
    EXPECT_EQ(colors->keys[1].time, 600u);
    EXPECT_EQ(colors->keys[1].color, 0x80FF8000u);
    EXPECT_EQ(colors->keys[2].time, 1200u);
    EXPECT_EQ(colors->keys[2].color, 0x00FF0000u);
    // The scale animation ends at 1200, together with the last colour key, so the pulse finishes
    // growing as its colour finishes changing.
    const OverlayScaleAnimation* scales = pulse.GetScaleAnimation();
    ASSERT_NE(scales, nullptr);
    ASSERT_EQ(scales->keys.size(), 2u);
    EXPECT_EQ(scales->keys[1].time, 1200u);
    EXPECT_EQ(scales->keys[1].value, 3.5f);
    // The marker's single keys end at once on their values.
    EXPECT_EQ(marker.GetStateColorValue(false).GetAnimation(), nullptr);
    EXPECT_EQ(marker.GetColor(), 0xFFFFFF00u);
    EXPECT_EQ(marker.GetScaleAnimation(), nullptr);
    EXPECT_EQ(marker.GetScale(), 1.0f);

    // A new update replaces the points; without an image the layer is only emptied.
    HotSpots(1, 0, 2, {{5.0f, 5.0f}});
    // Two items rather than six show that the old points' items were removed.
    EXPECT_EQ(Shown(1), 2u);
    map.image = nullptr;
    zones->RefreshHotSpotMarkers(true);
    EXPECT_EQ(Shown(1), 0u);
}

TEST_F(ClientZoneDataTest, FlaggedRecordsShowOnlyTheLowestPriorityUntilOneIsUnflagged)
{
    HotSpots(14, 0, 0, {{1.0f, 1.0f}}); // stations have no record
    EXPECT_EQ(map.layers.count(14), 0u);
    // All thirteen records are flagged. Zones 3 and 5 share the lowest priority, 1, against 4 for
    // the others, and zone 3 wins the tie.
    for (int32_t zone = 1; zone <= 13; ++zone)
        HotSpots(zone, 1, zone == 5 || zone == 3 ? 1 : 4, {{float(zone), 1.0f}});
    for (int32_t zone = 1; zone <= 13; ++zone)
        EXPECT_EQ(Shown(zone), zone == 3 ? 2u : 0u) << zone; // of equal priorities the first in table order
    // One unflagged record ends the priority choice: zone 7 shows despite its priority of 9, and
    // the flagged zone 3 disappears. Zone 8 then shows beside it, as unflagged records do not
    // compete.
    HotSpots(7, 0, 9, {{7.0f, 7.0f}});
    HotSpots(8, 0, 9, {{8.0f, 8.0f}});
    for (int32_t zone = 1; zone <= 13; ++zone)
        EXPECT_EQ(Shown(zone), zone == 7 || zone == 8 ? 2u : 0u) << zone;

    // Clearing drops the points but keeps the rest of the record, so the priority is still 9
    // afterwards.
    zones->ClearHotSpots();
    zones->RefreshHotSpotMarkers(false);
    EXPECT_EQ(Shown(7), 0u);
    EXPECT_EQ(zones->FindHotSpotRecord(7)->priority, 9u);
}

TEST_F(ClientZoneDataTest, NearestHotSpotPrefersTheLaterOfEqualDistances)
{
    HotSpots(2, 0, 1, {{0.0f, 0.0f}, {100.0f, 0.0f}, {0.0f, 100.0f}, {500.0f, 500.0f}});
    // The point at (0, 0) is closest but is passed over. From (10, 10) the points (100, 0) and (0,
    // 100) are equally far, 90² + 10² = 8200 squared, and the later one is taken.
    const auto* nearest = zones->FindNearestHotSpot(2, {10.0f, 10.0f, 0.0f});
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->y, 100.0f);
    EXPECT_EQ(nearest->zoneId, 2);
    EXPECT_EQ(zones->FindNearestHotSpot(2, {480.0f, 480.0f, 50.0f})->x, 500.0f);
    // Three cases give null: a zone without a record, a position at the origin, and a zone whose
    // record has no points.
    EXPECT_EQ(zones->FindNearestHotSpot(0, {10.0f, 10.0f, 0.0f}), nullptr);
    EXPECT_EQ(zones->FindNearestHotSpot(2, {0.0f, 0.0f, 0.0f}), nullptr);
    EXPECT_EQ(zones->FindNearestHotSpot(3, {10.0f, 10.0f, 0.0f}), nullptr);
}

TEST_F(ClientZoneDataTest, LockChangesColourTheMapAndANewEmpireIsAnnounced)
{
    // The notice names the empire and the zone through the string table, where "@z1" supplies
    // Ravoro.
    ContinentalLockUpdateMessage lock(1, 2);
    zones->OnContinentalLockUpdate(lock);
    EXPECT_EQ(zones->GetZoneLockEmpire(1), 2);
    ASSERT_EQ(map.locks.size(), 1u);
    ASSERT_EQ(hud.chat.size(), 1u);
    EXPECT_EQ(hud.chat[0].first, 48);
    // The template is never a format: "%d" stays as it is.
    EXPECT_EQ(hud.chat[0].second, u"Zuva Dominion locked Ravoro (%d%)");

    zones->OnContinentalLockUpdate(lock); // the same owner: nothing
    ContinentalLockUpdateMessage lifted(1, -1);
    // Lifting the lock tells the map, making two calls, but adds no chat line because no empire
    // has taken the zone.
    zones->OnContinentalLockUpdate(lifted);
    EXPECT_EQ(zones->GetZoneLockEmpire(1), -1);
    EXPECT_EQ(map.locks.size(), 2u);
    EXPECT_EQ(hud.chat.size(), 1u);

    hud.map = nullptr; // without the map window the state changes alone
    ContinentalLockUpdateMessage again(1, 0);
    zones->OnContinentalLockUpdate(again);
    EXPECT_EQ(zones->GetZoneLockEmpire(1), 0);
    EXPECT_EQ(hud.chat.size(), 1u);
}

TEST_F(ClientZoneDataTest, MessagesFromTheWireReachTheirRecords)
{
    BuildingInfo info;
    info.zoneId = 1;
    info.mapGuid = 2;
    info.ownership = 1;
    info.hackEmpire = -1;
    BuildingInfoUpdateMessage sent(info);
    // Packing and unpacking into a fresh message shows that the fields the manager reads survive
    // the wire form.
    sent.Pack();
    BuildingInfoUpdateMessage received;
    ASSERT_TRUE(received.UnpackFrom(sent.GetBytes(), sent.GetByteLength()));
    zones->OnBuildingInfoUpdate(received);
    EXPECT_EQ(Building(2).GetOwner(), 1);

    HotspotUpdateMessage spots(1);
    spots.AddHotSpot(4096.0f, 2048.0f);
    spots.Pack();
    HotspotUpdateMessage spotsReceived;
    ASSERT_TRUE(spotsReceived.UnpackFrom(spots.GetBytes(), spots.GetByteLength()));
    zones->OnHotSpotUpdate(spotsReceived);
    ASSERT_EQ(Shown(1), 2u);
    // The tolerance allows for rounding of the coordinate in its packed form.
    EXPECT_NEAR(static_cast<const OHI_UIOverlayImage*>(map.layers[1].GetFirstChild())->GetPosition().x,
                4096.0f, 0.01f);
}

// Zones whose maps are not installed are skipped and named in one line of data that is not there, not as
// errors; the initialisation goes on, and the hot spots of every zone are still taken.
TEST(ClientZoneDataMissingMapTest, HotSpotsAreTakenWhenAMapIsNotInstalled)
{
    testkit::DefinitionsFixture definitions;
    testkit::DiskFileDatabase files;
    files.Refresh();
    testkit::TestObjectManager objects(definitions.Database());
    ClientZoneDataManager zones(&objects, &files.parser);
    // The sink is in place before Initialize, so the lines that call logs are captured.
    testkit::CapturingLogSink log;
    EXPECT_TRUE(zones.Initialize());
    int named = 0;
    for (const testkit::LoggedLine& line : log.Lines()) {
        EXPECT_LT(line.level, LOG_ERROR) << line.text;
        // A result of 0 means the line starts with this text. The missing maps share one line, so
        // it must turn up exactly once.
        if (line.text.find("The contents of these maps are not in the data: map01, map02") == 0)
            ++named;
    }
    EXPECT_EQ(named, 1);
    HotspotUpdateMessage message(12);
    message.AddHotSpot(100.0f, 200.0f);
    message.AddHotSpot(300.0f, 400.0f);
    zones.OnHotSpotUpdate(message);
    // No HUD was set here, so the points have to be stored in the record without any map to draw
    // them on.
    const ClientZoneDataManager::HotSpotRecord* record = zones.FindHotSpotRecord(12);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->points.size(), 2u);
}

} // namespace

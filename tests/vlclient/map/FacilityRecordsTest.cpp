// Facility records and link lines on a window's continent maps: the items each kind of building gets, their
// colours, labels and visibility by the building's state, warp-gate selection icons, link colours by the
// owners of the ends, and the records' items when the maps go first or the records do.
#include "vlclient/map/LinkLine.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/MapWindowFixture.h"
#include "vlclient/map/OHI_UIOverlayLinePoint.h"
#include "vlclient/map/OHI_UIOverlayText.h"
#include "vlclient/map/WarpgateOverlayObject.h"

#include "vlclient/game/ZoneDataManager.h"

#include <memory>

namespace {

namespace names = MapLayerNames;

class FacilityRecordTest : public maptest::MapWindowTest {
protected:
    std::unique_ptr<WarpgateOverlayObject> Make(int32_t type, int32_t owner = -1, int32_t zone = 1,
                                                int32_t guid = 7)
    {
        BuildingInformation from;
        from.zoneId = zone;
        from.mapGuid = guid;
        from.buildingType = type;
        from.owner = owner;
        from.position = {1000.0f, 2000.0f, 0.0f};
        from.rotation[2] = 4096;
        return std::make_unique<WarpgateOverlayObject>(from, u"Name", u"Kind", &window);
    }
};

TEST_F(FacilityRecordTest, AFacilityGetsItsItemsInTheNamedLayersColouredByItsOwner)
{
    auto plant = Make(4, 1);
    ASSERT_TRUE(plant->IsInitialized());
    ASSERT_NE(plant->structureIcon, nullptr);
    EXPECT_EQ(plant->structureIcon->GetParent(), window.GetBuildingItemLayer(1, names::kStructure, false));
    EXPECT_EQ(plant->areaImage->GetParent(), window.GetBuildingItemLayer(1, names::kSoi, false));
    EXPECT_EQ(plant->nameText->GetParent(), window.GetBuildingTextLayer(1, names::kName, false));
    EXPECT_EQ(plant->levelText->GetParent(), window.GetBuildingTextLayer(1, names::kResource, false));
    // The picture's half size in world units, turned by minus the heading, in the owner's icon colour.
    EXPECT_EQ(plant->structureIcon->extentX1, 20.0f);
    EXPECT_EQ(plant->structureIcon->extentY0, -10.0f);
    EXPECT_TRUE(plant->structureIcon->rotatesWithMap);
    EXPECT_FLOAT_EQ(plant->structureIcon->spinAngle, -0.25f);
    EXPECT_EQ(plant->structureIcon->GetColor(), 0xD00404FFu);
    EXPECT_EQ(plant->areaImage->GetColor(), 0xB03030FFu);
    EXPECT_EQ(plant->areaImage->styleImage, window.GetTemplates().soiNC);
    EXPECT_EQ(plant->areaImage->extentX1, 10.0f); // the radius without a definition
    EXPECT_EQ(plant->nameText->text, u"Name");
    EXPECT_EQ(plant->subtitleText->text, u"Kind");
    // The hack icon: 0.4 of its 20 x 10 picture about the centre, moved by (-26, -13).
    EXPECT_FLOAT_EQ(plant->hackIcon->boundsX0, -30.0f);
    EXPECT_FLOAT_EQ(plant->hackIcon->boundsY1, -11.0f);
    // An empire outside 0..2 takes the palettes' last row and the neutral sphere.
    plant->SetOwner(7);
    EXPECT_EQ(plant->structureIcon->GetColor(), 0xD0BFFF73u);
    EXPECT_EQ(plant->areaImage->GetColor(), 0xB0BFFF73u);
    EXPECT_EQ(plant->areaImage->styleImage, window.GetTemplates().soi);
    // Large radius: the radius times its factor.
    plant->SetRadius(10.0f, 3.0f, true);
    EXPECT_EQ(plant->areaImage->extentX1, 30.0f);
    EXPECT_TRUE(plant->IsWithinRadius(1030.0f, 2000.0f));
    EXPECT_FALSE(plant->IsWithinRadius(1030.1f, 2000.0f));
}

TEST_F(FacilityRecordTest, StateIconsAndTheLevelTextFollowTheBuildingsState)
{
    auto plant = Make(4, 0);
    plant->SetResourceLevel(7);
    EXPECT_EQ(plant->levelText->text, u"70%");
    plant->levelText->text = u"marker";
    plant->SetResourceLevel(7); // unchanged: the text is not touched
    EXPECT_EQ(plant->levelText->text, u"marker");
    struct HackCase {
        int32_t hack;
        bool shown;
    };
    for (const HackCase& c :
         {HackCase{2, true}, HackCase{0, false}, HackCase{-1, false}, HackCase{1, true}}) {
        plant->SetHackEmpire(c.hack);
        EXPECT_EQ(plant->hackIcon->IsShown(), c.shown) << c.hack;
    }
    EXPECT_EQ(plant->hackIcon->GetColor(), 0xD00404FFu); // coloured by the hacking empire
    for (const int32_t state : {3, 0, 1}) {
        plant->SetGeneratorState(state);
        EXPECT_EQ(plant->generatorIcon->IsShown(), state != 0) << state;
    }
    EXPECT_TRUE(plant->spawnIcon->IsShown()); // a record starts with its tubes inactive (0)
    plant->SetSpawnTubesActive(true);
    EXPECT_FALSE(plant->spawnIcon->IsShown());
    plant->SetSpawnTubesActive(false);
    EXPECT_TRUE(plant->spawnIcon->IsShown());
}

TEST_F(FacilityRecordTest, KindsOfBuildingGetTheirOwnItems)
{
    auto tower = Make(12, 2);
    EXPECT_EQ(tower->structureIcon->GetParent(), window.GetBuildingItemLayer(1, names::kStructure, true));
    EXPECT_EQ(tower->spawnIcon->GetParent(), window.GetBuildingTextLayer(1, names::kSpawn, true));
    EXPECT_EQ(tower->hackIcon, nullptr);
    EXPECT_EQ(tower->levelText, nullptr);
    EXPECT_EQ(tower->areaImage->styleImage, window.GetTemplates().soi); // towers take the neutral sphere
    auto bridge = Make(10, 0);
    EXPECT_NE(bridge->structureIcon, nullptr);
    EXPECT_EQ(bridge->areaImage, nullptr);
    EXPECT_EQ(bridge->nameText, nullptr);
    auto meeting = Make(15, 0);
    EXPECT_NE(meeting->areaImage, nullptr);
    EXPECT_EQ(meeting->nameText, nullptr);
    // An unknown type draws no picture and keeps no colour of its own.
    auto unknown = Make(30, 0);
    EXPECT_EQ(unknown->structureIcon->styleImage, nullptr);
}

TEST_F(FacilityRecordTest, AWarpgateHasFourSelectionIconsOfWhichTheOwnersAloneIsShown)
{
    auto gate = Make(8, 2, 1, 42);
    EXPECT_EQ(gate->structureIcon->GetParent(), window.GetWarpgateLayer(1, names::kWarpgateStructure));
    EXPECT_FLOAT_EQ(gate->structureIcon->GetScale(), 2.0f);
    for (OHI_UIOverlayObject* none : std::initializer_list<OHI_UIOverlayObject*>{
             gate->areaImage, gate->hackIcon, gate->generatorIcon, gate->spawnIcon, gate->levelText})
        EXPECT_EQ(none, nullptr);
    ASSERT_EQ(gate->selectionIcons.size(), 4u);
    const auto shownEmpires = [&] {
        std::vector<int32_t> out;
        for (const auto& selection : gate->selectionIcons) {
            EXPECT_EQ(selection.icon->id, 42); // the map guid, never an address
            EXPECT_EQ(selection.icon->name, names::WarpgateMarker());
            EXPECT_EQ(selection.icon->GetParent(),
                      window.GetWarpgateLayer(1, names::WarpgateSelectionOfEmpire(selection.empire)));
            if (selection.icon->IsShown())
                out.push_back(selection.empire);
        }
        return out;
    };
    EXPECT_EQ(shownEmpires(), std::vector<int32_t>{2});
    gate->SetOwner(-1);
    EXPECT_EQ(shownEmpires(), std::vector<int32_t>{-1});
    // The selection rings: brackets shown only while selected.
    OHI_UIOverlayObject* ring = gate->selectionIcons[0].icon->GetFirstChild();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetColor(), 0x00000000u);
}

TEST_F(FacilityRecordTest, ASanctuaryColoursItsFacilitiesByItsOwner)
{
    // The NC sanctuary (11): a TR tech plant there shows NC's colour; a warp gate keeps its owner's.
    auto plant = Make(4, 0, 11);
    EXPECT_EQ(plant->structureIcon->GetColor(), 0xD00404FFu);
    auto gate = Make(8, -1, 11, 9);
    EXPECT_EQ(gate->structureIcon->GetColor(), 0xD0BFFF73u);
    // Unowned in the NC sanctuary: the NC icon shows; an NC-owned gate there too; a TR one shows none.
    std::vector<int32_t> shown;
    for (const auto& selection : gate->selectionIcons)
        if (selection.icon->IsShown())
            shown.push_back(selection.empire);
    EXPECT_EQ(shown, std::vector<int32_t>{1});
    gate->SetOwner(0);
    for (const auto& selection : gate->selectionIcons)
        EXPECT_FALSE(selection.icon->IsShown());
}

TEST_F(FacilityRecordTest, RecordsForgetTheirItemsWhenTheMapsGoAndRemoveThemWhenTheyGoFirst)
{
    auto first = Make(4, 0, 1, 1);
    auto second = Make(4, 0, 1, 2);
    OHI_UIOverlayLayer* labels = window.GetBuildingTextLayer(1, names::kName, false);
    EXPECT_EQ(labels->GetChildCount(), 4);
    second.reset();
    EXPECT_EQ(labels->GetChildCount(), 2);
    window.ClearContinentMaps();
    EXPECT_EQ(first->structureIcon, nullptr);
    EXPECT_TRUE(first->selectionIcons.empty());
    first->SetOwner(2); // stores the value only
    EXPECT_EQ(first->GetOwner(), 2);
    first.reset(); // touches no freed item
}

// The zone data is read before the HUD's map exists: records made without a window put their items on it
// when it comes, once.
TEST_F(FacilityRecordTest, ARecordMadeBeforeTheWindowPutsItsItemsOnItOnce)
{
    BuildingInformation from;
    from.zoneId = 1;
    from.mapGuid = 7;
    from.buildingType = 4;
    from.owner = 1;
    WarpgateOverlayObject plant(from, u"Name", u"Kind", nullptr);
    EXPECT_FALSE(plant.IsInitialized());
    EXPECT_EQ(plant.structureIcon, nullptr);
    plant.AttachMap(&window);
    ASSERT_TRUE(plant.IsInitialized());
    ASSERT_NE(plant.structureIcon, nullptr);
    EXPECT_EQ(plant.structureIcon->GetParent(), window.GetBuildingItemLayer(1, names::kStructure, false));
    EXPECT_EQ(plant.structureIcon->GetColor(), 0xD00404FFu);
    OHI_UIOverlayObject* first = plant.structureIcon;
    plant.AttachMap(&window);
    EXPECT_EQ(plant.structureIcon, first);
    EXPECT_EQ(window.GetBuildingItemLayer(1, names::kStructure, false)->GetChildCount(), 1);
}

class LinkLineTest : public maptest::MapWindowTest {
protected:
    LinkLineTest()
    {
        zones.Initialize();
        for (const auto& [guid, type] : {std::pair{1, 4}, {2, 4}, {3, 8}})
            zones.AddGenericBuildingInformation(1, guid, type)->position = {float(guid) * 100.0f, 0.0f, 0.0f};
        zones.AddGenericBuildingInformation(2, 5, 8);
    }
    void Own(int32_t zone, int32_t guid, int32_t empire) { zones.FindBuilding(zone, guid)->SetOwner(empire); }

    ZoneDataManager zones;
};

TEST_F(LinkLineTest, TheLineIsDrawnOnceWithABorderAndColouredByTheOwnersOfItsEnds)
{
    Own(1, 1, 1);
    Own(1, 2, 1);
    LinkLine line(BuildingLink(1, 1, 2), &zones, &window);
    OHI_UIOverlayLayer* layer = window.GetOverlayLayer(1, names::kBuildingLink);
    ASSERT_EQ(layer->GetChildCount(), 4);
    ASSERT_NE(line.foreground1, nullptr);
    EXPECT_EQ(line.GetColor(), 0xD00404FFu);
    EXPECT_EQ(line.foreground2->GetColor(), 0xD00404FFu);
    EXPECT_TRUE(line.foreground1->lineStart);
    EXPECT_EQ(line.foreground1->minWidth, 4.0f);
    // The border line lies below the foreground: the last child is the first point added.
    auto* border = static_cast<OHI_UIOverlayLinePoint*>(layer->GetLastChild());
    EXPECT_EQ(border->GetColor(), 0xD0000000u);
    EXPECT_EQ(border->minWidth, 8.0f);
    EXPECT_EQ(border->position.x, 100.0f);

    struct Case {
        int32_t a, b, player;
        uint32_t color;
    };
    for (const Case& c : {Case{0, 2, 2, 0xD0FFFF00}, Case{0, 2, 1, 0xD0CBCBCB}, Case{0, 2, -1, 0xD0CBCBCB},
                          Case{-1, -1, 0, 0xD0CBCBCB}, Case{2, 2, 0, 0xD09400CB}}) {
        Own(1, 1, c.a);
        Own(1, 2, c.b);
        window.mStoredEmpire = c.player;
        line.Refresh();
        EXPECT_EQ(line.GetColor(), c.color) << c.a << " " << c.b << " " << c.player;
        EXPECT_EQ(line.foreground1->GetColor(), c.color);
    }
}

TEST_F(LinkLineTest, ALinkThroughAWarpgateTakesTheFarBuildingsOwner)
{
    BuildingLink through(1, 3, 1);
    through.remoteZone = 2;
    through.remoteGuid = 5;
    Own(1, 3, 0);
    Own(1, 1, 1);
    Own(2, 5, 1);
    LinkLine line(through, &zones, &window);
    EXPECT_EQ(line.GetColor(), 0xD00404FFu); // the gate end counts as the far NC building
    // A link to a building that does not exist draws nothing.
    LinkLine broken(BuildingLink(1, 1, 99), &zones, &window);
    EXPECT_EQ(broken.foreground1, nullptr);
    broken.Refresh();
}

TEST_F(LinkLineTest, ALinkMadeBeforeTheWindowDrawsWhenAttachedOnce)
{
    Own(1, 1, 1);
    Own(1, 2, 1);
    LinkLine line(BuildingLink(1, 1, 2), &zones);
    EXPECT_EQ(line.foreground1, nullptr);
    line.AttachMap(&window);
    line.AttachMap(&window);
    EXPECT_EQ(window.GetOverlayLayer(1, names::kBuildingLink)->GetChildCount(), 4);
    ASSERT_NE(line.foreground1, nullptr);
    EXPECT_EQ(line.foreground1->GetColor(), 0xD00404FFu);
}

} // namespace

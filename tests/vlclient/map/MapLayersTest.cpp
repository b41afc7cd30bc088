// The overhead map window's continent maps from markup: the layer tree of every continent, its lookups, the
// visibility rules of the continent and global views and of warp-gate selection, and the templates.
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/MapWindowFixture.h"

#include "ui/widgets/UIImageStyle.h"

#include <string>
#include <vector>

namespace {

using maptest::MapWindowTest;
namespace names = MapLayerNames;

// Lists direct children only, in sibling order, so one comparison checks the names, their number
// and their stacking.
std::vector<std::string> ChildNames(const OHI_UIOverlayObject* parent)
{
    std::vector<std::string> out;
    for (const OHI_UIOverlayObject* child = parent->GetFirstChild(); child; child = child->GetNextSibling())
        out.push_back(child->name.Text());
    return out;
}

// Reads the layer's ownership flag, which can be checked while the layer is still empty.
bool Owns(const OHI_UIOverlayObject* item)
{
    return (item->GetFlags() & OHI_UIOverlayObject::kOwnsChildren) != 0;
}

TEST_F(MapWindowTest, EveryContinentWidgetGetsTheFifteenLayersInOrderWithTheirOwnership)
{
    OHI_UIOverlayMap* map = window.GetContinentMap(1);
    ASSERT_NE(map, nullptr);
    // Continents 1 and 11 each have a widget and must not share a map, or a marker put on one
    // would appear on both.
    EXPECT_NE(map, window.GetContinentMap(11));
    EXPECT_EQ(Widget("Ravoro")->GetOverlayMap(), map);
    // The first child is the top-most: the last one added.
    const std::vector<std::string> topDown = {
        "top_weather",   "top_squad",    "top_tower_text", "top_building_text", "top_respawn",
        "top_droppod",   "top_waypoint", "top_battleplan", "top_hotspot",       "top_command",
        "top_equipment", "top_tower",    "top_building",   "top_warpgate",      "top_building_link"};
    EXPECT_EQ(ChildNames(map), topDown);
    // The window keeps its player marker in mPlayerMarker and moves it from one squad layer to
    // another, so that marker must not belong to the layer it happens to lie in.
    for (const char* notOwning : {"top_battleplan", "top_waypoint", "top_squad"})
        EXPECT_FALSE(Owns(map->FindSubLayer(InternedName(notOwning)))) << notOwning;
    EXPECT_TRUE(Owns(map->FindSubLayer(InternedName("top_respawn"))));
    OHI_UIOverlayLayer* equipment = window.GetOverlayLayer(1, names::kEquipment);
    // Read top-most first as well: the two range layers come last, so they lie beneath the item
    // layers and cannot cover them.
    EXPECT_EQ(ChildNames(equipment),
              (std::vector<std::string>{"equipment_hemine", "equipment_boomer", "equipment_spitfire",
                                        "equipment_motion_detector", "equipment_spitfire_range",
                                        "equipment_motion_detector_range"}));
    EXPECT_TRUE(Owns(equipment->GetFirstChild()));
    EXPECT_EQ(ChildNames(window.GetOverlayLayer(1, names::kTowerText)),
              (std::vector<std::string>{"building_name", "building_resource", "building_spawn",
                                        "building_hack", "building_generator"}));
    // A widget without "ContinentId" gets no map; a continent without a widget takes the default map,
    // which has only the squad layer.
    EXPECT_EQ(Widget("Nameless")->GetOverlayMap(), nullptr);
    // Counts the maps made for widgets, those of continents 1 and 11. The default map is held
    // apart in mDefaultMap.
    EXPECT_EQ(window.mAllMaps.size(), 2u);
    EXPECT_EQ(window.GetContinentMap(5), window.mDefaultMap.get());
    // The last name is the bottom layer, the first one added, so this check holds even with other
    // layers above it.
    EXPECT_EQ(ChildNames(window.mDefaultMap.get()).back(), "top_squad");
    EXPECT_NE(window.GetOverlayLayer(5, names::kSquad), nullptr);
    EXPECT_EQ(window.GetOverlayLayer(5, names::kBuilding), nullptr);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(MapWindowTest, LayerGettersFindTheSubLayersAndRefuseIndicesOutOfRange)
{
    // The last argument chooses between towers and buildings. Both have a sub-layer called
    // building_soi, so the parent has to be compared, as the name would not tell them apart.
    EXPECT_EQ(window.GetBuildingItemLayer(1, names::kSoi, true)->GetParent(),
              window.GetOverlayLayer(1, names::kTower));
    EXPECT_STREQ(window.GetBuildingTextLayer(1, names::kResource, false)->name.Text(), "building_resource");
    EXPECT_STREQ(window.GetCommandLayer(1, names::kEnemy)->name.Text(), "command_enemy");
    EXPECT_STREQ(window.GetEquipmentLayer(1, names::kSpitfireRange)->name.Text(), "equipment_spitfire_range");
    EXPECT_STREQ(window.GetWarpgateLayer(1, names::kSelectionNC)->name.Text(), "warpgate_selection_nc");
    // Apart from -1, each index here is the first one past the end: fifteen layers are numbered 0
    // to 14, so 15 gives null, and six equipment sub-layers make 6 the first bad index.
    EXPECT_EQ(window.GetOverlayLayer(1, 15), nullptr);
    EXPECT_EQ(window.GetOverlayLayer(1, -1), nullptr);
    EXPECT_EQ(window.GetBuildingItemLayer(1, 2, false), nullptr);
    EXPECT_EQ(window.GetBuildingTextLayer(1, 5, true), nullptr);
    EXPECT_EQ(window.GetCommandLayer(1, 2), nullptr);
    EXPECT_EQ(window.GetEquipmentLayer(1, 6), nullptr);
    EXPECT_EQ(window.GetWarpgateLayer(1, 5), nullptr);
    // Neither call has an expectation after it; the test is that both return without touching a
    // layer.
    window.SetLayerShown(nullptr, names::kTower, false); // no map: nothing
    window.SetLayerShown(window.GetContinentMap(1), 15, false);
}

TEST_F(MapWindowTest, TheContinentViewShowsLayersByZoomFilterAndContinent)
{
    struct Case {
        int32_t zoom;
        int32_t continent;
        bool towers, equipment, weather;
    };
    // Towers from level 5; equipment only on the player's continent (1) from level 6; weather only at 0.
    for (const Case& c :
         {Case{0, 1, false, false, true}, Case{4, 1, false, false, false}, Case{5, 1, true, false, false},
          Case{6, 1, true, true, false}, Case{7, 11, true, false, false}}) {
        // The fields are written directly, so nothing changes on the maps until RefreshLayers
        // applies them.
        window.mZoomLevel = c.zoom;
        window.mContinent = c.continent;
        window.RefreshLayers();
        // Both maps must give the same answer, because the rule looks at the continent the window
        // shows and not at the map being set. With zoom 6 and continent 1, equipment is shown on
        // the map of 11 too; with zoom 7 and continent 11, it is hidden even on the map of 1.
        for (int32_t continent : {1, 11}) {
            SCOPED_TRACE("zoom " + std::to_string(c.zoom) + " continent " + std::to_string(continent));
            EXPECT_EQ(Shown(continent, "top_tower"), c.towers);
            EXPECT_EQ(Shown(continent, "top_tower_text"), c.towers);
            EXPECT_EQ(Shown(continent, "top_equipment"), c.equipment);
            EXPECT_EQ(Shown(continent, "top_weather"), c.weather);
            EXPECT_TRUE(Shown(continent, "top_building"));
            EXPECT_TRUE(Shown(continent, "top_building.building_structure"));
        }
    }
    // Filters: without links no spheres of influence; without state texts no hack icons; squad markers
    // follow their bit; the command layer needs commander mode.
    window.mLayerMask = 0x1FFF & ~(HUDOverheadMap::kFilterLinks | HUDOverheadMap::kFilterStateTexts |
                                   HUDOverheadMap::kFilterSquad);
    window.RefreshLayers();
    EXPECT_FALSE(Shown(1, "top_building_link"));
    // The loop's last row left the zoom at 7, where towers are allowed, so it is the links filter
    // that hides their spheres.
    EXPECT_FALSE(Shown(1, "top_tower.building_soi"));
    EXPECT_FALSE(Shown(1, "top_building_text.building_hack"));
    // The state filter works on single sub-layers: the hack icons go while the names in the same
    // text layer stay.
    EXPECT_TRUE(Shown(1, "top_building_text.building_name"));
    EXPECT_FALSE(Shown(1, "top_squad"));
    EXPECT_FALSE(Shown(1, "top_command"));
    EXPECT_FALSE(Shown(1, "top_droppod"));
    window.mModes = HUDOverheadMap::kModeCommander;
    window.RefreshLayers();
    // The mode opens the command layer itself, while its friendly sub-layer has a condition of its
    // own.
    EXPECT_TRUE(Shown(1, "top_command"));
    EXPECT_FALSE(Shown(1, "top_command.command_friendly")); // no player object
}

TEST_F(MapWindowTest, TheGlobalViewKeepsOnlyBuildingsAndTheirSpheres)
{
    // A visible global page is what puts the window in the global view, so the page must be set
    // and shown before the refresh.
    window.mGlobalPage = global;
    global->SetVisible(true);
    // In the continent view, zoom 6 on continent 1 would show both towers and equipment, so their
    // absence below is due to the global view alone.
    window.mZoomLevel = 6;
    window.mContinent = 1;
    window.RefreshLayers();
    EXPECT_TRUE(Shown(1, "top_building"));
    EXPECT_TRUE(Shown(1, "top_building.building_soi"));
    EXPECT_FALSE(Shown(1, "top_building.building_structure"));
    for (const char* hidden :
         {"top_building_link", "top_building_text", "top_command", "top_droppod", "top_equipment",
          "top_tower", "top_tower_text", "top_weather", "top_battleplan", "top_warpgate", "top_respawn"})
        EXPECT_FALSE(Shown(11, hidden)) << hidden;
    EXPECT_TRUE(Page("OverheadMap.GlobalMap.Text")->IsVisible());
}

TEST_F(MapWindowTest, WarpgateSelectionShowsOnlyThePlayersEmpireSubLayer)
{
    // The fixture has no player object, so the empire comes from this stored value; 1 selects the
    // _nc sub-layer.
    window.mStoredEmpire = 1;
    window.RefreshLayers();
    // The state without the mode is checked first, to prove that the mode swaps the ordinary gate
    // structures for the selection icons.
    EXPECT_TRUE(Shown(1, "top_warpgate.warpgate_structure"));
    EXPECT_FALSE(Shown(1, "top_warpgate.warpgate_selection"));
    window.mModes = HUDOverheadMap::kModeWarpgate;
    window.RefreshLayers();
    EXPECT_TRUE(Shown(1, "top_warpgate"));
    EXPECT_FALSE(Shown(1, "top_warpgate.warpgate_structure"));
    EXPECT_TRUE(Shown(1, "top_warpgate.warpgate_selection"));
    EXPECT_TRUE(Shown(1, "top_warpgate.warpgate_selection_nc"));
    EXPECT_FALSE(Shown(1, "top_warpgate.warpgate_selection_tr"));
    EXPECT_FALSE(Shown(1, "top_warpgate.warpgate_selection_vs"));
    // Respawn markers show only in respawn selection.
    EXPECT_FALSE(Shown(1, "top_respawn"));
    // The assignment replaces the warp-gate mode rather than adding to it, so respawn selection is
    // the only mode set here.
    window.mModes = HUDOverheadMap::kModeRespawnSelection;
    window.RefreshLayers();
    EXPECT_TRUE(Shown(1, "top_respawn"));
}

TEST_F(MapWindowTest, TemplatesBindTheirChildrenAndLeaveMissingOnesNull)
{
    const MapTemplates& templates = window.GetTemplates();
    ASSERT_NE(templates.hack, nullptr);
    EXPECT_EQ(templates.hack->GetWidth(), 20);
    EXPECT_NE(templates.textMedium.style, nullptr);
    EXPECT_EQ(templates.generator, templates.soi); // one style behind both
    // A template without a child in the markup stays null and its getter passes that null on, so
    // callers must check before using the image.
    EXPECT_EQ(templates.hotSpot, nullptr);
    EXPECT_EQ(window.GetHotSpotImage(), nullptr);
    // Building images are looked up by type number. A type without a child and a number outside
    // the types both give null, so the result does not tell the two apart.
    EXPECT_EQ(templates.GetBuildingImage(4)->GetWidth(), 40);
    EXPECT_EQ(templates.GetBuildingImage(1), nullptr);  // no child for the amp station
    EXPECT_EQ(templates.GetBuildingImage(99), nullptr); // no such type
    window.ClearTemplates();
    EXPECT_EQ(window.GetTemplates().hack, nullptr);
    // Type 4 had an image before the call, so this shows that clearing empties the building images
    // as well as the named templates.
    EXPECT_EQ(window.GetTemplates().GetBuildingImage(4), nullptr);
}

} // namespace

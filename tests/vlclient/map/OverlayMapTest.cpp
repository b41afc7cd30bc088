// Overlay maps and layers: the tiles a map definition gives, the view the owner's zoom, centre, level and
// turn give, the engine state the map draws in, and sub-layers found by name.
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/map/OHI_UIOverlayMap.h"
#include "vlclient/map/OHI_UIOverlayMapTile.h"

#include "game_objects/definitions/ObjectProperties.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

// The map's properties as a definition holds them, by key.
std::unique_ptr<ObjectProperties> Definition(const std::map<std::string, std::string>& values)
{
    // Keys are turned into InternedName and values stay text, so the parsing of numbers and flags
    // is exercised as part of ApplyDefinition.
    auto definition = std::make_unique<ObjectProperties>();
    for (const auto& [key, text] : values)
        definition->SetProperty(InternedName(key.c_str()), text.c_str());
    return definition;
}

// Walks one level from its first child along the sibling links. The static_cast is unchecked, so
// this helper is valid just for levels whose children are all OHI_UIOverlayMapTile.
std::vector<OHI_UIOverlayMapTile*> Tiles(const OHI_UIOverlayMap& map, int32_t level)
{
    std::vector<OHI_UIOverlayMapTile*> tiles;
    for (OHI_UIOverlayObject* item = map.GetLevel(level)->GetFirstChild(); item;
         item = item->GetNextSibling())
        tiles.push_back(static_cast<OHI_UIOverlayMapTile*>(item));
    return tiles;
}

// Searches level 1 alone, the level cut into several tiles, and returns null when no tile carries
// the name. Callers that expect a tile must assert on the result before reading it.
OHI_UIOverlayMapTile* TileNamed(const OHI_UIOverlayMap& map, const char* name)
{
    for (OHI_UIOverlayMapTile* tile : Tiles(map, 1))
        if (tile->materialName == InternedName(name))
            return tile;
    return nullptr;
}

TEST(OverlayMapTest, TheDefinitionGivesTheSizeTheWrapAndTheTiles)
{
    testkit::CapturingLogSink log;
    OHI_UIOverlayMap map;
    map.mapName = "ishundar";
    // The definition is a temporary that dies at the end of this statement, so the checks below
    // read nothing but the map.
    map.ApplyDefinition(
        Definition({{"mapWidth", "4096"}, {"mapHeight", "8192"}, {"mapMediumResScaleFactor", "2"}}).get());
    EXPECT_EQ(map.mapWidth, 4096.0f);
    EXPECT_EQ(map.mapHeight, 8192.0f);
    // With a factor of 2 a tile covers 1024 units a side: 4096 / 1024 = 4 columns and 8192 / 1024
    // = 8 rows, 32 tiles in all.
    ASSERT_EQ(Tiles(map, 1).size(), 32u);
    // Column 1, row 2: x from 1024 to 2048, y from 2048 to 3072, its picture's top row on the south edge.
    OHI_UIOverlayMapTile* tile = TileNamed(map, "ui_ishundarc_01_02");
    ASSERT_NE(tile, nullptr);
    // The position is the tile's middle and the extents are offsets from it: 1536 - 512 = 1024 is
    // the west edge and 1536 + 512 = 2048 the east edge.
    EXPECT_EQ(tile->position.x, 1536.0f);
    EXPECT_EQ(tile->position.y, 2560.0f);
    EXPECT_EQ(tile->extentX0, -512.0f);
    EXPECT_EQ(tile->extentX1, 512.0f);
    EXPECT_EQ(tile->extentY0, 512.0f);
    EXPECT_EQ(tile->extentY1, -512.0f);
    EXPECT_TRUE(tile->rotatesWithMap);
    // Being disabled keeps a tile out of picks that ask for enabled items, while it can still be
    // drawn.
    EXPECT_FALSE(tile->IsEnabled());
    // Names count columns and rows from zero, so 03_07 is the last of the 4 by 8 tiles and column
    // 04 does not exist.
    EXPECT_NE(TileNamed(map, "ui_ishundarc_03_07"), nullptr);
    EXPECT_EQ(TileNamed(map, "ui_ishundarc_04_00"), nullptr);
    // The whole-map picture runs south to north.
    ASSERT_EQ(Tiles(map, 0).size(), 1u);
    const OHI_UIOverlayMapTile& whole = *Tiles(map, 0)[0];
    EXPECT_EQ(whole.materialName, InternedName("ui_ishundarg"));
    EXPECT_EQ(whole.position.x, 2048.0f);
    // Half the map height, 8192 / 2, with the opposite sign to the small tiles' extentY0: the two
    // levels lay their pictures out in opposite vertical directions.
    EXPECT_EQ(whole.extentY0, -4096.0f);
    EXPECT_TRUE(log.Lines().empty());

    struct Case {
        const char* text;
        bool wraps;
    } wraps[] = {{"1", true}, {"TRUE", true}, {"true", true}, {"yes", false}, {"0", false}, {"", false}};
    // One map takes all the cases in turn. Since "yes" comes right after "true", it also proves
    // that a value not recognised clears a flag set earlier instead of leaving it.
    for (const Case& c : wraps) {
        map.ApplyDefinition(Definition({{"mapPositionsWrap", c.text}}).get());
        EXPECT_EQ(map.positionsWrap, c.wraps) << c.text;
    }
}

// Each case holds a single bad property, so exactly one log line is expected. The last width does
// not fit in 32 bits and must be refused, not wrapped to some valid size. The 16 tiles follow from
// the defaults: 8192 / 2048 = 4 each way.
TEST(OverlayMapTest, PropertiesOutOfRangeKeepTheDefaultsWithALogLine)
{
    for (const auto& values :
         std::vector<std::map<std::string, std::string>>{{{"mapMediumResScaleFactor", "0"}},
                                                         {{"mapMediumResScaleFactor", "17"}},
                                                         {{"mapWidth", "70000"}},
                                                         {{"mapHeight", "0"}},
                                                         {{"mapWidth", "-4096"}},
                                                         {{"mapWidth", "99999999999"}}}) {
        // The sink and the map are made afresh for each case, so lines logged or sizes set by one
        // case cannot count towards the next.
        testkit::CapturingLogSink log;
        OHI_UIOverlayMap map;
        map.ApplyDefinition(Definition(values).get());
        SCOPED_TRACE(values.begin()->first + " " + values.begin()->second);
        EXPECT_EQ(map.mapWidth, 8192.0f);
        EXPECT_EQ(map.mapHeight, 8192.0f);
        EXPECT_EQ(Tiles(map, 1).size(), 16u);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

TEST(OverlayMapTest, SetMapNameReadsTheNamedDefinitionOnceAndKeepsTheTilesForTheSameName)
{
    testkit::DefinitionsFixture definitions;
    definitions.Define("searhus").Set("mapWidth", "2048").Set("mapHeight", "4096");
    // Built on the fixture's database and declared after it, so it is destroyed first.
    testkit::TestObjectManager objects(definitions.Database(), true);
    OHI_UIOverlayMap map;
    EXPECT_TRUE(map.SetMapName("searhus"));
    EXPECT_EQ(map.mapWidth, 2048.0f);
    EXPECT_EQ(map.mapHeight, 4096.0f);
    const std::vector<OHI_UIOverlayMapTile*> tiles = Tiles(map, 1);
    // At the default tile size of 2048 units, a 2048 by 4096 map is one column of two rows.
    EXPECT_EQ(tiles.size(), 2u);
    EXPECT_FALSE(map.SetMapName("searhus"));
    // Compares the tile pointers, not just their number, to show that asking for the same name
    // again leaves the existing tiles in place.
    EXPECT_EQ(Tiles(map, 1), tiles);
    // A map without a definition is 8192 units square.
    EXPECT_TRUE(map.SetMapName("nowhere"));
    // The previous map was 2048 wide, so this also shows that a missing definition resets the size
    // and does not keep the last one.
    EXPECT_EQ(map.mapWidth, 8192.0f);
}

// A 400 x 200 rectangle at (100, 50) on an 8192 x 8192 map.
class OverlayMapViewTest : public ::testing::Test {
protected:
    // A null definition gives the default 8192 by 8192 map. The rectangle is left, top, right,
    // bottom, which puts its middle at pixel (300, 150).
    OverlayMapViewTest()
    {
        map.ApplyDefinition(nullptr);
        map.screenRect = {100, 50, 500, 250};
    }
    OHI_UIOverlayMap map;
};

// Zoom is world units per pixel, so a larger number shows more of the map. The fit zoom is the
// larger of 8192 / 400 and 8192 / 200, here 40.96, so that the whole map fits in the shorter
// direction too. UpdateView writes the limited zoom and centre back into the map's own fields as
// well as into the context.
TEST_F(OverlayMapViewTest, LevelZeroShowsTheWholeMapCentredAndLevelOneNeverZoomsOutPastIt)
{
    map.zoom = 5.0f;
    map.centerX = 100.0f;
    map.UpdateView();
    EXPECT_FLOAT_EQ(map.fitZoom, 8192.0f / 200.0f);
    EXPECT_EQ(map.zoom, map.fitZoom);
    EXPECT_EQ(map.context.worldCenterX, 4096.0f);
    EXPECT_EQ(map.context.worldCenterY, 4096.0f);

    // On level 1 the owner's zoom counts: 5 is below 40.96 and is kept, giving 1 / 5 = 0.2 pixels
    // per unit, while 100 is cut back to the fit zoom.
    map.currentLevel = 1;
    map.zoom = 5.0f;
    map.centerX = 1000.0f;
    map.centerY = 2000.0f;
    map.UpdateView();
    EXPECT_EQ(map.zoom, 5.0f);
    EXPECT_EQ(map.context.pixelsPerUnit, 0.2f);
    EXPECT_EQ(map.context.worldCenterX, 1000.0f);
    map.zoom = 100.0f;
    map.UpdateView();
    EXPECT_EQ(map.zoom, map.fitZoom);

    // The centre is held within the map, 0 to 8192 on each axis, so each coordinate stops at the
    // nearest edge.
    map.centerX = -100.0f;
    map.centerY = 9000.0f;
    map.UpdateView();
    EXPECT_EQ(map.centerX, 0.0f);
    EXPECT_EQ(map.centerY, 8192.0f);
    EXPECT_EQ(map.context.worldCenterY, 8192.0f);

    // Left equals right, so the width is zero. The fit zoom falls back to 1 because dividing by
    // that width would give no usable number.
    map.screenRect = {10, 10, 10, 300};
    map.UpdateView();
    EXPECT_EQ(map.fitZoom, 1.0f);
}

// Rotation is counted in whole turns, so 0.25 is 90 degrees. At zoom 1 a world unit is a pixel,
// which lets the distances below be read directly.
TEST_F(OverlayMapViewTest, AQuarterTurnTurnsTheMapAboutItsRectangleWhileUprightIconsStayUpright)
{
    map.currentLevel = 1;
    map.zoom = 1.0f;
    map.centerX = 1000.0f;
    map.centerY = 1000.0f;
    map.rotation = 0.25f;
    auto* icon = new OHI_UIOverlayImage(&map);
    icon->SetPosition({1050, 1000});
    icon->SetBounds(-5, -5, 5, 5);
    map.UpdateView();
    // Starts as a blank context; ApplyTreeTransforms fills it with the transforms the icon is
    // drawn under, and GetScreenQuad then needs that result.
    OverlayContext walk;
    icon->ApplyTreeTransforms(walk);
    OverlayQuad quad;
    icon->GetScreenQuad(walk, quad);
    // 50 units east of the centre (300, 150) turns a quarter clockwise to 50 pixels below it.
    const OverlayPoint centre{(quad.corners[0].x + quad.corners[2].x) / 2,
                              (quad.corners[0].y + quad.corners[2].y) / 2};
    EXPECT_NEAR(centre.x, 300.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 200.0f, 1e-3f);
    // Corner 0 is still 5 pixels left of and above the icon's middle. Had the icon turned with the
    // map, this corner would have moved to (305, 195).
    EXPECT_NEAR(quad.corners[0].x, 295.0f, 1e-3f);
    EXPECT_NEAR(quad.corners[0].y, 195.0f, 1e-3f);
    EXPECT_NEAR(quad.corners[2].x, 305.0f, 1e-3f);
    EXPECT_NEAR(quad.corners[2].y, 205.0f, 1e-3f);
    // Picking goes through the same turn.
    EXPECT_EQ(map.FindItemAt({300, 200}, false, OHI_UIOverlayImage::ClassName()), icon);
}

// An icon with the same name sits in the tree from the start, so a lookup by name alone would
// return an object of the wrong class. GetOrCreateSubLayer has to pass over it and make a real
// layer.
TEST(OverlayLayerTest, ASubLayerIsFoundOnlyAmongLayersAndMadeWhenMissing)
{
    OHI_UIOverlayLayer root;
    auto* icon = new OHI_UIOverlayImage(&root);
    icon->name = InternedName("top_building");
    EXPECT_EQ(root.FindSubLayer(InternedName("top_building")), nullptr);
    OHI_UIOverlayLayer* layer = root.GetOrCreateSubLayer(InternedName("top_building"), false);
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(static_cast<OHI_UIOverlayObject*>(layer), icon);
    // First child means topmost, so the new layer lies above the icon.
    EXPECT_EQ(root.GetFirstChild(), layer);
    EXPECT_FALSE(layer->GetFlags() & OHI_UIOverlayObject::kOwnsChildren);
    // The name now finds the layer made above, so the second call returns that one and adds no
    // duplicate.
    EXPECT_EQ(root.GetOrCreateSubLayer(InternedName("top_building"), true), layer);
    root.SetSubLayerShown(InternedName("top_building"), false);
    EXPECT_FALSE(layer->IsShown());
    EXPECT_TRUE(icon->IsShown());
    // A layer refuses selection, unlike the items it holds.
    layer->SetSelected(true);
    EXPECT_FALSE(layer->IsSelected());

    OHI_UIOverlayMap map;
    EXPECT_TRUE(map.IsA(OHI_UIOverlayLayer::ClassName()));
}

} // namespace

// Terrain surfaces on files written by our own writers and read through the file database: the tile cache,
// the cell rules, the effect codes, the dominant and nearby surfaces, and refused or malformed files.
#include "vlengine/TerrainSurfaces.h"

#include "testkit/CapturingLogSink.h"
#include "testkit/DiskFileDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A map "map07" whose names list is written on construction; tiles are added with AddTile.
class SurfaceFiles {
public:
    explicit SurfaceFiles(const std::vector<std::string>& names, const std::string& map = "map07")
        : m_map(map)
    {
        EXPECT_TRUE(TerrainSurfaces::WriteNames(files.directory.File(map), names));
    }
    // A tile at its column and row with every cell set to (primary, secondary, word).
    SurfaceTile& AddTile(int32_t column, int32_t row, uint8_t primary = 1, uint8_t secondary = 0,
                         uint16_t word = 0)
    {
        auto tile = std::make_unique<SurfaceTile>();
        tile->originX = column * 256;
        tile->originY = row * 256;
        for (int32_t r = 0; r < 128; ++r)
            for (int32_t c = 0; c < 128; ++c)
                SetCell(*tile, c, r, primary, secondary, word);
        m_tiles.push_back({column, row, std::move(tile)});
        return *m_tiles.back().tile;
    }
    static void SetCell(SurfaceTile& tile, int32_t column, int32_t row, uint8_t primary,
                        uint8_t secondary = 0, uint16_t word = 0)
    {
        uint8_t* cell = tile.CellAtIndex(column, row);
        cell[0] = primary;
        cell[1] = secondary;
        cell[2] = uint8_t(word & 0xFF);
        cell[3] = uint8_t(word >> 8);
    }
    // Writes every tile and loads the map into a fresh surfaces object.
    std::unique_ptr<TerrainSurfaces> Load()
    {
        for (const Tile& tile : m_tiles) {
            const std::string name = TerrainSurfaces::TileFileName(m_map.c_str(), tile.column, tile.row);
            EXPECT_TRUE(tile.tile->Write(files.directory.File(name.substr(0, name.size() - 4))));
        }
        files.Refresh();
        auto surfaces = std::make_unique<TerrainSurfaces>();
        surfaces->Load(m_map.c_str());
        return surfaces;
    }

    testkit::DiskFileDatabase files;

private:
    struct Tile {
        int32_t column;
        int32_t row;
        std::unique_ptr<SurfaceTile> tile;
    };
    std::string m_map;
    std::vector<Tile> m_tiles;
};

int32_t PrimaryAt(TerrainSurfaces& surfaces, int32_t x, int32_t y)
{
    int32_t kind = -1;
    const uint8_t* cell = surfaces.SurfaceAt(x, y, kind);
    return cell != nullptr ? cell[0] : 0;
}

TEST(TerrainSurfacesTest, QueryReadsItsTileOnceAndAnswersCellsWithTheirKinds)
{
    SurfaceFiles map({"grass", "base", "road", "lakebed"});
    SurfaceTile& tile = map.AddTile(1, 2, 1);
    // (300, 700) is cell (22, 94) of tile 0102; (302, 700) the next one.
    SurfaceFiles::SetCell(tile, 23, 94, 2);
    SurfaceFiles::SetCell(tile, 24, 94, 3);
    SurfaceFiles::SetCell(tile, 25, 94, 4);
    SurfaceFiles::SetCell(tile, 26, 94, 0, 3); // only a secondary surface
    auto surfaces = map.Load();
    ASSERT_TRUE(surfaces->Enabled());
    EXPECT_EQ(2, surfaces->Version());
    EXPECT_EQ("map070102.srf", TerrainSurfaces::TileFileName("map07", 1, 2));

    struct Case {
        int32_t x, y, primary, kind;
    } cases[] = {{300, 700, 1, 0}, {302, 700, 2, 1}, {304, 701, 3, 2}, {307, 700, 4, 3}, {308, 700, 0, 0}};
    for (const Case& c : cases) {
        int32_t kind = -1;
        const uint8_t* cell = surfaces->SurfaceAt(c.x, c.y, kind);
        EXPECT_EQ(c.primary, cell != nullptr ? cell[0] : 0) << c.x;
        if (cell != nullptr) {
            EXPECT_EQ(c.kind, kind) << c.x;
        }
    }
    EXPECT_EQ(1, surfaces->TileReads());
    EXPECT_EQ(1u, surfaces->CachedTileCount());
    // A tile without a file is remembered and never read again; points off the map read nothing.
    EXPECT_EQ(0, PrimaryAt(*surfaces, 10, 10));
    EXPECT_EQ(0, PrimaryAt(*surfaces, 20, 20));
    EXPECT_EQ(0, PrimaryAt(*surfaces, 8192, 100));
    EXPECT_EQ(0, PrimaryAt(*surfaces, -300, 100));
    EXPECT_EQ(1, surfaces->TileReads());
    EXPECT_EQ(2u, surfaces->CachedTileCount());

    EXPECT_STREQ("base", surfaces->GetName(1).Text());
    EXPECT_STREQ("null", surfaces->GetName(4).Text());
    EXPECT_STREQ("null", surfaces->GetName(-1).Text());
    EXPECT_TRUE(surfaces->IsBase(302.4f, 699.6f));
    EXPECT_TRUE(surfaces->IsRoad(304.0f, 700.0f));
    EXPECT_TRUE(surfaces->IsLakebed(307.0f, 700.0f));
    EXPECT_FALSE(surfaces->IsBase(300.0f, 700.0f));

    surfaces->Release();
    EXPECT_EQ(0, PrimaryAt(*surfaces, 300, 700));
    EXPECT_EQ(0u, surfaces->CachedTileCount());
}

TEST(TerrainSurfacesTest, EffectCodesTakeTheFirstMatchingTest)
{
    struct Case {
        const char* name;
        int32_t code;
    } cases[] = {{"rock_grass", 41}, {"lava_rock", 42},   {"cliff_rock", 19}, {"DESERT_DIRT", 44},
                 {"shore", 44},      {"Arctic_Dirt", 43}, {"ice_sheet", 43},  {"snow", 43},
                 {"SNOW", 40},       {"dirt", 40},        {"Grass", 40}};
    for (const Case& c : cases)
        EXPECT_EQ(c.code, TerrainSurfaces::EffectCodeOf(c.name)) << c.name;

    SurfaceFiles map({"rock_grass", "DESERT_DIRT"});
    SurfaceTile& tile = map.AddTile(0, 0, 1);
    SurfaceFiles::SetCell(tile, 1, 0, 2);
    SurfaceFiles::SetCell(tile, 2, 0, 7); // an index past the list
    auto surfaces = map.Load();
    EXPECT_EQ(41, surfaces->GetSurfaceEffectCode(0.4f, 0.0f));
    EXPECT_EQ(44, surfaces->GetSurfaceEffectCode(2.0f, 0.0f));
    EXPECT_EQ(40, surfaces->GetSurfaceEffectCode(4.0f, 0.0f));
    EXPECT_EQ(40, surfaces->GetSurfaceEffectCode(300.0f, 0.0f));
    EXPECT_EQ(40, surfaces->GetSurfaceEffectCode(std::nanf(""), 0.0f));
}

TEST(TerrainSurfacesTest, ShadedCellsGiveGreyColoursAndOthersLeaveThemAlone)
{
    SurfaceFiles map({"grass"});
    SurfaceTile& tile = map.AddTile(0, 0, 1, 0, 0x7FFF);
    SurfaceFiles::SetCell(tile, 0, 0, 1, 0, 0x8000);
    auto surfaces = map.Load();
    uint32_t colours[3] = {1, 2, 3};
    EXPECT_FALSE(surfaces->GetShadeColors(4.0f, 4.0f, colours));
    EXPECT_EQ(1u, colours[0]);
    EXPECT_TRUE(surfaces->GetShadeColors(0.0f, 1.0f, colours));
    EXPECT_EQ(0xff808080u, colours[0]);
    EXPECT_EQ(0xff808080u, colours[2]);
}

TEST(TerrainSurfacesTest, ThirtyThirdTileDropsTheLeastRecentlyUsedUnlessItsStampIsZero)
{
    SurfaceFiles map({"grass"});
    for (int32_t column = 0; column < 32; ++column)
        map.AddTile(column, 0);
    map.AddTile(0, 1);
    map.AddTile(1, 1);
    auto surfaces = map.Load();

    // The first tile read takes stamp 0 and so is never dropped: the 33rd entry grows the cache.
    for (int32_t column = 0; column < 32; ++column)
        EXPECT_EQ(1, PrimaryAt(*surfaces, column * 256, 0));
    EXPECT_EQ(32u, surfaces->CachedTileCount());
    EXPECT_EQ(1, PrimaryAt(*surfaces, 0, 256));
    EXPECT_EQ(33u, surfaces->CachedTileCount());

    // With every tile stamped past 0, the next new tile drops the oldest (column 2 of row 0 here, since
    // column 1 was used again).
    auto fresh = map.Load();
    EXPECT_EQ(1, PrimaryAt(*fresh, 10, 10)); // stamp 0, replaced by the loop's first query
    for (int32_t column = 0; column < 32; ++column)
        EXPECT_EQ(1, PrimaryAt(*fresh, column * 256, 0));
    EXPECT_EQ(1, PrimaryAt(*fresh, 0, 0));
    EXPECT_EQ(1, PrimaryAt(*fresh, 256, 0));
    const int32_t reads = fresh->TileReads();
    EXPECT_EQ(1, PrimaryAt(*fresh, 0, 256));
    EXPECT_EQ(32u, fresh->CachedTileCount());
    EXPECT_EQ(1, PrimaryAt(*fresh, 256, 1));
    EXPECT_EQ(reads + 1, fresh->TileReads());
    EXPECT_EQ(1, PrimaryAt(*fresh, 512, 0)); // column 2 was dropped: read again
    EXPECT_EQ(reads + 2, fresh->TileReads());
}

TEST(TerrainSurfacesTest, DominantSurfaceSkipsBaseRoadAndLakebedAndBreaksTiesLow)
{
    SurfaceFiles map({"grass", "base", "rock", "dirt"});
    SurfaceTile& tile = map.AddTile(0, 0, 2);
    // In the 8 x 8 area (16 samples): rock 4, dirt 4, grass 3, base the rest.
    for (int32_t i = 0; i < 4; ++i) {
        SurfaceFiles::SetCell(tile, i, 0, 4);
        SurfaceFiles::SetCell(tile, i, 1, 3);
    }
    for (int32_t i = 0; i < 3; ++i)
        SurfaceFiles::SetCell(tile, i, 2, 1);
    auto surfaces = map.Load();
    int32_t out = 9;
    EXPECT_EQ(3, surfaces->DominantSurface(0, 0, 8, 8, out));
    EXPECT_EQ(0, out);
    EXPECT_EQ(4, surfaces->DominantSurface(0, 0, 8, 2, out));
    // Only base: nothing dominant.
    EXPECT_EQ(0, surfaces->DominantSurface(100, 100, 8, 8, out));
}

TEST(TerrainSurfacesTest, NearbySurfacesFindsTheNearestCellOfEachSurface)
{
    SurfaceFiles map({"grass", "default", "rock"});
    SurfaceTile& tile = map.AddTile(0, 0, 1);
    SurfaceFiles::SetCell(tile, 50, 50, 1, 3); // the secondary surface wins
    SurfaceFiles::SetCell(tile, 52, 50, 3, 2); // "default" as secondary: the primary
    SurfaceFiles::SetCell(tile, 53, 50, 3);
    auto surfaces = map.Load();

    std::vector<NearbySurfaceRecord*> found;
    // Half-size 0 examines one cell.
    EXPECT_EQ(1, surfaces->NearbySurfaces(100.0f, 100.0f, 0, found));
    EXPECT_EQ(3, found[0]->surfaceIndex);
    EXPECT_FLOAT_EQ(0.0f, found[0]->distanceSquared);

    found.clear();
    EXPECT_EQ(2, surfaces->NearbySurfaces(104.0f, 100.0f, 8, found));
    std::sort(found.begin(), found.end(), [](const NearbySurfaceRecord* a, const NearbySurfaceRecord* b) {
        return a->surfaceIndex < b->surfaceIndex;
    });
    EXPECT_EQ(1, found[0]->surfaceIndex);
    EXPECT_FLOAT_EQ(4.0f, found[0]->distanceSquared); // (102, 100) is grass as well
    EXPECT_EQ(3, found[1]->surfaceIndex);
    EXPECT_FLOAT_EQ(0.0f, found[1]->distanceSquared);
    EXPECT_FLOAT_EQ(104.0f, found[1]->x);
}

TEST(TerrainSurfacesTest, RefusedNamesMissingListsAndMalformedTilesAnswerNoSurface)
{
    testkit::CapturingLogSink log;
    SurfaceFiles map({"grass"});
    map.AddTile(0, 0);
    map.files.directory.Write("map070100.srf", std::string(100, '\1'));
    auto surfaces = map.Load();
    EXPECT_EQ(0, PrimaryAt(*surfaces, 300, 0));
    EXPECT_TRUE(log.Contains("map070100.srf' has 100 bytes"));
    EXPECT_EQ(1, PrimaryAt(*surfaces, 0, 0));

    surfaces->Load("../map07");
    EXPECT_FALSE(surfaces->Enabled());
    EXPECT_TRUE(log.Contains("Refused the map name"));
    surfaces->Load("map08");
    EXPECT_FALSE(surfaces->Enabled());
    EXPECT_EQ(0, PrimaryAt(*surfaces, 0, 0));
    std::vector<NearbySurfaceRecord*> found;
    EXPECT_EQ(0, surfaces->NearbySurfaces(0.0f, 0.0f, 4, found));
}

TEST(TerrainSurfacesTest, ShortNameListsReadNullPastTheirEnd)
{
    testkit::DiskFileDatabase files;
    ASSERT_TRUE(TerrainSurfaces::WriteNames(files.directory.File("map07"), {"\r\ngrass", "road"}));
    // Claim four names where two are written.
    std::string bytes = files.directory.Read("map07.srf");
    const size_t count = bytes.find("\r\ngrass") - 4;
    bytes[count] = 4;
    files.Add("map07.srf", bytes);
    TerrainSurfaces surfaces;
    surfaces.Load("map07");
    ASSERT_EQ(4u, surfaces.Names().size());
    EXPECT_STREQ("grass", surfaces.Names()[0].Text());
    EXPECT_STREQ("road", surfaces.Names()[1].Text());
    EXPECT_STREQ("null", surfaces.Names()[3].Text());
}

} // namespace

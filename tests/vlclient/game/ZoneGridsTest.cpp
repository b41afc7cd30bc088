// The terrain, water and drop-pod grids of a zone, read through the file database from files of our own
// writers: cell rounding at the edges, run boundaries, palette index widths, one read per map, and malformed
// files refused without over-reads.
#include "vlclient/game/DropzonManager.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/game/WaterHeightManager.h"

#include "testkit/CapturingLogSink.h"
#include "testkit/DiskFileDatabase.h"
#include "testkit/ZoneGridFiles.h"
#include "utils/FileBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using testkit::WaterLayer;
using testkit::WaterRun;

// The bytes are copied into an array that the FileBuffer takes over, so the string may be a
// temporary. The array is one zeroed byte longer than the string, and the size passed on leaves
// that byte out; an empty string therefore still gets an array with an element.
FileBuffer Buffer(const std::string& bytes)
{
    auto data = std::make_unique<uint8_t[]>(bytes.size() + 1);
    std::memcpy(data.get(), bytes.data(), bytes.size());
    return FileBuffer(InternedName("grid.bin"), std::move(data), static_cast<uint32_t>(bytes.size()));
}

TEST(TerrainMapTest, SavedGridLoadsBackWithItsCells)
{
    testkit::DiskFileDatabase files;
    TerrainMap written;
    EXPECT_FALSE(written.Load("map05")); // no file yet: no grid, but the name stays
    // Clear needs a map name and finds the one the failed Load left behind. A TerrainMap that was
    // never given a name refuses both Clear and Save.
    ASSERT_TRUE(written.Clear());
    // Heights come back as whole numbers from 0 to 1023: 100.4 reads as 100 here, and 1500 in the
    // next call reads as 1023.
    written.SetCell(0, 0, 100.4f, true, 0.0f, false);
    written.SetCell(5, 2, 1500.0f, false, 0.0f, false);
    written.SetCell(6, 2, 40.0f, true, 52.0f, true);   // has a top: no flag
    written.SetCell(7, 2, 40.0f, false, 20.0f, true);  // a top below the height gives offset 1
    written.SetCell(8, 2, 40.0f, false, 400.0f, true); // offsets stop at 31
    written.SetCell(2047, 2047, 7.0f, true, 0.0f, false);
    ASSERT_TRUE(written.Save(files.directory.Path()));
    // Save wrote straight into the directory, so the database is refreshed before a Load has to
    // find the file.
    files.Refresh();

    TerrainMap map;
    ASSERT_TRUE(map.Load("map05"));
    ASSERT_TRUE(map.HasGrid());
    // A cell is four units wide, so (1.0, 1.9) rounds to (1, 2) and divides down to cell (0, 0).
    EXPECT_EQ(map.GetHeightAt(1.0f, 1.9f), 100.0f);
    EXPECT_TRUE(map.IsFlagSet(0.0f, 0.0f));
    EXPECT_EQ(map.GetHeightAt(21.0f, 9.0f), 1023.0f);
    // All rows are read at y 8, which is row 2; x 24 is column 6, and its top at 52 over a height
    // of 40 gives the offset 12. Column 6 was set with the flag, yet reads without it because it
    // has a top.
    struct Case {
        float x;
        float height;
        float offset;
        bool hasOffset;
        bool flag;
    } cases[] = {
        {24.0f, 40.0f, 12.0f, true, false},
        {28.0f, 40.0f, 1.0f, true, false},
        {32.0f, 40.0f, 31.0f, true, false},
        {20.0f, 1023.0f, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        // The outputs start at values no case expects together, so a GetCell that left them
        // untouched would fail. Column 5 has no top and must still write an offset of 0.
        float height = -1.0f;
        float offset = -1.0f;
        bool hasOffset = false;
        EXPECT_EQ(map.GetCell(c.x, 8.0f, height, offset, hasOffset), c.flag) << c.x;
        EXPECT_EQ(height, c.height) << c.x;
        EXPECT_EQ(offset, c.offset) << c.x;
        EXPECT_EQ(hasOffset, c.hasOffset) << c.x;
        EXPECT_EQ(map.HasOffset(c.x, 8.0f), c.hasOffset) << c.x;
    }
    // 8189.6 rounds to 8190, and 8190 / 4 is 2047, the last row and column.
    EXPECT_EQ(map.GetHeightAt(8190.0f, 8189.6f), 7.0f);
}

TEST(TerrainMapTest, CellsRoundToEvenAndDivideTowardsZero)
{
    TerrainMap map;
    ASSERT_TRUE(map.CreateGeneric());
    map.SetCell(0, 0, 9.0f, false, 0.0f, false);
    map.SetCell(1, 0, 11.0f, false, 0.0f, false);
    // In row 0 the index equals the column. Halves go to the even number before the division: 2.5
    // becomes 2 and cell 0, while 3.5 becomes 4 and cell 1. Dividing towards zero keeps -2 in cell
    // 0, but -3.5 becomes -4 and has no cell. 8191.5 becomes 8192, one past the last cell, and
    // gives -1 like the huge values and NaN.
    struct Case {
        float x;
        int32_t index;
    } cases[] = {
        {-2.0f, 0}, {-2.5f, 0},      {-3.4f, 0},    {-3.5f, -1}, {-4.0f, -1},  {1.5f, 0},           {2.5f, 0},
        {3.5f, 1},  {8191.4f, 2047}, {8191.5f, -1}, {1e30f, -1}, {-1e30f, -1}, {std::nanf(""), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.GetCellIndex(c.x, 0.0f), c.index) << c.x;
    EXPECT_EQ(map.GetHeightAt(-2.0f, 0.0f), 9.0f);
    // Off the grid the answers differ by method: the height is 0, the flag is clear, but HasOffset
    // says true. Without any grid IsFlagSet says true instead, so the two situations must not be
    // merged.
    EXPECT_EQ(map.GetHeightAt(-4.0f, 0.0f), 0.0f);
    EXPECT_FALSE(map.IsFlagSet(-4.0f, 0.0f));
    EXPECT_TRUE(map.HasOffset(-4.0f, 0.0f));
}

TEST(TerrainMapTest, AreaFlagsSampleEveryFourUnitsAndStopAtTheEdge)
{
    TerrainMap map;
    EXPECT_TRUE(map.IsAreaFlagged(0, 0, 100, 100)); // no grid
    ASSERT_TRUE(map.CreateGeneric());
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
            map.SetCell(column, row, 5.0f, true, 0.0f, false);
    // The flagged block is columns and rows 0 to 2. Samples at 0, 4 and 8 stay inside it, the far
    // edge included; stretching x to 12 adds a sample in column 3, which is clear.
    EXPECT_TRUE(map.IsAreaFlagged(0.0f, 0.0f, 8.0f, 8.0f));
    EXPECT_FALSE(map.IsAreaFlagged(0.0f, 0.0f, 12.0f, 8.0f));
    // The sample at -4 has no cell, and a place without a cell counts as not flagged.
    EXPECT_FALSE(map.IsAreaFlagged(-4.0f, 0.0f, 8.0f, 8.0f));
    // Stepping four units at a time across 1e30 would not finish in practice, so the walk has to
    // end at the first sample that fails.
    EXPECT_FALSE(map.IsAreaFlagged(0.0f, 0.0f, 1e30f, 1e30f));
}

TEST(TerrainMapTest, OnlyMapNamesAndWholeFilesGiveAGrid)
{
    testkit::DiskFileDatabase files;
    // This file exists but is two bytes short of the full size, so map07 fails on its length and
    // map01 on having no file. The other names in the loop are not map names.
    files.Add("map07.trn", std::string(TerrainMap::kFileSize - 2, '\0'));
    testkit::CapturingLogSink log;
    TerrainMap map;
    for (const char* name : {"orbital_station", "map07", "map../x", "ma", "map01"}) {
        EXPECT_FALSE(map.Load(name)) << name;
        EXPECT_FALSE(map.HasGrid()) << name;
        // A map without a grid reads as height 0 with the flag set everywhere, which is what
        // callers see after a failed Load.
        EXPECT_EQ(map.GetHeightAt(100.0f, 100.0f), 0.0f);
        EXPECT_TRUE(map.IsFlagSet(100.0f, 100.0f));
    }
    EXPECT_TRUE(log.Contains("Refused the map name"));
    TerrainMap unnamed;
    EXPECT_FALSE(unnamed.Clear());
    EXPECT_FALSE(unnamed.Save(files.directory.Path()));
}

// A 16 x 16 grid over 8192 units, every row dry but row 1: dry 10 cells, then wet 6 at 12.5.
WaterLayer SampleWater()
{
    // A run is written as wet byte, palette index and length, and the lengths of a row add up to
    // the 16 columns. The height 3.0 is named by dry runs alone, so a lookup that returns it has
    // used the wrong run.
    WaterLayer layer = testkit::DryLayer(16);
    layer.palette = {3.0f, 12.5f};
    layer.rows[1] = {WaterRun{0, 0, 10}, WaterRun{1, 1, 6}};
    return layer;
}

TEST(WaterHeightManagerTest, ARunBoundaryBelongsToTheEarlierRun)
{
    testkit::DiskFileDatabase files;
    files.Add("map03.water", testkit::WaterFile(8192, 512, SampleWater()));
    WaterHeightManager water;
    ASSERT_TRUE(water.Load("map03"));
    // The dry run covers columns 0 to 9 by its length, yet x 5120, column 10, still reads dry
    // because a lookup on the boundary stays in the earlier run; column 11 is the first wet one.
    // An x past the map reads the last run, and a y of -40 reads row 0. Dry cells write the height
    // -1.
    struct Case {
        float x;
        float y;
        bool wet;
        float height;
    } cases[] = {
        {10 * 512.0f, 512.0f, false, -1.0f}, {11 * 512.0f, 512.0f, true, 12.5f},
        {0.0f, 512.0f, false, -1.0f},        {8191.5f, 512.0f, true, 12.5f},
        {1e9f, 512.0f, true, 12.5f},         {11 * 512.0f, -40.0f, false, -1.0f},
        {11 * 512.0f, 1023.0f, true, 12.5f},
    };
    for (const Case& c : cases) {
        float height = 99.0f;
        bool second = true;
        EXPECT_EQ(water.GetWaterInfoAt(c.x, c.y, height, second), c.wet) << c.x << "," << c.y;
        EXPECT_EQ(height, c.height) << c.x << "," << c.y;
        EXPECT_FALSE(second);
    }
    // Rows are not held to the grid at the far end: 8191.5 rounds up to 8192, which is row 16 of
    // 16. The lookup then returns false and leaves the height as the caller set it, unlike a dry
    // cell, which writes -1.
    for (float y : {8191.5f, 9000.0f}) {
        float height = 99.0f;
        bool second = true;
        EXPECT_FALSE(water.GetWaterInfoAt(0.0f, y, height, second)) << y;
        EXPECT_EQ(height, 99.0f) << y;
    }
}

TEST(WaterHeightManagerTest, HalfUnitsRoundUpBeforeTheDivision)
{
    // One unit per cell; only row 3 is wet.
    WaterLayer layer = testkit::DryLayer(16);
    layer.palette = {7.0f};
    layer.rows[3] = {WaterRun{1, 0, 16}};
    WaterHeightManager water;
    FileBuffer file = Buffer(testkit::WaterFile(16, 1, layer));
    ASSERT_TRUE(water.Read(file));
    // With cells of one unit the rounded y is the row itself. 2.5 goes up to row 3, where rounding
    // to even, as the terrain does, would give row 2; 3.5 goes on to row 4.
    struct Case {
        float y;
        bool wet;
    } cases[] = {{2.4f, false}, {2.5f, true}, {3.0f, true}, {3.4f, true}, {3.5f, false}};
    for (const Case& c : cases) {
        float height = 0.0f;
        bool second = false;
        EXPECT_EQ(water.GetWaterInfoAt(4.0f, c.y, height, second), c.wet) << c.y;
    }
    // Columns round without the half-unit step: in row 1, wet from column 3 on, x 2.5 still reads column 2.
    WaterLayer columns = testkit::DryLayer(16);
    columns.palette = {7.0f};
    // The dry run has length 2, but the boundary rule gives it column 2 as well, which is why the
    // water starts at column 3.
    columns.rows[1] = {WaterRun{0, 0, 2}, WaterRun{1, 0, 14}};
    FileBuffer columnFile = Buffer(testkit::WaterFile(16, 1, columns));
    // Reading again into the same object replaces the earlier grid; row 1 was dry in the first
    // file.
    ASSERT_TRUE(water.Read(columnFile));
    float height = 0.0f;
    bool second = false;
    EXPECT_FALSE(water.GetWaterInfoAt(2.5f, 1.0f, height, second));
    EXPECT_TRUE(water.GetWaterInfoAt(3.0f, 1.0f, height, second));
}

TEST(WaterHeightManagerTest, PaletteIndexWidthAndSecondLayer)
{
    // The two palette sizes lie on either side of the change in index width. Each height is its
    // index plus 0.5, so an index read at the wrong width shows up as a wrong height.
    for (size_t count : {size_t{127}, size_t{128}}) {
        WaterLayer layer = testkit::DryLayer(4);
        for (size_t i = 0; i < count; ++i)
            layer.palette.push_back(static_cast<float>(i) + 0.5f);
        // The run uses the last palette entry: index 126 gives 126.5 and index 127 gives 127.5.
        layer.rows[0] = {WaterRun{1, static_cast<uint16_t>(count - 1), 4}};
        WaterLayer second = testkit::DryLayer(4);
        second.palette = {40.0f};
        // The second layer is dry up to column 2 and wet at column 3, while the first is wet along
        // the whole row. So x 1 falls back to the first layer, and at x 3 the second layer wins
        // over it.
        second.rows[0] = {WaterRun{0, 0, 2}, WaterRun{1, 0, 2}};
        WaterHeightManager water;
        FileBuffer file = Buffer(testkit::WaterFile(4, 1, layer, &second));
        ASSERT_TRUE(water.Read(file)) << count;
        ASSERT_TRUE(water.HasSecondLayer());
        float height = 0.0f;
        bool inSecond = false;
        EXPECT_TRUE(water.GetWaterInfoAt(1.0f, 0.0f, height, inSecond));
        EXPECT_FALSE(inSecond);
        EXPECT_EQ(height, static_cast<float>(count - 1) + 0.5f) << count;
        EXPECT_TRUE(water.GetWaterInfoAt(3.0f, 0.0f, height, inSecond));
        EXPECT_TRUE(inSecond);
        EXPECT_EQ(height, 40.0f);
    }
}

TEST(WaterHeightManagerTest, TheSameMapIsReadOnce)
{
    testkit::DiskFileDatabase files;
    files.Add("map03.water", testkit::WaterFile(8192, 512, SampleWater()));
    WaterHeightManager water;
    ASSERT_TRUE(water.Load("map03"));
    // With the file gone, a second read would fail and empty the grid.
    files.directory.Write("map03.water", "");
    files.Refresh();
    EXPECT_TRUE(water.Load("map03"));
    float height = 0.0f;
    bool second = false;
    EXPECT_TRUE(water.GetWaterInfoAt(11 * 512.0f, 512.0f, height, second));
    // A new name drops the old grid even when its own file is missing, so water from the previous
    // map cannot linger.
    EXPECT_FALSE(water.Load("map04"));
    EXPECT_FALSE(water.GetWaterInfoAt(11 * 512.0f, 512.0f, height, second));
    EXPECT_FALSE(water.Load(nullptr));
}

TEST(WaterHeightManagerTest, MalformedFilesAreRefusedAndLeaveNoWater)
{
    testkit::CapturingLogSink log;
    const std::string good = testkit::WaterFile(8192, 512, SampleWater());
    std::vector<std::pair<const char*, std::string>> cases;
    WaterLayer overshoot = SampleWater();
    // The runs add up to 17 in a row of 16 columns.
    overshoot.rows[2] = {WaterRun{0, 0, 10}, WaterRun{0, 0, 7}};
    WaterLayer zeroRun = SampleWater();
    // The lengths still add up to 16, so it is the empty run itself that must be refused.
    zeroRun.rows[2] = {WaterRun{0, 0, 0}, WaterRun{0, 0, 16}};
    WaterLayer badIndex = SampleWater();
    // The palette has two entries, so index 2 is the first one beyond it.
    badIndex.rows[2] = {WaterRun{1, 2, 16}};
    cases.emplace_back("cell size 0", testkit::WaterFile(8192, 0, SampleWater()));
    cases.emplace_back("negative cell size", testkit::WaterFile(8192, -512, SampleWater()));
    // A cell larger than the map would leave a grid of no cells.
    cases.emplace_back("cell above map", testkit::WaterFile(256, 512, SampleWater()));
    // This still divides into 16 cells a side, matching the rows, so the map size alone is at
    // fault. The next case asks for 16384 cells a side.
    cases.emplace_back("huge map", testkit::WaterFile(1 << 20, 1 << 16, SampleWater()));
    cases.emplace_back("too many cells", testkit::WaterFile(65536, 4, SampleWater()));
    cases.emplace_back("overshoot", testkit::WaterFile(8192, 512, overshoot));
    cases.emplace_back("zero run", testkit::WaterFile(8192, 512, zeroRun));
    cases.emplace_back("bad index", testkit::WaterFile(8192, 512, badIndex));
    std::string hugePalette = good;
    hugePalette[8] = '\x7f';
    cases.emplace_back("palette count", hugePalette);
    // Each proper prefix is tried, from no bytes to one byte short, so a cut inside any field or
    // run is covered.
    for (size_t length = 0; length < good.size(); ++length)
        cases.emplace_back("cut", good.substr(0, length));
    for (const auto& [what, bytes] : cases) {
        WaterHeightManager water;
        FileBuffer file = Buffer(bytes);
        EXPECT_FALSE(water.Read(file)) << what << " " << bytes.size();
        float height = 0.0f;
        bool second = false;
        // The position is wet in the sample, so a partly read grid left behind after the refusal
        // would be noticed.
        EXPECT_FALSE(water.GetWaterInfoAt(11 * 512.0f, 512.0f, height, second)) << what;
    }
    EXPECT_TRUE(log.Contains("does not fit its row"));
    EXPECT_TRUE(log.Contains("beyond the palette"));
}

TEST(WaterHeightManagerTest, CellsBuildRunsOfEqualWetBytes)
{
    // Three by three cells of one unit; row 0 is dry, then wet at 5 and 6.
    const uint8_t wet[9] = {0, 1, 1, 0, 0, 0, 0, 0, 0};
    const float heights[9] = {-1.0f, 5.0f, 6.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    WaterHeightManager water;
    // The false result does not mean that nothing was built: the grid has its three cells a side
    // and answers lookups afterwards.
    EXPECT_FALSE(water.BuildFromCells(3, 1, 1, wet, heights, 0, nullptr, nullptr));
    EXPECT_EQ(water.GetCellsPerSide(), 3);
    float height = 0.0f;
    bool second = false;
    // Column 1 is the first wet cell, but it lies on the boundary and so reads as dry, just as in
    // a grid from a file.
    EXPECT_FALSE(water.GetWaterInfoAt(1.0f, 0.0f, height, second));
    // x 3 is past the last column and reads the last run. The cells at 5 and 6 share one run
    // because their wet bytes are equal, and the 6 is lost.
    for (float x : {2.0f, 3.0f}) {
        EXPECT_TRUE(water.GetWaterInfoAt(x, 0.0f, height, second)) << x;
        EXPECT_EQ(height, 5.0f) << x; // the run keeps its first cell's height
    }
    EXPECT_FALSE(water.GetWaterInfoAt(2.0f, 1.0f, height, second));
}

// An 8 x 8 grid of 1024-unit cells, each landing at its own centre.
std::vector<std::pair<float, float>> CentredCells()
{
    std::vector<std::pair<float, float>> cells;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            cells.emplace_back(column * 1024.0f + 512.0f, row * 1024.0f + 512.0f);
    return cells;
}

TEST(DropzonManagerTest, PositionsOfCellsAndSquares)
{
    testkit::DiskFileDatabase files;
    files.Add("map02.droppod", testkit::DropPodFile(8192, 1024, CentredCells()));
    DropzonManager drops;
    ASSERT_TRUE(drops.SetAndLoadFilename("map02"));
    float x = 0.0f;
    float y = 0.0f;
    // Both coordinates are held to the grid: -50 gives column 0 and 9000 gives row 7. This differs
    // from the water grid, which refuses a y past its end.
    ASSERT_TRUE(drops.GetDropPodPosition(-50.0f, 9000.0f, x, y));
    EXPECT_EQ(x, 512.0f);
    EXPECT_EQ(y, 7 * 1024.0f + 512.0f);

    std::vector<DropzonManager::Position> found;
    // Half-size 1100 around (2048, 2048): rows and columns 0 and 1, then up to but not including 3.
    ASSERT_EQ(drops.CollectDropPodPositions(1100, 2048.0f, 2048.0f, found), 9);
    EXPECT_EQ(found.front().x, 512.0f);
    EXPECT_EQ(found.front().y, 512.0f);
    EXPECT_EQ(found[1].y, 1536.0f); // same x, then ascending y
    EXPECT_EQ(found.back().x, 2560.0f);
    EXPECT_EQ(drops.CollectDropPodPositions(100000, 0.0f, 0.0f, found), 64);
}

TEST(DropzonManagerTest, CellsSharingOneLandingPositionGiveItOnce)
{
    DropzonManager drops;
    FileBuffer file =
        Buffer(testkit::DropPodFile(8192, 1024, std::vector<std::pair<float, float>>(64, {7.0f, 9.0f})));
    ASSERT_TRUE(drops.Read(file));
    std::vector<DropzonManager::Position> found;
    // The square covers many cells, but the result counts distinct landing positions, not cells.
    EXPECT_EQ(drops.CollectDropPodPositions(3000, 4096.0f, 4096.0f, found), 1);
}

TEST(DropzonManagerTest, ReadsOncePerNameAndEmptyNamesRelease)
{
    testkit::DiskFileDatabase files;
    files.Add("map02.droppod", testkit::DropPodFile(8192, 1024, CentredCells()));
    DropzonManager drops;
    EXPECT_FALSE(drops.SetAndLoadFilename("map09")); // no file: the name is kept, with no cells
    // True here means that the name is unchanged, not that there are cells; the cell size of 0
    // tells the difference.
    EXPECT_TRUE(drops.SetAndLoadFilename("map09"));
    EXPECT_EQ(drops.GetCellSize(), 0);
    ASSERT_TRUE(drops.SetAndLoadFilename("map02"));
    files.directory.Write("map02.droppod", "");
    files.Refresh();
    EXPECT_TRUE(drops.SetAndLoadFilename("map02"));
    float x = 0.0f;
    float y = 0.0f;
    EXPECT_TRUE(drops.GetDropPodPosition(0.0f, 0.0f, x, y));
    // The empty name gives up the cells of map02, so the position that was found a moment ago is
    // gone.
    EXPECT_FALSE(drops.SetAndLoadFilename(""));
    EXPECT_FALSE(drops.GetDropPodPosition(0.0f, 0.0f, x, y));
    testkit::CapturingLogSink log;
    EXPECT_FALSE(drops.SetAndLoadFilename("../map02"));
    EXPECT_TRUE(log.Contains("Refused the map name"));
}

TEST(DropzonManagerTest, MalformedFilesAreRefused)
{
    testkit::CapturingLogSink log;
    const std::string good = testkit::DropPodFile(8192, 1024, CentredCells());
    // The third file asks for 1024 cells a side but carries 64, and the fourth asks for 32768 a
    // side and carries none.
    std::vector<std::string> cases = {
        testkit::DropPodFile(8192, 0, CentredCells()), testkit::DropPodFile(8192, -1024, CentredCells()),
        testkit::DropPodFile(1 << 30, 1 << 20, CentredCells()), testkit::DropPodFile(65536, 2, {})};
    for (size_t length = 0; length < good.size(); length += 7)
        cases.push_back(good.substr(0, length));
    for (const std::string& bytes : cases) {
        DropzonManager drops;
        FileBuffer file = Buffer(bytes);
        EXPECT_FALSE(drops.Read(file)) << bytes.size();
        float x = 0.0f;
        float y = 0.0f;
        EXPECT_FALSE(drops.GetDropPodPosition(0.0f, 0.0f, x, y));
    }
}

} // namespace

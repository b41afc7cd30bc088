// The detail-object display on the recording engines: terrain triangles under a map query, a surface map and
// flora resources from our own writers, a "distribution.lst" through the file database, and the vertex
// buffers and draws logged. Covers the level budgets, the height fade, the cell window, deterministic growth
// and the places where tufts are dropped.
#include "vlengine/DetailObjects.h"
#include "FloraTestKit.h"
#include "WorldLoadFakes.h"
#include "testkit/AdbWriter.h"
#include "testkit/RecordingWorldEngine.h"
#include "utils/FileBuffer.h"
#include "utils/ResourceDatabase.h"
#include "vlengine/GroundCover.h"
#include "vlengine/MapQuery.h"
#include "vlengine/WarpgateDecals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string_view>

using worldtest::FakeWorldEngine;
using worldtest::WorldLog;

namespace {

using Triangle = testkit::RecordingWorldEngine::Triangle;

// The height passed to each Update. Ground at 8.5 still counts as under the water line below, so
// the limit lies somewhat above this value.
constexpr float kSeaLevel = 8.0f;

// The square (0, 0) .. (1000, 1000) at height h, rising by rise per unit of x.
std::vector<Triangle> Ground(float h, float rise = 0.0f)
{
    // The height at x = 1000. With h = 20 and rise = 0.8 the ground is 104 high at x = 105.
    const float far = h + rise * 1000.0f;
    return {{{0, 0, h}, {1000, 0, far}, {1000, 1000, far}}, {{0, 0, h}, {1000, 1000, far}, {0, 1000, h}}};
}

std::unique_ptr<ResourceDatabase> Compiled(const testkit::AdbWriter& writer, testkit::TempDir& dir)
{
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns one.
    EXPECT_TRUE(writer.Write(dir.File("groundcover.adb")));
    const std::string bytes = dir.Read("groundcover.adb");
    auto data = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    FileBuffer file(InternedName("groundcover.adb"), std::move(data), uint32_t(bytes.size()), true);
    return std::make_unique<ResourceDatabase>(InternedName("groundcover"), file);
}

// Two engines keep the roles apart: terrainEngine answers the ground queries, while engine logs
// buffers and draws. A test calls Grow, or builds the same objects itself, before its first Frame,
// since detail is null until then.
class DetailObjectsTest : public ::testing::Test {
protected:
    // Grass everywhere growing "tuft" at the density given.
    void Grow(const std::string& density, const std::vector<Triangle>& ground = Ground(20.0f))
    {
        terrainEngine.SetTriangles(terrain, ground);
        query.SetTerrainAndWaterTrees(terrain, nullptr);
        // The list and the compiled flora have to be in place before the GroundCover is made from
        // them.
        surfaces.files.Add("distribution.lst", "df_begin grass\ndf_flora tuft 1\ndf_end\n");
        writer.Section("tuft")
            .Line("add_property tuft density " + density)
            .Line("add_property tuft width 0.5 0.5 0.5 0.5")
            .Line("add_property tuft height 2 2 2 2");
        database = Compiled(writer, dir);
        cover = std::make_unique<GroundCover>(&engine, database.get());
        detail = std::make_unique<DetailObjects>(&engine, query, cover.get(), &gates);
        engine.camera = {105, 105, 21};
    }
    void Frame(const Vector3d& camera, float dt = 0.1f, int32_t setting = 200)
    {
        detail->Update(camera, dt, setting, kSeaLevel);
    }
    // The bytes of the slot's tuft buffer up to its drawn count, hashed.
    size_t TuftHash(const DetailCell& cell)
    {
        // The buffer has its level's full size whatever was grown, so only the bytes up to the
        // drawn count say anything about the cell.
        const std::vector<uint8_t>& bytes = engine.vertexBuffers[cell.tuftBuffer];
        const size_t used = size_t(engine.drawCounts[cell.tuftBuffer]) * sizeof(FloraVertex);
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), used));
    }

    floratest::SurfaceMap surfaces{{"grass"}, 1, 0x3DEF};
    testkit::TempDir dir;
    WorldLog log;
    FakeWorldEngine engine{log};
    testkit::RecordingWorldEngine terrainEngine;
    EngineHandle* terrain = terrainEngine.NewHandle();
    MapQuery query{&terrainEngine};
    WarpgateDecals gates{nullptr, nullptr};
    testkit::AdbWriter writer;
    std::unique_ptr<ResourceDatabase> database;
    std::unique_ptr<GroundCover> cover;
    // Last in the class and so destroyed first, before the cover, query and engine it was made
    // with.
    std::unique_ptr<DetailObjects> detail;
};

TEST_F(DetailObjectsTest, LevelsSetTheBudgetsAndLevelZeroShowsNothing)
{
    Grow("1000");
    // 63 is the highest setting tried at level 0; not even the buffers are made.
    Frame({105, 105, 21}, 0.1f, 63);
    EXPECT_EQ(detail->ActiveCount(), 0);
    EXPECT_TRUE(engine.vertexBuffers.empty());

    // Level 1: 1000 * 85 >> 8 = 332 tufts would pass the 512-vertex budget; growth stops at 500 or more.
    Frame({105, 105, 21}, 0.1f, 127);
    EXPECT_EQ(detail->Level(), 1);
    // Each slot gets a tuft buffer and a mesh buffer as soon as the level is set, not only the 49
    // slots in use.
    EXPECT_EQ(engine.vertexBuffers.size(), size_t(2 * DetailObjects::kSlotCount));
    EXPECT_EQ(engine.vertexBuffers[detail->Slot(0).tuftBuffer].size(), 512u * sizeof(FloraVertex));
    EXPECT_EQ(engine.vertexBuffers[detail->Slot(0).meshBuffer].size(), 256u * sizeof(FloraVertex));
    // All 49 cells stop at 504 vertices, the first count past 500, and stay inside the 512 the
    // buffer holds.
    EXPECT_EQ(log.Count("UnlockVertexBuffer 504"), 49u);

    // A level change releases every buffer and starts again.
    Frame({105, 105, 21}, 0.1f, 0);
    // Leaving level 0 earlier had nothing to release, so this is exactly one release for each
    // buffer.
    EXPECT_EQ(log.Count("ReleaseVertexBuffer"), size_t(2 * DetailObjects::kSlotCount));
    EXPECT_EQ(detail->ActiveCount(), 0);

    int32_t scale, meshes, tufts;
    // The scale is in 256ths: at level 3 the density is kept whole, while level 1 keeps 85 / 256,
    // about a third.
    DetailObjects::Budgets(3, scale, meshes, tufts);
    EXPECT_EQ(scale, 256);
    EXPECT_EQ(meshes, 1024);
    EXPECT_EQ(tufts, 2048);
}

TEST_F(DetailObjectsTest, HeightAboveGroundFadesTheAlphaAndHidesTheCoverPastSixUnits)
{
    Grow("40");
    // 6.5 units up the factor would be 1 - 4.5 x 0.25, below zero, so no cell is filled at all.
    Frame({105, 105, 26.5f}, 2.0f);
    EXPECT_EQ(detail->ActiveCount(), 0);
    EXPECT_EQ(log.Count("PushRenderStateColor"), 0u);

    // Four units up: factor 1 - (4 - 2) * 0.25 = 0.5, a full fade after two seconds.
    Frame({105, 105, 24.0f}, 2.0f);
    EXPECT_EQ(detail->ActiveCount(), 49);
    // Half of 255 rounds to 128, the 80 in the colour's alpha byte.
    EXPECT_TRUE(log.Has("PushRenderStateColor 4084 342 80ffffff"));
    EXPECT_EQ(log.Count("RenderVertexBuffer"), 49u);
}

TEST_F(DetailObjectsTest, MovingOneCellFadesAColumnOutAndFillsTheNewOne)
{
    Grow("40");
    Frame({105, 105, 21}, 2.0f);
    ASSERT_EQ(detail->ActiveCount(), 49);
    ASSERT_NE(detail->FindCell(7, 10), nullptr);

    // x = 115 moves the centre from cell 10 to 11, and the window from 7..13 to 8..14. The old
    // column keeps its slots while it fades, hence 49 + 7 = 56.
    Frame({115, 105, 21}, 0.1f);
    EXPECT_EQ(detail->ActiveCount(), 56);
    for (int32_t y = 7; y <= 13; ++y) {
        ASSERT_NE(detail->FindCell(7, y), nullptr);
        EXPECT_EQ(detail->FindCell(7, y)->flags, DetailCell::kFadingOut);
        ASSERT_NE(detail->FindCell(14, y), nullptr);
        EXPECT_EQ(detail->FindCell(14, y)->flags, DetailCell::kFadingIn);
    }
    // About two seconds later the old column's slots are free again.
    for (int i = 0; i < 21; ++i)
        Frame({115, 105, 21}, 0.1f);
    EXPECT_EQ(detail->ActiveCount(), 49);
    EXPECT_EQ(detail->FindCell(7, 10), nullptr);
}

TEST_F(DetailObjectsTest, CellsWithNegativeCoordinatesAreNeverFilled)
{
    Grow("40");
    // The centre is cell 0, so the window would run from -3 to 3; four by four cells are left.
    Frame({5, 5, 21}, 0.1f);
    EXPECT_EQ(detail->ActiveCount(), 16); // cells 0..3 in x and y
}

TEST_F(DetailObjectsTest, ThreeTuftsAtLevelOneRoundDownToNone)
{
    Grow("3");
    // 64 is in level 1, and 3 x 85 >> 8 = 255 >> 8 = 0, so the cells stay empty and neither fill
    // nor draw a buffer.
    Frame({105, 105, 21}, 2.0f, 64);
    EXPECT_EQ(log.Count("UnlockVertexBuffer"), 0u);
    EXPECT_EQ(log.Count("RenderVertexBuffer"), 0u);
}

TEST_F(DetailObjectsTest, ACellGrowsTheSameTuftsEachTime)
{
    Grow("40:10");
    Frame({105, 105, 21}, 2.0f);
    // FindCell hands out a const cell, and RebuildCell needs one it can write to.
    DetailCell& cell = const_cast<DetailCell&>(*detail->FindCell(10, 10));
    const size_t first = TuftHash(cell);
    const int32_t count = engine.drawCounts[cell.tuftBuffer];
    // Without a tuft the two hashes would match trivially.
    EXPECT_GT(count, 0);
    detail->RebuildCell(cell);
    EXPECT_EQ(engine.drawCounts[cell.tuftBuffer], count);
    EXPECT_EQ(TuftHash(cell), first);
    // Another cell grows otherwise.
    EXPECT_NE(TuftHash(*detail->FindCell(11, 10)), first);
}

TEST_F(DetailObjectsTest, MeshFloraBakesIntoTheCellsMeshBufferAndDrawsWithItsMaterial)
{
    engine.AddMesh("pebble");
    engine.meshTriangles["pebble"] = {
        {6, {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0.5f, 0, 0, 1, 0, 1}}}};
    writer.Section("stones")
        .Line("add_property stones density 0")
        .Line("add_property stones detail_mesh pebbles 2")
        .Line("add_property stones mesh1 pebble 1 1");
    // With both densities at 0 no tufts grow, so the buffers logged below can only hold meshes.
    // Grow is not used here because its list names a flora and not a mesh.
    writer.Section("tuft").Line("add_property tuft density 0");
    surfaces.files.Add("distribution.lst", "df_begin grass\ndf_mesh stones 1\ndf_end\n");
    terrainEngine.SetTriangles(terrain, Ground(20.0f));
    query.SetTerrainAndWaterTrees(terrain, nullptr);
    database = Compiled(writer, dir);
    cover = std::make_unique<GroundCover>(&engine, database.get());
    detail = std::make_unique<DetailObjects>(&engine, query, cover.get(), &gates);

    Frame({105, 105, 21}, 2.0f, 200);
    // Two meshes of three vertices per cell, drawn at once in their own render state.
    EXPECT_EQ(log.Count("UnlockVertexBuffer 6"), 49u);
    EXPECT_EQ(log.Count("PushRenderStateColor 4086 340 ffffffff"), 49u);
    EXPECT_EQ(log.Count("RenderVertexBuffer 6"), 49u);
    const DetailCell& cell = *detail->FindCell(10, 10);
    EXPECT_EQ(cell.meshVertexCount, 6);
    // The lowest point of the baked meshes is the ground they stand on.
    EXPECT_FLOAT_EQ(cell.bounds[2], 20.0f);
}

TEST_F(DetailObjectsTest, DfTestRebuildsEveryCellWithTheNamedFlora)
{
    Grow("40");
    writer = testkit::AdbWriter();
    Frame({105, 105, 21}, 2.0f);
    const size_t before = log.Count("UnlockVertexBuffer");
    // The override is stored in the cover, not in the display, so the display must rebuild its
    // cells to show it.
    detail->CommandCallback(0, {"df_test", "tuft"});
    EXPECT_TRUE(cover->overrideFlora);
    EXPECT_STREQ(cover->overrideName.Text(), "tuft");
    // The camera stays where it was, so the 49 new fills come from the command and not from
    // movement.
    Frame({105, 105, 21}, 0.1f);
    EXPECT_EQ(log.Count("UnlockVertexBuffer"), before + 49);
    detail->CommandCallback(0, {"df_test"}); // wrong token count: nothing
}

struct DropCase {
    const char* name;
    float groundHeight;
    float rise;
    bool warpgate;
};

// Every case has to end with no buffer filled anywhere in the window, not merely with fewer tufts.
TEST_F(DetailObjectsTest, TuftsUnderWaterOnSteepGroundOrNearAWarpgateAreDropped)
{
    const DropCase cases[] = {
        {"under the water line", kSeaLevel + 0.5f, 0.0f, false},
        {"steep ground", 20.0f, 0.8f, false},
        {"near a warpgate", 20.0f, 0.0f, true},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's lines, so the zero below speaks for this case alone.
        log.lines.clear();
        // The display goes before the cover it points to; Grow replaces the cover first and would
        // leave the old display pointing at a destroyed one.
        detail.reset();
        cover.reset();
        // A fresh writer, or Grow would add a second "tuft" section to the one from the case
        // before.
        writer = testkit::AdbWriter();
        if (c.warpgate)
            gates.Add(1, {300, 105, 21});
        Grow("40", Ground(c.groundHeight, c.rise));
        // One unit above the ground under the camera, for the slope 20 + 84 + 1 = 105. Any higher
        // and the height fade could hide the cover, and the zero would prove nothing about
        // dropping.
        const float z = c.groundHeight + c.rise * 105.0f + 1.0f;
        Frame({105, 105, z}, 2.0f);
        EXPECT_EQ(log.Count("UnlockVertexBuffer"), 0u);
        gates.Clear();
    }
}

} // namespace

// Flora meshes captured through the recording engine and baked over a surface map from our own writers: the
// corner order of the captured formats, the ground-cell rules, the budget, the colours and the tilt.
#include "vlengine/FloraMesh.h"
#include "FloraTestKit.h"
#include "WorldLoadFakes.h"
#include "vlengine/FloraMeshCache.h"
#include "utils/SinCosTables.h"

#include <gtest/gtest.h>

#include <cmath>

using worldtest::FakeWorldEngine;
using worldtest::WorldLog;

namespace {

constexpr uint16_t kPureRed = 31 << 10;

class FloraMeshTest : public ::testing::Test {
protected:
    // A mesh "rock" of one fat triangle (a low corner, two high ones) and one unlit triangle.
    void SetUp() override
    {
        engine.AddMesh("rock");
        engine.meshTriangles["rock"] = {
            {6,
             {{0, 0, 0, 0, 0, 1, 0.1f, 0.2f},
              {1, 0, 1, 0, 0, 1, 0.3f, 0.4f},
              {0, 1, 1, 1, 0, 0, 0.5f, 0.6f}}},
            {2, {{2, 0, 0, 0, 0, 1, 0, 0}, {3, 0, 0, 0, 0, 1, 0, 0}, {4, 0, 0, 0, 0, 1, 0, 0}}},
            {5, {{9, 9, 9, 0, 0, 1, 0, 0}, {9, 9, 9, 0, 0, 1, 0, 0}, {9, 9, 9, 0, 0, 1, 0, 0}}},
        };
        ASSERT_TRUE(mesh.Capture(&engine, InternedName("rock")));
    }
    void TearDown() override { DetailFloraTint::red = DetailFloraTint::green = DetailFloraTint::blue = 255; }

    WorldLog log;
    FakeWorldEngine engine{log};
    FloraMesh mesh;
    float bounds[6] = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    std::vector<FloraVertex> out;
};

TEST_F(FloraMeshTest, CaptureKeepsFatCornersAndReversesUnlitOnesAndSkipsOtherFormats)
{
    ASSERT_EQ(mesh.Vertices().size(), 6u);
    const float expectedX[6] = {0, 1, 0, 4, 3, 2};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(mesh.Vertices()[i].x, expectedX[i]) << i;
        EXPECT_EQ(mesh.Vertices()[i].colour, 0xFFFFFFFFu);
    }
    EXPECT_EQ(mesh.Normals()[2].x, 1.0f);
    EXPECT_EQ(mesh.Vertices()[1].u, 0.3f);

    FloraMesh missing;
    EXPECT_FALSE(missing.Capture(&engine, InternedName("nothing")));
    EXPECT_TRUE(missing.Vertices().empty());
}

TEST_F(FloraMeshTest, CacheCapturesEachNameOnceAndKeepsMissingMeshesEmpty)
{
    FloraMeshCache cache(&engine);
    FloraMesh* rock = cache.Get(InternedName("rock"));
    EXPECT_EQ(cache.Get(InternedName("rock")), rock);
    EXPECT_EQ(log.Count("PerformCallbacks"), 2u); // the fixture's capture and the cache's one
    EXPECT_TRUE(cache.Get(InternedName("none"))->Vertices().empty());
    EXPECT_EQ(cache.Size(), 2u);
}

TEST_F(FloraMeshTest, CellsOtherThanPlainGroundAddNothingButPass)
{
    floratest::SurfaceMap road({"base", "road", "lakebed", "grass"}, 2, kPureRed);
    EXPECT_TRUE(mesh.EmitInstance({10, 10, 5}, {0, 0, 1}, 1, 1, out, bounds, 1000, 0, 0));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(mesh.EmitInstance({-50, 10, 5}, {0, 0, 1}, 1, 1, out, bounds, 1000, 0, 0)); // no cell
    EXPECT_TRUE(out.empty());
}

TEST_F(FloraMeshTest, BudgetAcceptsExactlyTheCurrentSizePlusTheMeshAndRefusesOneLess)
{
    floratest::SurfaceMap grass({"grass"}, 1, kPureRed);
    out.resize(10);
    EXPECT_FALSE(mesh.EmitInstance({10, 10, 5}, {0, 0, 1}, 1, 1, out, bounds, 15, 0, 0));
    EXPECT_EQ(out.size(), 10u);
    EXPECT_TRUE(mesh.EmitInstance({10, 10, 5}, {0, 0, 1}, 1, 1, out, bounds, 16, 0, 0));
    EXPECT_EQ(out.size(), 16u);
}

TEST_F(FloraMeshTest, ColoursFollowTheGroundTintAndLighting)
{
    floratest::SurfaceMap grass({"grass"}, 1, kPureRed);
    // Lighting 0: half the ground colour up to 0.15 of the mesh's height, twice that above.
    ASSERT_TRUE(mesh.EmitInstance({10, 10, 5}, {0, 0, 1}, 1, 1, out, bounds, 100, 0, 0));
    EXPECT_EQ(out[0].colour, 0xFF7B0000u); // (248 * 255) >> 8 = 247, halved 123
    EXPECT_EQ(out[1].colour, 0xFFFF0000u);

    // Lighting 2 greys pure red to 248 in every channel. Normals (0, 0, 1) and (1, 0, 0) both give
    // k = 255 + 96.
    out.clear();
    DetailFloraTint::red = DetailFloraTint::green = DetailFloraTint::blue = 64;
    ASSERT_TRUE(mesh.EmitInstance({10, 10, 5}, {0, 0, 1}, 1, 1, out, bounds, 100, 0, 2));
    // (248 * 64) >> 8 = 62, doubled 124: (255 * 351 * 124) >> 16 = 169.
    for (const FloraVertex& v : out)
        EXPECT_EQ(v.colour, 0xFFA9A9A9u);
    out.clear();
    ASSERT_TRUE(mesh.EmitInstance({10, 10, 5}, {0, 0, 1}, 1, 1, out, bounds, 100, 0, 1));
    EXPECT_EQ(out[0].colour, 0xFFA90000u);
}

TEST_F(FloraMeshTest, UprightInstanceTurnsByTheYawScalesAndMovesAndWidensTheBounds)
{
    int32_t angles[3] = {0, 0, 0};
    BuildSinCosTables();
    TiltToEulerAngles(angles, 4096);
    EXPECT_EQ(angles[0], 0);
    EXPECT_EQ(angles[1], 0);
    EXPECT_EQ(angles[2], 4096);

    floratest::SurfaceMap grass({"grass"}, 1, kPureRed);
    ASSERT_TRUE(mesh.EmitInstance({10, 20, 5}, {0, 0, 1}, 2, 3, out, bounds, 100, 4096, 0));
    // (1, 0, 1) a quarter turn about z, x and y scaled by 2 and z by 3.
    EXPECT_NEAR(out[1].x, 10.0f, 1e-3f);
    EXPECT_NEAR(out[1].y, 22.0f, 1e-3f);
    EXPECT_NEAR(out[1].z, 8.0f, 1e-3f);
    EXPECT_NEAR(bounds[2], 5.0f, 1e-3f);
    EXPECT_NEAR(bounds[5], 8.0f, 1e-3f);
}

TEST_F(FloraMeshTest, TiltedGroundLeansTheInstance)
{
    BuildSinCosTables();
    // A normal leaning towards +x by 45 degrees: pitch 2048, heading 0.
    floratest::SurfaceMap grass({"grass"}, 1, kPureRed);
    const float c = std::sqrt(0.5f);
    ASSERT_TRUE(mesh.EmitInstance({10, 20, 5}, {c, 0, c}, 1, 1, out, bounds, 100, 0, 0));
    // The mesh's up axis follows the normal: the point (0, 1, 1) keeps its length.
    const FloraVertex& top = out[2];
    const float length =
        std::sqrt((top.x - 10) * (top.x - 10) + (top.y - 20) * (top.y - 20) + (top.z - 5) * (top.z - 5));
    EXPECT_NEAR(length, std::sqrt(2.0f), 1e-3f);
    EXPECT_LT(top.z - 5, 1.0f); // tilted away from straight up
}

} // namespace

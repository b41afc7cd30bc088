// The ground height cache and the triangle web against a recording engine: lookups only when the point
// leaves the cached triangle, the web's opacity by height above ground, its rebuilds and its fallback search.
#include "vlengine/GroundHeightCache.h"

#include "testkit/RecordingWorldEngine.h"
#include "vlengine/MapQuery.h"
#include "vlengine/MapScript.h"
#include "vlengine/TriangleWeb.h"
#include "vlengine/WorldHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Triangle = testkit::RecordingWorldEngine::Triangle;

// Two triangles making the square (0, 0) .. (100, 100), rising 0.1 per unit of x from height h.
std::vector<Triangle> Slope(float h)
{
    return {{{0, 0, h}, {100, 0, h + 10}, {100, 100, h + 10}}, {{0, 0, h}, {100, 100, h + 10}, {0, 100, h}}};
}

struct WebHost final : WorldHost {
    void SetDetailFloraLevel(int32_t) override {}
    bool ToggleWorkingSetAnalysis() override { return false; }
    bool TakeTriangleWebRebuild() override { return std::exchange(rebuild, false); }
    void SetNearestBuildingLighting(const Vector3d&, int32_t) override {}
    std::unique_ptr<MapScript> CreateMapScript(InternedName) override { return nullptr; }
    bool rebuild = false;
};

struct GroundFixture : ::testing::Test {
    GroundFixture()
    {
        query.SetTerrainAndWaterTrees(terrain, nullptr);
        engine.SetTriangles(terrain, Slope(10.0f));
    }
    int Count(const std::string& prefix) const
    {
        return int(std::count_if(engine.calls.begin(), engine.calls.end(),
                                 [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }
    testkit::RecordingWorldEngine engine;
    MapQuery query{&engine};
    EngineHandle* terrain = engine.NewHandle();
};

TEST_F(GroundFixture, HeightsComeFromTheCachedTriangleUntilThePointLeavesIt)
{
    GroundHeightCache cache(query);
    EXPECT_TRUE(cache.Stale());
    EXPECT_FLOAT_EQ(15.0f, cache.HeightAt(50.0f, 10.0f));
    EXPECT_EQ(1, engine.triangleLookups);
    EXPECT_FALSE(cache.Stale());
    // Inside the same triangle (edges included): no lookup.
    EXPECT_FLOAT_EQ(20.0f, cache.HeightAt(100.0f, 50.0f));
    EXPECT_FLOAT_EQ(12.0f, cache.HeightAt(20.0f, 20.0f));
    EXPECT_EQ(1, engine.triangleLookups);
    // The other triangle.
    EXPECT_FLOAT_EQ(11.0f, cache.HeightAt(10.0f, 90.0f));
    EXPECT_EQ(2, engine.triangleLookups);

    // The same point again answers the same height even though the terrain changed.
    engine.SetTriangles(terrain, Slope(50.0f));
    EXPECT_FLOAT_EQ(11.0f, cache.HeightAt(10.0f, 90.0f));
    EXPECT_EQ(2, engine.triangleLookups);
    // Off the terrain: 0.
    EXPECT_FLOAT_EQ(0.0f, cache.HeightAt(500.0f, 90.0f));
    EXPECT_FALSE(cache.HasTriangle());

    cache.Refresh(50.0f, 10.0f);
    cache.DrawTriangle(3, 0x00FF00);
    EXPECT_EQ("AddWireTri 0 0 00ff00 3", engine.calls.back());
}

TEST_F(GroundFixture, WithoutATerrainTreeTheCacheAnswersZero)
{
    query.ReleaseMapTrees();
    GroundHeightCache cache(query);
    EXPECT_FLOAT_EQ(0.0f, cache.HeightAt(50.0f, 10.0f));
    EXPECT_EQ(0, engine.triangleLookups);
}

TEST(GroundGeometryTest, PointInTriangleAndBoxGrowth)
{
    const Vector3d a{0, 0, 0}, b{10, 0, 0}, c{0, 10, 0};
    EXPECT_EQ(1, PointInTriangle2D(a, {2, 2, 0}, b, c));
    EXPECT_EQ(1, PointInTriangle2D(a, {5, 5, 0}, b, c)); // on the edge
    EXPECT_EQ(0, PointInTriangle2D(a, {6, 5, 0}, b, c));
    EXPECT_EQ(0, PointInTriangle2D(a, {2, 2, 0}, c, b)); // clockwise
    float box[6] = {0, 0, 0, 1, 1, 1};
    BoundingBox::Grow(box, -2, 0.5f, 3);
    EXPECT_EQ((std::vector<float>{-2, 0, 0, 1, 1, 3}), std::vector<float>(box, box + 6));
}

TEST_F(GroundFixture, WebFadesWithHeightAboveGround)
{
    WebHost host;
    // Ground 15 at (50, 10).
    struct Case {
        float z;
        const char* tint;
    } cases[] = {
        {18.0f, "PushTint ffffffff"}, {23.0f, "PushTint 80ffffff"}, {27.0f, nullptr}, {40.0f, nullptr}};
    for (const Case& c : cases) {
        TriangleWeb web(query, engine, &host);
        engine.calls.clear();
        web.Draw({50.0f, 10.0f, c.z});
        if (c.tint == nullptr) {
            EXPECT_EQ(0, Count("PushTint")) << c.z;
            continue;
        }
        const std::vector<std::string> expected = {
            "CreateMeshSystem map00",
            "AddQuickTri 2",
            "AddQuickTri 2",
            "CollectMeshSystem",
            c.tint,
            "RenderMeshSystem at 0 0 0 from 50 10 " + std::to_string(int(c.z)),
            "FlushMeshRender",
            "PopTint"};
        EXPECT_EQ(expected, engine.calls) << c.z;
        EXPECT_EQ(2, web.TriangleCount());
    }
}

TEST_F(GroundFixture, WebRebuildsAfterEightUnitsOrOnRequestAndTakesOnlyTerrainTriangles)
{
    WebHost host;
    engine.fixup[0] = 4.0f;
    engine.AddTriangle(terrain, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, nullptr, 5});
    TriangleWeb web(query, engine, &host);
    web.Draw({50.0f, 10.0f, 16.0f});
    EXPECT_EQ(1, Count("CreateMeshSystem"));
    EXPECT_EQ(2, web.TriangleCount());
    EXPECT_EQ("RenderMeshSystem at 4 0 0 from 50 10 16", engine.calls[engine.calls.size() - 3]);

    web.Draw({55.0f, 16.2f, 16.0f}); // 7.8 units away
    EXPECT_EQ(1, Count("CreateMeshSystem"));
    web.Draw({50.0f, 18.0f, 16.0f}); // 8 units
    EXPECT_EQ(2, Count("CreateMeshSystem"));
    EXPECT_EQ(1, Count("ReleaseMeshSystem"));
    host.rebuild = true;
    web.Draw({50.0f, 18.0f, 16.0f});
    EXPECT_EQ(3, Count("CreateMeshSystem"));
    EXPECT_FALSE(host.rebuild);

    web.Reset();
    EXPECT_EQ(0, web.TriangleCount());
    engine.calls.clear();
    web.Draw({50.0f, 18.0f, 16.0f});
    EXPECT_EQ(0, Count("RenderMeshSystem"));
    web.Draw({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(0, Count("PushTint"));
}

TEST_F(GroundFixture, OffTheTerrainTheWebUsesTheLastHeightOrSearchesOncePerTenUnits)
{
    TriangleWeb web(query, engine, nullptr);
    // 5 units beyond the terrain's edge: the search finds ground 5 columns back.
    web.Draw({105.0f, 50.0f, 22.0f});
    EXPECT_FLOAT_EQ(20.0f, web.FallbackHeight());
    EXPECT_EQ(1, Count("PushTint ffffffff"));
    const int lookups = engine.triangleLookups;
    // Further off, within 10 units of the last search: no search, the fallback stays.
    web.Draw({112.0f, 50.0f, 22.0f});
    EXPECT_FLOAT_EQ(20.0f, web.FallbackHeight());
    EXPECT_EQ(lookups + 1, engine.triangleLookups);
    // Back over the ground the height found there replaces it.
    web.Draw({50.0f, 10.0f, 16.0f});
    EXPECT_FLOAT_EQ(15.0f, web.FallbackHeight());
}

} // namespace

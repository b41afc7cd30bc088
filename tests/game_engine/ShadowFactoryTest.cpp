// Projected shadows over a terrain tile of a real quadtree: the list's packages and coarse tables, when a
// shadow gathers, culls and queues, and its projection against a reference worked out in double precision.
#include "game_engine/effects/ShadowFactory.h"

#include "RenderFakes.h"
#include "WorldTestKit.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/effects/Shadow.h"
#include "game_engine/effects/ShadowPackage.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/MeshFaceCache.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/Universe.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// Each test gets a terrain quadtree holding one floor tile at (100, 100, 0), published through the
// universe so that shadows can gather faces from it, and a factory of its own installed for the
// length of the test. Lists are written into the host's files and parsed from there.
class ShadowFactoryTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EngineSinTable::Build(); }
    void SetUp() override
    {
        // Install hands back the factory that was in place, and TearDown puts it back.
        previous = ShadowFactory::Install(&shadows);
        meshes.AddTile("floor");
        terrain->AddQuadTree(InternedName("floor"), 1, {100, 100, 0}, worldtest::kUnitScale,
                             worldtest::kNoRotation);
        universe.SetStructures(nullptr, terrain->GetHandle(), nullptr, nullptr);
    }
    void TearDown() override
    {
        ShadowFactory::Install(previous);
        // The tree was allocated from memory, so it has to go back while that member is still
        // alive.
        memory.Delete(terrain);
        MeshFaceCache::Release();
    }
    void Load(const std::string& text)
    {
        host.files["shadows.lst"] = text;
        // A failed assertion leaves only this helper; the test itself would carry on.
        ASSERT_TRUE(shadows.LoadList());
    }
    ShadowPackage& Package(const char* name)
    {
        ShadowPackage* package = shadows.GetPackage(InternedName(name));
        EXPECT_NE(package, nullptr) << name;
        // Fatal assertions need a void function, so a failed lookup is recorded and the fallback
        // package keeps the reference valid.
        return package ? *package : fallback;
    }

    testkit::CapturingLogSink log;
    testkit::RecordingEngineHost host;
    MyMem memory{32 << 20, {0, 0, 0, 0, 500, 2000, 0, 0, 0}};
    renderfakes::Journal journal;
    renderfakes::FakeMaterialFactory materials{journal};
    worldtest::MeshDirectory meshes;
    Universe universe;
    // Allocated in its initializer, so memory has to be declared above it.
    QuadTree* terrain = memory.New<QuadTree>(0.0f, 0.0f, 8192.0f, 8192.0f, 5);
    EngineCommandParser parser;
    RenderCore core;
    ShadowFactory shadows;
    ShadowFactory* previous = nullptr;
    ShadowPackage fallback{InternedName("fallback")};
};

TEST_F(ShadowFactoryTest, TheListBuildsPackagesAndCoarseTables)
{
    // The list covers repeats and strays: a setting before the first shadow_begin is ignored, the
    // second coarse line for tank replaces the first, and tank is opened a second time with an
    // empty block.
    Load("shadow_terrain\n" // no package yet
         "coarse tank tank_lo\ncoarse tank tank_lower\nall_coarse hut hut_lo\nno_coarse tower 0\n"
         "shadow_begin tank\nshadow_material tank_shadow\nshadow_scale 2\nshadow_terrain\nshadow_objects x\n"
         "shadow_range 50\nshadow_bound -6 -100 1.5\nshadow_offset_rotation 90\nshadow_render_to_texture\n"
         "shadow_end\n"
         "shadow_begin deep\nshadow_bound 3 -400\nshadow_bound 3 -400 2\nshadow_offset_rotation 1\n"
         "shadow_oriented\nshadow_outside\nshadow_end\n"
         "shadow_begin tank\nshadow_end\n");
    const ShadowPackage& tank = Package("tank");
    EXPECT_EQ(tank.flags, 0u) << "a second block clears only the flags";
    EXPECT_EQ(tank.materialName, InternedName("tank_shadow"));
    // The default direction has unit length, 1/√26 across and 5/√26 up, and shadow_scale 2 doubles
    // it.
    EXPECT_FLOAT_EQ(tank.lightOffset.x, 0.19611613f * 2);
    EXPECT_FLOAT_EQ(tank.lightOffset.z, 0.9805807f * 2);
    EXPECT_FLOAT_EQ(tank.range, 50.0f);
    // The third number of shadow_bound is kept squared: 1.5 becomes 2.25.
    EXPECT_FLOAT_EQ(tank.boundRangeSquared, 2.25f);
    // Degrees become engine units: 90 * 16384 / 360 = 4096. One degree would be 45.5 units and is
    // cut to 45 for the deep package.
    EXPECT_EQ(tank.offsetRotation, 4096);
    // The first number of shadow_bound is a half width whose sign is dropped, so -6 gives -6 to 6.
    // The second is one end of the height range and -300 the other, put in order: -100 gives -300
    // to -100, while -400 gives -400 to -300.
    struct Box {
        const AABB& box;
        float a, low, high;
    } boxes[] = {{tank.terrainBox, 6, -300, -100},
                 {tank.objectsBox, 6, -300, -100},
                 {Package("deep").terrainBox, 3, -400, -300}};
    for (const Box& b : boxes) {
        EXPECT_EQ(b.box.minimum.x, -b.a);
        EXPECT_EQ(b.box.maximum.y, b.a);
        EXPECT_EQ(b.box.minimum.z, b.low);
        EXPECT_EQ(b.box.maximum.z, b.high);
    }
    EXPECT_EQ(Package("deep").offsetRotation, 45);
    EXPECT_EQ(Package("deep").flags, ShadowPackage::kOriented | ShadowPackage::kOutside);
    EXPECT_FLOAT_EQ(Package("deep").boundRangeSquared, 4.0f);

    InternedName companion;
    // Starts as the opposite of the expected answer, so the lookup has to write it. The hut lookup
    // then has to turn it back to true.
    bool all = true;
    ASSERT_TRUE(shadows.FindCoarseCompanion(InternedName("tank"), companion, all));
    EXPECT_EQ(companion, InternedName("tank_lower"));
    EXPECT_FALSE(all);
    ASSERT_TRUE(shadows.FindCoarseCompanion(InternedName("hut"), companion, all));
    EXPECT_EQ(companion, InternedName("hut_lo"));
    EXPECT_TRUE(all);
    // A no_coarse name has no companion; it is found only through IsNoCoarse.
    EXPECT_FALSE(shadows.FindCoarseCompanion(InternedName("tower"), companion, all));
    EXPECT_TRUE(shadows.IsNoCoarse(InternedName("tower")));
    EXPECT_FALSE(shadows.IsNoCoarse(InternedName("tank")));
}

TEST_F(ShadowFactoryTest, AShadowGathersOnlyAfterMovingPastItsBoundRangeAndCullsByHorizontalRange)
{
    Load("shadow_begin jeep\nshadow_terrain\nshadow_range 30\nshadow_end\n");
    // Made with new and given up through ReleaseShadow at the end, not deleted here.
    Shadow* shadow = new Shadow(nullptr, &Package("jeep"));
    const Quaternion still;
    // The last argument is the viewer's position, here 25 units away horizontally and so within
    // the range of 30.
    shadow->Update(0.1f, {105, 105, 1}, still, {105, 80, 5});
    ASSERT_GT(shadow->GetPieceCount(), 0) << "the floor beneath";
    EXPECT_EQ(shadows.GetQueuedCount(), 1);
    EXPECT_TRUE(shadows.RenderShadows());
    EXPECT_EQ(shadows.GetQueuedCount(), 0) << "the draw empties the queue";

    // Without the floor, a gather would find nothing.
    universe.SetStructures(nullptr, nullptr, nullptr, nullptr);
    // The move is √(0.4² + 0.2²) = 0.45 units, under the bound range of 0.5; the 8 units of height
    // do not count.
    shadow->Update(0.1f, {105.4f, 105.2f, 9}, still, {105, 80, 5});
    EXPECT_GT(shadow->GetPieceCount(), 0) << "within 0.5 units horizontally: no gather";
    EXPECT_EQ(shadow->GetGatherPosition().x, 105.0f);
    // The distance is taken from the last gather position, not from the last update: 0.6 from x =
    // 105 triggers a gather, though the shadow moved only 0.28 since the previous call.
    shadow->Update(0.1f, {105.6f, 105, 1}, still, {105, 80, 5});
    EXPECT_EQ(shadow->GetPieceCount(), 0) << "gathered again, and nothing is there now";
    // The one entry comes from the update before, which still had its pieces.
    EXPECT_EQ(shadows.GetQueuedCount(), 1) << "a shadow without pieces is not queued";

    universe.SetStructures(nullptr, terrain->GetHandle(), nullptr, nullptr);
    // Empties the queue so that the counts below start from 0.
    shadows.RenderShadows();
    shadow->Update(0.1f, {105, 105, 1}, still, {105, 74, 5});
    EXPECT_EQ(shadows.GetQueuedCount(), 0) << "31 units away horizontally";
    shadow->Update(0.1f, {105, 105, 1}, still, {105, 100, 500});
    EXPECT_EQ(shadows.GetQueuedCount(), 1) << "500 units above, 5 across";
    // Alpha falls off linearly with horizontal distance: 5 of 30 units leaves 0.833.
    EXPECT_NEAR(shadow->GetColour()[3], 1.0f - 5.0f / 30.0f, 1e-6f);

    shadows.SetShadowMode(0);
    shadow->Update(0.1f, {105, 105, 1}, still, {105, 100, 5});
    shadows.SetShadowMode(1);
    shadows.SetEnabled(false);
    shadow->Update(0.1f, {105, 105, 1}, still, {105, 100, 5});
    // Drawing while disabled returns false and leaves the queue as it was, so the entry from the
    // update at 5 units is still there to be counted below.
    EXPECT_FALSE(shadows.RenderShadows());
    shadows.SetEnabled(true);
    EXPECT_EQ(shadows.GetQueuedCount(), 1) << "off and disabled, nothing more was queued";

    shadows.ReleaseShadow(shadow);
    EXPECT_FALSE(shadows.RenderShadows()) << "the released shadow's entry is skipped";
}

TEST_F(ShadowFactoryTest, RenderToTextureIsPlainOutsideMode4)
{
    Load("shadow_begin tank\nshadow_terrain\nshadow_render_to_texture\nshadow_end\n");
    // Destroyed at the end of the test body, before TearDown takes the factory out.
    auto shadow = std::make_unique<Shadow>(nullptr, &Package("tank"));
    shadow->Update(0.1f, {105, 105, 1}, {}, {105, 100, 5});
    EXPECT_TRUE(shadows.RenderShadows());
    EXPECT_EQ(shadows.GetSilhouetteCount(), 0) << "mode 1 draws it as any projected shadow";
    EXPECT_EQ(ShadowFactory::GetSharedTexture(), nullptr);

    // Only mode 4 takes the render-to-texture path. Without a texture the shadow is still drawn,
    // so RenderShadows returns true but no silhouette is counted.
    shadows.SetShadowMode(4);
    shadow->Update(0.1f, {105, 105, 1}, {}, {105, 100, 5});
    EXPECT_TRUE(shadows.RenderShadows());
    EXPECT_EQ(shadows.GetSilhouetteCount(), 0) << "no texture could be made: its own material it is";
}

// The reference: look from above the object at it, perspective of 1.22 rad from 0.1 to 600 with x mirrored,
// then the texture placement, all in double precision.
struct Reference {
    double m[4][4];
};

Reference Multiply(const Reference& a, const Reference& b)
{
    Reference out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out.m[r][c] += a.m[r][k] * b.m[k][c];
    return out;
}

// Built for row vectors: the axes are the columns of the view matrix, the translation is in row 3,
// and the leftmost factor of the product applies first.
Reference ExpectedProjection(const Vector3d& object, const Vector3d& offset, double turn)
{
    const double eye[3] = {double(object.x) + offset.x, double(object.y) + offset.y,
                           double(object.z) + offset.z};
    double f[3] = {object.x - eye[0], object.y - eye[1], object.z - eye[2]};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f)
        v /= fl;
    // The world's up axis less its part along the view direction. It would vanish for a straight
    // vertical view, but the light offset always leans along x here.
    double u[3] = {-f[2] * f[0], -f[2] * f[1], 1 - f[2] * f[2]};
    const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& v : u)
        v /= ul;
    // Up cross forward gives the right-hand axis of a left-handed view.
    const double r[3] = {u[1] * f[2] - u[2] * f[1], u[2] * f[0] - u[0] * f[2], u[0] * f[1] - u[1] * f[0]};
    const double* axes[3] = {r, u, f};
    Reference view{};
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row)
            view.m[row][c] = axes[c][row];
        view.m[3][c] = -(eye[0] * axes[c][0] + eye[1] * axes[c][1] + eye[2] * axes[c][2]);
    }
    view.m[3][3] = 1;
    // Half of 1.22 is 0.61, and its cotangent scales x and y.
    const double scale = std::cos(0.61) / std::sin(0.61);
    const double q = 600.0 / (600.0 - 0.1);
    Reference projection{};
    projection.m[0][0] = -scale;
    projection.m[1][1] = scale;
    // Together with the -q * 0.1 below, this maps depth 0.1 to 0 and depth 600 to 1 after the
    // division by w.
    projection.m[2][2] = q;
    projection.m[2][3] = 1;
    projection.m[3][2] = -q * 0.1;
    Reference placement{};
    placement.m[0][0] = placement.m[1][1] = std::cos(turn);
    placement.m[0][1] = std::sin(turn);
    placement.m[1][0] = -std::sin(turn);
    placement.m[2][2] = placement.m[3][3] = 1;
    // Row 3 is multiplied by w, so after the division this adds 0.5: the object at the centre of
    // the view lands on 0.5, 0.5 in the texture.
    placement.m[3][0] = placement.m[3][1] = placement.m[3][2] = 0.5;
    return Multiply(Multiply(view, projection), placement);
}

TEST_F(ShadowFactoryTest, TheProjectionMatchesADoublePrecisionReference)
{
    Load("shadow_begin plain\nshadow_terrain\nshadow_scale 3\nshadow_end\n"
         "shadow_begin turning\nshadow_terrain\nshadow_oriented\nshadow_offset_rotation 90\nshadow_end\n");
    const double quarter = 3.14159265358979323846 / 2;
    const struct {
        const char* package;
        Vector3d object;
        double turn;
    } cases[] = {{"plain", {105, 105, 1}, 0.0},
                 {"plain", {102.5f, 107.25f, 3}, 0.0},
                 {"turning", {104, 106, 0.5f}, 2 * quarter}}; // 4096 less no heading, plus 90 degrees
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        ShadowPackage& package = Package(c.package);
        Shadow shadow(nullptr, &package);
        // The viewer stays within a few units of each object, so no case comes near the range
        // limit.
        shadow.Update(0.1f, c.object, Quaternion{}, {105, 100, 5});
        const Reference expected = ExpectedProjection(c.object, package.lightOffset, c.turn);
        // The shadow keeps its matrix transposed against the reference, hence the swapped indices.
        // The tolerance is 5e-5 up to a magnitude of 1 and grows with larger elements, such as the
        // translations, since floats keep relative precision.
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(shadow.GetProjection().m[col][r], expected.m[r][col],
                            5e-5 * std::max(1.0, std::fabs(expected.m[r][col])))
                    << r << "," << col;
        // Empties the queue before this round's shadow goes out of scope.
        shadows.RenderShadows();
    }
}

} // namespace

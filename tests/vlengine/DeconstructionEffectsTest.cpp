// Deconstruction outlines on the recording engine: the circle, the mesh walk with merged corners and sectors,
// the cached outline, the effects and the alpha, and the sinking motion.
#include "vlengine/DeconstructionEffects.h"
#include "WorldLoadFakes.h"
#include "game_engine/core/Engine3d.h"
#include "testkit/TestEngine.h"
#include "utils/SinCosTables.h"
#include "vlengine/Engine3dWorldEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using worldtest::FakeWorldEngine;
using worldtest::WorldLog;

namespace {

class DeconstructionEffectsTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSinCosTables(); }

    // A square tent 2 units wide and 3 high: two triangles of the outline format sharing two corners (one
    // nearly), and one triangle of another format.
    void AddTent()
    {
        engine.AddMesh("tent");
        engine.meshTriangles["tent"] = {
            {2, {{1, 1, 0}, {-1, 1, 3}, {-1, -1, 0}}},
            {2, {{1.02f, 1, 0}, {-1, -1, 0}, {1, -1, 0}}},
            {6, {{9, 0, 9}, {9, 0, 9}, {9, 0, 9}}},
        };
    }

    WorldLog log;
    FakeWorldEngine engine{log};
    const int32_t noTurn[3] = {0, 0, 0};
    EngineHandle* sequence = engine.NewHandle(7);
};

TEST_F(DeconstructionEffectsTest, CircleOfFourStartsAnEffectAtEachQuarterAndFadesTheMesh)
{
    engine.effectors.insert("deconstruct_effect");
    {
        DeconstructionEffects effects(&engine, InternedName("crate"), InternedName("deconstruct_effect"),
                                      sequence, {10, 20, 5}, noTurn, true, 0.8f, 4, 1.6f);
        const float expected[4][2] = {{10.8f, 20}, {10, 20.8f}, {9.2f, 20}, {10, 19.2f}};
        ASSERT_EQ(effects.Outline().size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(effects.Outline()[k].x, expected[k][0], 1e-4f) << k;
            EXPECT_NEAR(effects.Outline()[k].y, expected[k][1], 1e-4f) << k;
            EXPECT_EQ(effects.Outline()[k].z, 5.0f);
        }
        EXPECT_EQ(effects.EffectCount(), 4u);
        EXPECT_EQ(log.Count("ExecuteEffector"), 4u);
        EXPECT_TRUE(log.Has("SurfaceEffectAlphaChange 0 0.2 0 2 1"));
    }
    // Destruction puts the alpha back, cancels the surface effects and ends each effect.
    EXPECT_TRUE(log.Has("SurfaceEffectAlphaChange 255 0.001 0 0 1"));
    EXPECT_TRUE(log.Has("CancelSurfaceEffects 1"));
    EXPECT_EQ(log.Count("TerminateEffect"), 4u);
}

TEST_F(DeconstructionEffectsTest, UnknownEffectorStartsNothingAndLeavesTheAlpha)
{
    DeconstructionEffects effects(&engine, InternedName("crate"), InternedName("deconstruct_warpgate"),
                                  sequence, {0, 0, 0}, noTurn, true, 0.8f, 4, 1.6f);
    EXPECT_EQ(effects.Outline().size(), 4u);
    EXPECT_EQ(effects.EffectCount(), 0u);
    EXPECT_EQ(log.Count("ExecuteEffector"), 0u);
    EXPECT_EQ(log.Count("SurfaceEffectAlphaChange"), 0u);
}

TEST_F(DeconstructionEffectsTest, MergingKeepsEachSharedCornerOnce)
{
    DeconstructionEffects effects(&engine, InternedName("none"), InternedName("none"), sequence, {0, 0, 0},
                                  noTurn, true, 0.8f, 0, 1.0f);
    EXPECT_TRUE(effects.Outline().empty()); // no count: no circle
    const Vector3d first[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector3d second[3] = {{0.04f, 0, 0}, {1, 0.06f, 0}, {0, 1, 0}};
    effects.AddTriangle(2, first);
    effects.AddTriangle(2, second);
    effects.AddTriangle(6, second);
    EXPECT_EQ(effects.Outline().size(), 4u);
}

TEST_F(DeconstructionEffectsTest, MeshOutlineIsWalkedOnceThenTakenFromTheCache)
{
    AddTent();
    const int32_t quarterTurn[3] = {0, 0, 4096};
    {
        DeconstructionEffects effects(&engine, InternedName("tent"), InternedName("none"), sequence,
                                      {100, 0, 0}, quarterTurn, false, 0.8f, 32, 2.0f);
        EXPECT_EQ(effects.Height(), 3.0f);
        // Four corners (the near one merged), one per sector, pushed out by half a unit; the raised corner
        // (-1, 1, 3) is pulled in by its pitch.
        EXPECT_TRUE(log.Has("SetAddendumOutline tent 4 3"));
        ASSERT_EQ(effects.Outline().size(), 4u);
    }
    const auto& cached = engine.outlines["tent"].first;
    ASSERT_EQ(cached.size(), 4u);
    const float reach = std::sqrt(2.0f) + 0.5f;
    EXPECT_NEAR(cached[0].x, reach * std::sqrt(0.5f), 1e-3f); // sector of 45 degrees
    EXPECT_NEAR(cached[0].y, reach * std::sqrt(0.5f), 1e-3f);
    const float raised = std::hypot(cached[1].x, cached[1].y);
    EXPECT_NEAR(raised, reach * std::cos(std::atan2(3.0, std::sqrt(2.0))), 2e-3f);

    DeconstructionEffects again(&engine, InternedName("tent"), InternedName("none"), sequence, {100, 0, 0},
                                quarterTurn, false, 0.8f, 32, 2.0f);
    EXPECT_EQ(log.Count("PerformCallbacks"), 1u);
    EXPECT_EQ(again.Height(), 3.0f);
    ASSERT_EQ(again.Outline().size(), 4u);
    // Turned a quarter about z and moved: (x, y) becomes (100 - y, x).
    EXPECT_NEAR(again.Outline()[0].x, 100.0f - cached[0].y, 1e-3f);
    EXPECT_NEAR(again.Outline()[0].y, cached[0].x, 1e-3f);
}

TEST_F(DeconstructionEffectsTest, SinkLowersByHeightPlusOneOverFiveSeconds)
{
    DeconstructionEffects effects(&engine, InternedName("crate"), InternedName("none"), sequence, {1, 2, 10},
                                  noTurn, true, 0.8f, 4, 2.0f);
    Vector3d out;
    EXPECT_TRUE(effects.Sink(2.5f, out));
    EXPECT_FLOAT_EQ(out.z, 8.5f);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_FALSE(effects.Sink(2.5f, out));
    EXPECT_EQ(out.z, 10.0f);
    EXPECT_FALSE(effects.Sink(1.0f, out));
}

// The engine's addendum keeps the outline: a construction through the seam takes it, turned and moved.
TEST(DeconstructionEngineTest, CachedOutlineComesFromTheEnginesAddendum)
{
    BuildSinCosTables();
    static constexpr MyMem::PoolCapacities kPools = {256, 256, 256, 64, 64, 64, 64, 64, 64};
    testkit::TestEngine rig(nullptr, &kPools);
    rig.engine->InitResources();
    Engine3dWorldEngine world(*rig.engine);
    world.SetAddendumOutline(InternedName("bunker"), {{2, 0, 0}, {0, 3, 0}}, 4.5f);
    const int32_t angles[3] = {0, 0, 0};
    DeconstructionEffects effects(&world, InternedName("bunker"), InternedName("no_such_effector"), nullptr,
                                  {10, 20, 1}, angles, false, 0.8f, 32, 2.0f);
    EXPECT_EQ(effects.Height(), 4.5f);
    ASSERT_EQ(effects.Outline().size(), 2u);
    EXPECT_FLOAT_EQ(effects.Outline()[1].y, 23.0f);
    EXPECT_EQ(effects.EffectCount(), 0u);
}

} // namespace

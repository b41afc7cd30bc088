// Decals on a mesh sequence: the mark takes the sequence's triangles, is only hidden out of range, and leaves
// the sequence's list when all decals are cleared, so that the sequence's end finds nothing of it.
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/effects/Decal.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/RaytraceTask.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

namespace {

using namespace meshtest;

class DecalSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFactory = MeshSequenceFactory::Install(&factory);
        // A 4 x 4 square at height 0, saved with its triangle tree.
        MeshSystem* built = world.Create("slab");
        const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(4, 0, 0), c = Unlit(0, 4, 0), d = Unlit(4, 4, 0);
        built->AddTri("Top", "Steel", VertexFormat::kUnlit, &a, &b, &c);
        built->AddTri("Top", "Steel", VertexFormat::kUnlit, &c, &b, &d);
        ASSERT_TRUE(built->Save(true));
        slab = factory.CreateMeshSequence(-1, InternedName("slab"));
        ASSERT_NE(slab, nullptr);
        slab->SetPos(0, {10, 20, 0});
        core.SetCamera(12, 15, 5, 12, 22, 0, 0, 0, 1);
        world.host.files["decals.lst"] =
            "decal_begin scratch\ndecal_material scrape\ndecal_size 1\ndecal_end\n";
        ASSERT_TRUE(decals.LoadList());
    }
    void TearDown() override
    {
        decals.ClearAllDecals();
        MeshSequenceFactory::Install(previousFactory);
    }

    // A hit on the slab's top at (x, y), naming the slab.
    bool Hit(float x, float y)
    {
        RaytraceTask hit;
        hit.Begin({x, y, 2}, {x, y, -2}, kRaytraceObjects);
        hit.hitFlag = true;
        hit.hitPoint = {x, y, 0};
        hit.hitInstance = slab->GetHandle();
        RaytraceResultSlot& slot = hit.results[RaytraceTask::kObjectsSlot];
        slot.hitMaterial = world.materials.GetMaterial(InternedName("Steel"))->GetHandle();
        slot.hitPoint = hit.hitPoint;
        slot.hitTriangle[0] = {10, 20, 0};
        slot.hitTriangle[1] = {14, 20, 0};
        slot.hitTriangle[2] = {10, 24, 0};
        hit.resultKinds = kResultObjects;
        const int32_t angles[3] = {0, 0, 0};
        return decals.PlaceDecal(decals.GetPackage(InternedName("scratch")), &hit, hit.hitPoint, angles);
    }
    Decal* Only()
    {
        Decal* only = nullptr;
        decals.ForEachDecal([&](Decal& decal) { only = &decal; });
        return only;
    }

    MeshWorld world;
    EngineCommandParser parser;
    LodCurveFactory curves;
    MeshSequenceFactory factory;
    MeshSequenceFactory* previousFactory = nullptr;
    RenderCore core;
    DecalFactory decals;
    MeshSequence* slab = nullptr;
};

TEST_F(DecalSequenceTest, AnAttachedDecalTakesTheSequencesTrianglesAndIsOnlyHiddenOutOfRange)
{
    ASSERT_TRUE(Hit(12, 22));
    Decal* decal = Only();
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(decal->GetSequence(), slab);
    ASSERT_EQ(decal->GetPieceCount(), 1);
    EXPECT_GT(decal->GetPiece(0).triangleCount, 0);
    const Vector3d local = slab->WorldToRoot({12, 22, 0});
    EXPECT_EQ(decal->GetLocalCentre().x, local.x) << "the splat in the slab's space";
    EXPECT_FALSE(Hit(12.05f, 22)) << "within the spacing, in the slab's space";

    // Far away, or unseen for long, the decal stays with its sequence.
    core.SetCamera(80, 20, 5, 12, 22, 0, 0, 0, 1);
    decals.RenderDecals(20.0f);
    EXPECT_EQ(decals.GetLiveCount(), 1);
    core.SetCamera(12, 15, 5, 12, 22, 0, 0, 0, 1);
    decals.RenderDecals(20.0f);
    EXPECT_EQ(decals.GetLiveCount(), 1) << "a sequence not drawn lately hides its decals";

    // The sequence's end takes its decals with it.
    factory.ReleaseMeshSequence(slab);
    factory.FlushReleased();
    slab = nullptr;
    EXPECT_EQ(decals.GetLiveCount(), 0);
}

TEST_F(DecalSequenceTest, ClearingAllDecalsTakesThemOutOfTheirSequences)
{
    ASSERT_TRUE(Hit(12, 22));
    Decal* decal = Only();
    decals.ClearAllDecals();
    EXPECT_EQ(decals.GetLiveCount(), 0);
    EXPECT_FALSE(slab->RemoveDecal(decal)) << "no longer listed";
    ASSERT_TRUE(Hit(11, 21)) << "a fresh pool";
    decals.ClearAllDecals();
    // The sequence's end meets no decal of the cleared pool.
    factory.ReleaseMeshSequence(slab);
    factory.FlushReleased();
    slab = nullptr;
    EXPECT_EQ(decals.GetLiveCount(), 0);
}

} // namespace

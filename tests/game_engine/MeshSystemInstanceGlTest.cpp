// A real mesh system placed in the world quadtree: a building loaded by name gets its per-placement portal
// state, is located by region, and is drawn on the GL device through the portal walk of that state, so that
// the room behind its closed door stays undrawn until the door opens; a placed slab answers the quadtree's
// ground, box and ray queries where it stands.
#include "game_engine/core/EngineLog.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/render/EngineMeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/PortalSystem.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/RaytraceTask.h"

#include "platform/gfx/GfxResource.h"
#include "testkit/GlRenderCore.h"
#include "testkit/GlEngineFrame.h"
#include "testkit/GlTestDevice.h"

#include "PortalTestKit.h"
#include "WorldTestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace portaltest;

constexpr int32_t kNoRotation[3] = {0, 0, 0};
// The tests give points local to the building and add this offset, so the local point (15, 5, 2)
// is (115, 105, 2) in the world.
const Vector3d kHallAt{100, 100, 0};

// Each test gets its own world, with the hall saved under its name and an empty quadtree to place
// it in. The tree is allocated from world.memory, so it must go back there and is not freed by the
// fixture's destructor.
class MeshSystemInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hall is saved before anything is placed, because Place passes the tree a name and
        // not a pointer to the built system.
        ASSERT_TRUE(BuildHall(world)->Save(false));
        tree = world.memory.New<QuadTree>(0.0f, 0.0f, 1024.0f, 1024.0f, 4);
        ASSERT_NE(tree, nullptr);
    }
    void TearDown() override
    {
        // The tree is returned to the pool it came from while the world still stands; ReleaseAll
        // has to come second.
        world.memory.Delete(tree);
        world.ReleaseAll();
    }
    // The id given here is how the tests reach the placement afterwards: GetMeshState and
    // DeleteFromQuadTree take it, and a ray hit reports it in hitLeaf. The result is null when no
    // system of that name can be found.
    LeafNode* Place(const char* name, int32_t id, const Vector3d& at = kHallAt)
    {
        return tree->AddQuadTree(InternedName(name), id, at, {1, 1, 1}, kNoRotation);
    }

    meshtest::MeshWorld world{MyMem::PoolCapacities{16, 512, 256, 64, 64, 512, 0, 0, 0}};
    EngineLog engineLog{"engine3d.txt"};
    LodCurveFactory curves;
    QuadTree* tree = nullptr;
};

TEST_F(MeshSystemInstanceTest, ABuildingWithItemsGetsAStatePerPlacementBoundToItsItemsAndRegions)
{
    LeafNode* leaf = Place("hall", 7);
    ASSERT_NE(leaf, nullptr) << "found by name through the mesh factory";
    PortalSystemState* state = leaf->portalState;
    ASSERT_NE(state, nullptr) << "the loaded building has items";
    PortalSystem* portals = world.Get("hall")->portalSystem;
    ASSERT_EQ(state->portalSystem, portals);
    EXPECT_EQ(state->leaf, leaf);
    ASSERT_EQ(state->itemStateCount, portals->GetMeshItemCount());
    EXPECT_EQ(state->regionStateCount, 3) << "the outside and rooms 101, 102";
    EXPECT_EQ(state->itemStates[0].item, portals->items[0].get());
    // The placement's id sits above the low ten bits and the region's code within them: (7 << 10)
    // | 14 is 7168 + 14 = 7182, and room 102 gives 7270. The outside comes first in the array, so
    // room 102 is at index 2.
    EXPECT_EQ(state->regionStates[0].GetMeshStateGuid(), (7 << 10) | 14);
    EXPECT_EQ(state->regionStates[2].GetMeshStateGuid(), (7 << 10) | 102);
    EXPECT_EQ(tree->GetMeshState(7), state->itemStates) << "the quadtree hands the state block out";

    // The same system is placed again 200 units further east under another id, so a difference in
    // state can come only from the placement.
    LeafNode* second = Place("hall", 8, {300, 100, 0});
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->portalState, state) << "each placement has its own states";

    PortalRegion* region = nullptr;
    int32_t code = 0;
    // The local point (15, 5, 2) lies in room 102. The region handed back is the one held by the
    // shared portal system, not a part of the placement's own state.
    EXPECT_EQ(tree->LocatePortal(kHallAt + Vector3d{15, 5, 2}, &region, &code), leaf);
    EXPECT_EQ(code, 102);
    EXPECT_EQ(region, portals->FindRegion(102));

    EXPECT_TRUE(tree->DeleteFromQuadTree(7)) << "the state goes back with the leaf (the sanitizer checks)";
}

TEST_F(MeshSystemInstanceTest, ASystemWithoutItemsGetsNoStateAndOnlyNonMapSystemsGetAPortalSystem)
{
    // Both systems hold the same box and differ only in name, so the different portal results
    // below follow from the name.
    for (const char* name : {"plain", "map_tile"}) {
        MeshSystem* built = world.Create(name);
        AddBox(*built, name, {0, 0, 0}, {2, 2, 2});
        ASSERT_TRUE(built->Save(false));
    }
    LeafNode* plain = Place("plain", 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->portalState, nullptr);
    EXPECT_NE(plain->GetPortalRegion(), nullptr) << "a level-of-detail portal system is made for it";
    EXPECT_FALSE(plain->GetPortalRegion()->HasContent());

    LeafNode* tile = Place("map_tile", 2);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->portalState, nullptr);
    EXPECT_EQ(tile->GetPortalRegion(), nullptr);

    // No system was created under this name, and the placement fails with null instead of leaving
    // an empty leaf.
    EXPECT_EQ(Place("missing", 3), nullptr);
}

TEST_F(MeshSystemInstanceTest, APlacedSystemAnswersTheQuadtreesQueriesWhereItIsPlaced)
{
    MeshSystem* built = world.Create("slab");
    AddQuad(*built, "slab", {0, 0, 2}, {10, 0, 2}, {10, 10, 2}, {0, 10, 2}, {0, 0, 1});
    ASSERT_TRUE(built->Save(true)) << "with its triangle tree";
    ASSERT_NE(Place("slab", 4), nullptr);

    // The point goes in at height 50 and the query overwrites its z with the ground height, 2. It
    // is therefore a named variable and not a temporary.
    Vector3d point = kHallAt + Vector3d{5, 5, 50};
    Vector3d corners[3];
    ASSERT_TRUE(tree->GetQuadTreeTri(point, corners));
    EXPECT_NEAR(point.z, 2.0f, 1e-4f);
    // Corners left in the slab's own frame would have x from 0 to 10 and fail the test against 100
    // to 110.
    for (const Vector3d& corner : corners) {
        EXPECT_TRUE(corner.x >= kHallAt.x && corner.x <= kHallAt.x + 10) << "the corners in world space";
        EXPECT_NEAR(corner.z, 2.0f, 1e-4f);
    }

    worldtest::TriangleCollector collector;
    // The box runs from (95, 95, -5) to (115, 115, 5) and holds the whole slab, so both triangles
    // of the quad must arrive.
    tree->GetMeshCallbacks({kHallAt + Vector3d{-5, -5, -5}, kHallAt + Vector3d{15, 15, 5}}, collector, 0);
    ASSERT_EQ(collector.triangles.size(), 2u);
    EXPECT_NEAR(collector.triangles[0].corners[0].z, 2.0f, 1e-4f);
    EXPECT_GE(collector.triangles[0].corners[0].x, kHallAt.x);

    RaytraceTask task;
    // The ray passes through the centre of the quad, on the diagonal its two triangles share, and
    // must still count as one hit.
    task.Begin(kHallAt + Vector3d{5, 5, 50}, kHallAt + Vector3d{5, 5, -50}, 0);
    tree->RayQuery(task);
    EXPECT_EQ(task.hitCount, 1);
    EXPECT_EQ(task.hitLeaf, 4);
    EXPECT_NEAR(task.hitPoint.z, 2.0f, 1e-4f);
}

// The placed building drawn by the quadtree on the GL device, seen from outside through its way in.
class MeshSystemInstanceGlTest : public MeshSystemInstanceTest {
protected:
    void SetUp() override
    {
        MeshSystemInstanceTest::SetUp();
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        core = testkit::MakeGlRenderCore(*device);
        // West of the building, above it, looking down into both rooms.
        core->SetCamera(kHallAt.x - 10, kHallAt.y + 5, 30, kHallAt.x + 12, kHallAt.y + 5, 0, 0, 0, 1);
        // Install returns the queue it replaces; keeping that pointer lets TearDown put it back
        // before this fixture's queue is destroyed.
        previousQueue = MeshRender::Install(&queue);
    }
    void TearDown() override
    {
        MeshRender::Install(previousQueue);
        MeshSystemInstanceTest::TearDown();
    }
    // Draws one frame and reads it back into run, replacing the previous picture. PixelAt looks
    // only at run, so it must follow a call to this.
    void DrawWorld()
    {
        // The counter moves on before each draw, so two draws within one test belong to different
        // frames.
        ++RenderCounters::frame;
        core->BeginScene();
        // This push is undone by PopRenderState below; the two have to stay paired for a second
        // DrawWorld to start from the same state.
        testkit::PushVertexColourState(*core, *device, run);
        tree->RenderQuadTree();
        core->EndScene();
        core->PopRenderState();
        testkit::ReadFront(*device, run);
    }
    uint32_t PixelAt(const Vector3d& local)
    {
        // The local point is moved to the hall's place and projected with the current camera. A
        // point out of view records a failure, but the pixel is read all the same.
        ProjectedPoint projected;
        bool visible = false;
        core->ProjectToScreen(kHallAt + local, projected, visible);
        EXPECT_TRUE(visible);
        return run.At(uint32_t(projected.x), uint32_t(projected.y));
    }

    // The core is built on the device, and members are destroyed in reverse order, so the device
    // has to be declared first to outlive it.
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<RenderCore> core;
    EngineMeshRender queue;
    MeshRender* previousQueue = nullptr;
    testkit::Run run;
};

TEST_F(MeshSystemInstanceGlTest, TheQuadtreeDrawsAPlacedBuildingThroughItsPortalState)
{
    LeafNode* leaf = Place("hall", 7);
    ASSERT_NE(leaf, nullptr);
    ASSERT_NE(leaf->portalState, nullptr);

    DrawWorld();
    // The colour is kept by value because the second DrawWorld overwrites run. It must differ from
    // the clear colour, or the last comparison could not tell an open door from a closed one.
    const uint32_t floorA = PixelAt({5, 5, 0});
    EXPECT_NE(floorA, RenderCore::kDefaultClearColor) << "the room behind the way in";
    EXPECT_TRUE(testkit::Near(PixelAt({15, 5, 0}), RenderCore::kDefaultClearColor))
        << "behind the closed door";

    // Only the placement's item state changes here; the building is neither saved nor placed
    // again.
    leaf->portalState->itemStates[0].OpenMeshState();
    DrawWorld();
    EXPECT_TRUE(testkit::Near(PixelAt({15, 5, 0}), floorA)) << "behind the open door";
}

} // namespace

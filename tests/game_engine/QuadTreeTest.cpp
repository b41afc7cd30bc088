// The world quadtree: filing across quadrant boundaries, the ground under a point, box and ray walks that
// visit each leaf once, drawing with culling on the recording device, the shared matrix ring, look-ups,
// portal location and the world editor's ids, operations and save.
#include "game_engine/spatial/QuadTree.h"

#include "WorldTestKit.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/LeafNodeExtra.h"
#include "game_engine/spatial/MeshFaceCache.h"
#include "game_engine/spatial/QuadTreeNode.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"
#include "testkit/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using testing::ElementsAre;
using testing::UnorderedElementsAre;
using worldtest::kNoRotation;
using worldtest::kUnitScale;

namespace {

// Each test lays out tiles at known positions, asks the tree one kind of question and compares the
// answer with values worked out by hand. MakeTree allocates a tree through the memory manager and
// records it for release, Place files a leaf with default scale and rotation, and TraversedIds
// gives the walk's result as plain ids. Mesh systems must be registered in the mesh directory
// before they are placed, because leaves are placed by mesh name. Box queries report triangles to
// a collector, and since a tile has two triangles, a leaf visited twice shows up as a doubled
// count. A separate test without the fixture builds its own small memory manager to run a pool
// dry.
class QuadTreeTest : public testing::Test {
protected:
    // Rotations read the engine's angle tables, which engine start-up fills.
    static void SetUpTestSuite() { EngineSinTable::Build(); }
    // TearDown runs before the fixture's members are destroyed, so the face cache is emptied while
    // the memory manager, the meshes and the trees still exist.
    void TearDown() override { MeshFaceCache::Release(); }

    // A tree made and released through the memory manager, as the engine does.
    QuadTree& MakeTree(float minX, float minY, float maxX, float maxY, int32_t depth)
    {
        QuadTree* tree = memory.New<QuadTree>(minX, minY, maxX, maxY, depth);
        // Recording the tree hands its release to m_release; a test that deletes its tree itself
        // must not create it here, or it would be deleted twice.
        m_trees.push_back(tree);
        return *tree;
    }
    LeafNode* Place(QuadTree& tree, const char* name, int32_t id, const Vector3d& position,
                    const Vector3d& scale = kUnitScale, const int32_t* rotation = kNoRotation)
    {
        return tree.AddQuadTree(InternedName(name), id, position, scale, rotation);
    }
    // The ids keep the order of the walk and repeats are not removed, so a leaf reported from two
    // nodes would appear twice and fail the exact matchers.
    std::vector<int32_t> TraversedIds(QuadTree& tree)
    {
        std::vector<LeafNode*> leaves;
        tree.TraverseQuadTree(leaves);
        std::vector<int32_t> ids;
        for (const LeafNode* leaf : leaves)
            ids.push_back(leaf->id);
        return ids;
    }
    // Counts the leaves taken from the pool, not those a tree lists, so it shows whether a deleted
    // leaf's memory really went back.
    int32_t LeavesInUse() { return memory.GetPools().Get<LeafNode>().GetInUse(); }

    testkit::RecordingEngineHost host;
    // The fifth count limits the leaves: the pool test at the end sets it to 2 and its third leaf
    // fails. Here 6000 leaves room for the 4500 leaves of the largest test.
    MyMem memory{32 << 20, {0, 0, 0, 0, 6000, 8000, 0, 0, 0}};
    worldtest::MeshDirectory meshes;

private:
    // Deletes the recorded trees from a destructor, so they are released even when an ASSERT
    // leaves the test early. It holds references only and must not outlive the manager or the
    // list.
    struct TreeRelease {
        MyMem& memory;
        std::vector<QuadTree*>& trees;
        ~TreeRelease()
        {
            for (QuadTree* tree : trees)
                memory.Delete(tree);
        }
    };
    std::vector<QuadTree*> m_trees;
    // Declared last so that it is destroyed first: the trees go while m_trees, the meshes and the
    // memory manager are still alive. Moving it above any of them would break that order.
    TreeRelease m_release{memory, m_trees};
};

// With depth 1 the root has one level of quadrants below it, split at 50 on both axes.
TEST_F(QuadTreeTest, ABoxOnAQuadrantBoundaryIsFiledInBothAndReportedOnce)
{
    meshes.AddTile("tile");
    QuadTree& tree = MakeTree(0, 0, 100, 100, 1);
    // x from 40 to 50 touches the split at 50.
    LeafNode* leaf = Place(tree, "tile", 7, {40, 20, 0});
    ASSERT_NE(leaf, nullptr);
    QuadTreeNode* root = tree.GetRoot();
    ASSERT_NE(root->children[QuadTreeNode::kLowXLowY], nullptr);
    ASSERT_NE(root->children[QuadTreeNode::kHighXLowY], nullptr);
    // The tile's y runs from 20 to 30, below the split at 50, so neither of the high-y quadrants
    // is reached.
    EXPECT_EQ(root->children[QuadTreeNode::kHighXHighY], nullptr) << "made only where a box reaches";
    EXPECT_THAT(root->children[QuadTreeNode::kLowXLowY]->leaves, ElementsAre(leaf));
    EXPECT_THAT(root->children[QuadTreeNode::kHighXLowY]->leaves, ElementsAre(leaf));
    // The content box of the high quadrant is the leaf's box clipped to it.
    EXPECT_EQ(root->children[QuadTreeNode::kHighXLowY]->contentBox.minimum.x, 50.0f);
    // Minimum and maximum are both 50: the clipped box has no width, yet touching the boundary is
    // enough to be filed there.
    EXPECT_EQ(root->children[QuadTreeNode::kHighXLowY]->contentBox.maximum.x, 50.0f);

    EXPECT_THAT(TraversedIds(tree), ElementsAre(7));
    worldtest::TriangleCollector collector;
    // The box overlaps both quadrants, so the walk meets the leaf in two lists and has to skip it
    // the second time.
    AABB everything{{0, 0, -10}, {100, 100, 10}};
    tree.GetMeshCallbacks(everything, collector, 0);
    EXPECT_EQ(collector.triangles.size(), 2u) << "the tile's two triangles, once";
    RaytraceTask task;
    // The ray runs straight down through (45, 25) from z 5 to z -5 and crosses the tile's plane at
    // z 0.
    task.Begin({45, 25, 5}, {45, 25, -5}, 0);
    tree.RayQuery(task);
    EXPECT_EQ(task.hitCount, 1);
    EXPECT_EQ(task.hitLeaf, 7);
}

TEST_F(QuadTreeTest, ATreeOfDepthZeroKeepsEveryLeafInItsRoot)
{
    meshes.AddTile("tile");
    QuadTree& tree = MakeTree(0, 0, 100, 100, 0);
    // The three tiles start at x 0, 30 and 60, each 10 wide, so they don't overlap.
    for (int32_t id = 1; id <= 3; ++id)
        Place(tree, "tile", id, {30.0f * static_cast<float>(id - 1), 0, 0});
    EXPECT_TRUE(tree.GetRoot()->holdsLeaves);
    EXPECT_EQ(tree.GetRoot()->leaves.size(), 3u);
    for (QuadTreeNode* child : tree.GetRoot()->children)
        EXPECT_EQ(child, nullptr);
    // Only the third tile, x 60 to 70, lies under this point. The starting z of 99 is overwritten
    // with the ground height.
    Vector3d point{65, 5, 99};
    Vector3d corners[3];
    EXPECT_TRUE(tree.GetQuadTreeTri(point, corners));
    EXPECT_FLOAT_EQ(point.z, 0.0f);
    EXPECT_THAT(TraversedIds(tree), ElementsAre(1, 2, 3));
}

TEST_F(QuadTreeTest, TheGroundUnderAPointFollowsTheLeafsPlacement)
{
    // A ramp rising 0.5 per unit of x over a 10 x 10 square.
    worldtest::PlacedMeshSystem& ramp = meshes.Add("ramp");
    // Both triangles have height 0 at x 0 and 5 at x 10, so they form one plane and the height
    // doesn't depend on which of them is hit.
    ramp.AddTriangle({0, 0, 0}, {10, 0, 5}, {10, 10, 5});
    ramp.AddTriangle({0, 0, 0}, {10, 10, 5}, {0, 10, 0});
    ramp.Build();
    QuadTree& tree = MakeTree(0, 0, 1024, 1024, 3);
    // Turned a quarter (x becomes y), doubled in x and y, at (300, 200, 7): the ramp now rises along y
    // over y 200..220 and x 280..300.
    const int32_t quarter[3] = {0, 0, 4096};
    // A mesh point (x, y, z) lands at (300 - 2y, 200 + 2x, 7 + z). The far corner (10, 10, 5)
    // therefore goes to (280, 220, 12), which gives the limits of the world box checked below.
    LeafNode* leaf = Place(tree, "ramp", 1, {300, 200, 7}, {2, 2, 1}, quarter);
    ASSERT_NE(leaf, nullptr);
    LeafNodeInfo info;
    leaf->GetLeafNodeInfo(info);
    EXPECT_STREQ(info.name, "ramp");
    EXPECT_EQ(info.meshBox.maximum.z, 5.0f);
    EXPECT_NEAR(info.worldBox.minimum.x, 280.0f, 1e-3f);
    EXPECT_NEAR(info.worldBox.maximum.y, 220.0f, 1e-3f);
    EXPECT_NEAR(info.worldBox.maximum.z, 12.0f, 1e-3f);
    EXPECT_EQ(info.rotation[2], 4096);
    // The info carries the address of the leaf's matrix, not a copy of it.
    EXPECT_EQ(info.world, &leaf->GetWorldMatrix());
    EXPECT_EQ(info.handle, leaf->GetHandle());
    EXPECT_EQ(info.meshSystemHandle, ramp.GetHandle());
    EXPECT_EQ(LeafNode::FromHandle(info.handle), leaf);
    EXPECT_TRUE(leaf->flags & LeafNode::kScaled);

    // The z given on input doesn't limit the search: the first point starts at -50, far below the
    // ramp, and is still lifted to 9.5. In the second, y 219 is mesh x 9.5, so the height is 7 +
    // 0.5 x 9.5 = 11.75. On a miss, z keeps its input value.
    const struct {
        Vector3d point;
        bool found;
        float z;
    } cases[] = {
        {{290, 210, -50}, true, 9.5f}, // halfway up: 7 + 0.5 x 5
        {{299, 219, 0}, true, 11.75f}, // near the top
        {{270, 210, 3}, false, 3.0f},  // beside the ramp, in the node that holds it
        {{900, 900, 3}, false, 3.0f},  // in no child at all
        {{-5, 210, 3}, false, 3.0f},   // outside the tree
    };
    for (const auto& c : cases) {
        // The query writes the height into its argument, so each case works on a copy.
        Vector3d point = c.point;
        Vector3d corners[3];
        EXPECT_EQ(tree.GetQuadTreeTri(point, corners), c.found) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(point.z, c.z, 1e-3f) << c.point.x << "," << c.point.y;
        EXPECT_EQ(point.x, c.point.x);
        // The corners are looked at only after a hit. They must come back in world space: in mesh
        // space they would lie between 0 and 10 and fail these limits.
        if (c.found)
            for (const Vector3d& corner : corners) {
                EXPECT_GE(corner.x, 280.0f - 1e-3f);
                EXPECT_LE(corner.x, 300.0f + 1e-3f);
                EXPECT_GE(corner.y, 200.0f - 1e-3f);
                EXPECT_LE(corner.y, 220.0f + 1e-3f);
            }
    }
}

TEST_F(QuadTreeTest, MoreLeavesThanMatrixRecordsGiveTheSameAnswers)
{
    meshes.AddTile("tile", 4.0f);
    QuadTree& tree = MakeTree(0, 0, 8192, 8192, 5);
    constexpr int32_t kCount = 4500;
    std::mt19937 random(11);
    // Cells 0 to 1023 times 8 give positions from 0 to 8184. A tile is 4 wide, so tiles in
    // different cells can't overlap whichever way they are turned, though two leaves may draw the
    // same cell.
    std::uniform_int_distribution<int> cell(0, 8191 / 8);
    std::vector<Vector3d> positions;
    for (int32_t i = 0; i < kCount; ++i) {
        // The heights cycle through 0 to 12, which keeps every tile inside the z range -10 to 20
        // of the final box query.
        const Vector3d position{static_cast<float>(cell(random) * 8), static_cast<float>(cell(random) * 8),
                                static_cast<float>(i % 13)};
        positions.push_back(position);
        // Cycles through four quarter turns, 0, 4096, 8192 and 12288, so a matrix left over from a
        // neighbouring leaf would give a visibly wrong point.
        const int32_t rotation[3] = {0, 0, (i % 4) * 4096};
        ASSERT_NE(Place(tree, "tile", i + 1, position, kUnitScale, rotation), nullptr);
    }
    // Two passes in opposite orders: every record is taken back by other leaves in between.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t k = 0; k < kCount; ++k) {
            // Pass 0 runs from 0 up to 4499 and pass 1 from 4499 down to 0. Ids are one higher
            // than the index.
            const int32_t i = pass == 0 ? k : kCount - 1 - k;
            LeafNode* leaf = tree.FindLeaf(i + 1);
            ASSERT_NE(leaf, nullptr);
            // The tile's middle is 2 units from its origin along both turned axes.
            const float turn = static_cast<float>(i % 4) * 1.5707963f;
            // For a quarter turn the cosine is 0 and the sine 1, so the middle (2, 2) moves to
            // (-2, 2) relative to the leaf's position.
            const float dx = 2.0f * (std::cos(turn) - std::sin(turn));
            const float dy = 2.0f * (std::sin(turn) + std::cos(turn));
            Vector3d world;
            leaf->GetWorldMatrix().TransformPoint({2, 2, 0}, world);
            ASSERT_NEAR(world.x, positions[static_cast<size_t>(i)].x + dx, 1e-2f) << i;
            ASSERT_NEAR(world.y, positions[static_cast<size_t>(i)].y + dy, 1e-2f) << i;
            Vector3d back;
            // Going back to (2, 2) shows that the inverse belongs to the same leaf as the world
            // matrix just used, not to another user of the record.
            leaf->GetInverseMatrix().TransformPoint(world, back);
            ASSERT_NEAR(back.x, 2.0f, 1e-3f);
            ASSERT_NEAR(back.y, 2.0f, 1e-3f);
        }
    // Boxes over the whole world: every tile's two triangles, each leaf once.
    worldtest::TriangleCollector collector;
    // The limit must exceed the 9000 triangles expected, or the walk would stop early and the
    // count would say nothing about duplicates.
    collector.primitiveLimit = 1 << 20;
    tree.GetMeshCallbacks({{-10, -10, -10}, {8300, 8300, 20}}, collector, 0);
    EXPECT_EQ(collector.triangles.size(), static_cast<size_t>(2 * kCount));
    EXPECT_EQ(TraversedIds(tree).size(), static_cast<size_t>(kCount));
}

TEST_F(QuadTreeTest, WalksStopOnceTheReceiverIsFull)
{
    meshes.AddTile("tile");
    QuadTree& tree = MakeTree(0, 0, 1024, 1024, 4);
    for (int32_t id = 1; id <= 20; ++id)
        Place(tree, "tile", id, {static_cast<float>(id * 40), 100, 0});
    worldtest::TriangleCollector collector;
    // Seven is odd on purpose of the count: three tiles give six triangles and the fourth is cut
    // after its first, so the stop has to work inside a leaf too.
    collector.primitiveLimit = 7;
    tree.GetMeshCallbacks({{0, 0, -1}, {1024, 1024, 1}}, collector, 0);
    // The 20 tiles hold 40 triangles. An offered count of 7 means that none was even offered after
    // the limit was reached.
    EXPECT_EQ(collector.offeredCount, 7);
    tree.GetMeshCallbacks({{0, 0, -1}, {1024, 1024, 1}}, collector, 0);
    EXPECT_EQ(collector.triangles.size(), 7u) << "a full receiver is handed nothing";
}

TEST_F(QuadTreeTest, RaysFindTheNearestLeafAndPassOverOthers)
{
    meshes.AddTile("tile");
    QuadTree& tree = MakeTree(0, 0, 1024, 1024, 4);
    Place(tree, "tile", 1, {100, 100, 0});
    Place(tree, "tile", 2, {100, 100, 20});
    Place(tree, "tile", 3, {600, 600, 0});
    // A miss is expected to give leaf 0, an id no leaf here uses, and a hit point at the ray's
    // end, hence z 30 and -5 in the last two cases.
    const struct {
        Vector3d start, end;
        int32_t hits;
        int32_t leaf;
        float z;
    } cases[] = {
        {{105, 105, 50}, {105, 105, -50}, 1, 2, 20.0f}, // the upper of two stacked tiles
        {{105, 105, -50}, {105, 105, 50}, 1, 1, 0.0f},  // from below, the lower one
        {{105, 105, 10}, {105, 105, -50}, 1, 1, 0.0f},  // starting between them
        {{0, 0, 30}, {1000, 1000, 30}, 0, 0, 30.0f},    // above every leaf
        {{300, 300, 5}, {300, 300, -5}, 0, 0, -5.0f},   // where no leaf is
    };
    for (const auto& c : cases) {
        RaytraceTask task;
        task.Begin(c.start, c.end, kRaytraceObjects);
        tree.RayQuery(task);
        // Only hit or no hit is compared, not the exact count; which leaf was nearest is settled
        // by hitLeaf and the height.
        EXPECT_EQ(task.hitCount > 0, c.hits > 0) << c.start.z;
        EXPECT_EQ(task.hitLeaf, c.leaf) << c.start.z;
        EXPECT_NEAR(task.hitPoint.z, c.z, 1e-4f) << c.start.z;
        EXPECT_EQ(task.hitFlag, c.hits > 0);
    }
}

TEST_F(QuadTreeTest, DrawingCullsHiddenNodesAndClassifiesNothingBelowAWhollyVisibleNode)
{
    meshes.AddTile("tile");
    QuadTree& tree = MakeTree(0, 0, 1024, 1024, 3);
    Place(tree, "tile", 1, {500, 100, 0}); // ahead
    Place(tree, "tile", 2, {520, 300, 0}); // ahead
    Place(tree, "tile", 3, {0, 50, 0});    // far to the left
    Place(tree, "tile", 4, {1000, 60, 0}); // far to the right
    Place(tree, "tile", 5, {500, 900, 0}); // beyond the far plane
    worldtest::PlacedMeshSystem& tile =
        static_cast<worldtest::PlacedMeshSystem&>(*MeshSystemInstanceView::Find(InternedName("tile")));
    // The selected leaf is also in view, so its marker is expected along with its mesh.
    tree.Select(2);

    platform::RecordingDevice device;
    RenderCore renderer;
    renderer.SetDevice(&device);
    renderer.SetScreenWidth(1024);
    renderer.SetScreenHeight(768);
    renderer.SetViewport(0, 0, 1023, 767);
    renderer.SetProjection(1.5707963f, 1.0f, 1.0f, 700.0f);
    // The camera looks along +y from y -200 with a 90 degree view, so the far plane at 700 lies at
    // y 500 and leaf 5 at y 900 is beyond it. At y 50 the view is 250 wide to each side, x 262 to
    // 762, which leaves out leaves 3 and 4.
    renderer.SetCamera(512, -200, 5, 512, 0, 5, 0, 0, 1);

    // A leaf is marked with the frame it was drawn in, so the counter must advance before each
    // drawing that is expected to show anything.
    ++RenderCounters::frame;
    // Drops the calls made while setting up the camera and projection, so only those of the
    // drawing are counted.
    device.ClearCalls();
    tree.RenderQuadTree();
    EXPECT_THAT(tile.drawn, UnorderedElementsAre(1, 2));
    EXPECT_THAT(tile.markers, ElementsAre(2)) << "the selection's marker";
    EXPECT_EQ(device.CallsStartingWith("SetTransform(256").size(), 2u)
        << "one world matrix per leaf drawn (the identity is in force at first)";
    EXPECT_GT(tree.GetRenderStats().nodesClassified, 1);

    // The same frame again draws nothing: every leaf is marked.
    tile.drawn.clear();
    // The frame counter is left alone here, so the marks of the first drawing still hold.
    tree.RenderQuadTree();
    EXPECT_TRUE(tile.drawn.empty());

    // Facing away, every node is culled: nothing reaches the device (the identity is in force already).
    ++RenderCounters::frame;
    tile.drawn.clear();
    renderer.SetCamera(512, -200, 5, 512, -400, 5, 0, 0, 1);
    device.ClearCalls();
    tree.RenderQuadTree();
    EXPECT_TRUE(tile.drawn.empty());
    EXPECT_EQ(tree.GetRenderStats().nodesClassified, 1) << "the root is hidden: nothing below is asked";
    EXPECT_TRUE(device.CallsStartingWith("SetTransform(256").empty());

    // From high above, the whole tree is in view: the root alone is classified.
    ++RenderCounters::frame;
    // The camera will stand 3000 above the ground, so the former far distance of 700 would cut off
    // the whole tree.
    renderer.SetProjection(1.5707963f, 1.0f, 1.0f, 5000.0f);
    // Looking straight down, the view direction is parallel to z, so y has to serve as the up
    // direction. At a distance of 3000 the view reaches about 3000 to each side, far more than the
    // 512 the tree needs.
    renderer.SetCamera(512, 512, 3000, 512, 512, 0, 0, 1, 0);
    tree.RenderQuadTree();
    EXPECT_THAT(tile.drawn, UnorderedElementsAre(1, 2, 3, 4, 5));
    EXPECT_EQ(tree.GetRenderStats().nodesClassified, 1);
    // All five leaves are drawn without a test of their own, because the root was already found
    // wholly visible.
    EXPECT_EQ(tree.GetRenderStats().leavesClassified, 0);
    renderer.SetDevice(nullptr);
}

TEST_F(QuadTreeTest, DeletingALeafTakesItOutOfEveryNode)
{
    meshes.AddTile("tile");
    QuadTree& tree = MakeTree(0, 0, 100, 100, 2);
    // The tile covers 45 to 55 on both axes and so straddles the centre at 50, where the four
    // quadrants meet.
    Place(tree, "tile", 1, {45, 45, 0}); // in four nodes
    Place(tree, "tile", 2, {10, 10, 0});
    const int32_t inUse = LeavesInUse();
    // An unknown id is refused, and the count below shows that it released nothing.
    EXPECT_FALSE(tree.DeleteFromQuadTree(9));
    EXPECT_TRUE(tree.DeleteFromQuadTree(1));
    EXPECT_EQ(LeavesInUse(), inUse - 1);
    EXPECT_THAT(TraversedIds(tree), ElementsAre(2));
    worldtest::TriangleCollector collector;
    // The box surrounds the deleted tile but not leaf 2 at 10 to 20, so a reference left in any of
    // the four nodes would show up as triangles.
    tree.GetMeshCallbacks({{40, 40, -1}, {60, 60, 1}}, collector, 0);
    EXPECT_TRUE(collector.triangles.empty());
    EXPECT_FALSE(tree.DeleteFromQuadTree(1));
}

TEST_F(QuadTreeTest, AnUnknownMeshSystemPlacesNothing)
{
    testkit::CapturingLogSink log;
    EngineLog engineLog("engine3d.txt");
    QuadTree& tree = MakeTree(0, 0, 100, 100, 2);
    EXPECT_EQ(Place(tree, "nothing", 30, {1, 1, 1}), nullptr);
    EXPECT_EQ(tree.GetNextId(), 30) << "the id is taken into account all the same";
    EXPECT_FALSE(log.Contains("Failed to locate")) << "the form with an id says nothing";
    EXPECT_EQ(tree.AddQuadTree(InternedName("nothing"), {1, 1, 1}), nullptr);
    EXPECT_TRUE(log.Contains("Failed to locate mesh system nothing to add to this quadtree."));
    meshes.AddTile("tile");
    LeafNode* automatic = tree.AddQuadTree(InternedName("tile"), {1, 1, 1});
    ASSERT_NE(automatic, nullptr);
    // The id 30 of the failed placement isn't handed out again; the first leaf placed without an
    // id gets 31.
    EXPECT_EQ(automatic->id, 31);
    EXPECT_TRUE(tree.GetLeaves().size() == 1u);
}

TEST_F(QuadTreeTest, InstanceStatesAreHandedOutAndFoundByIdAndByNearestPosition)
{
    worldtest::PlacedMeshSystem& tower = meshes.AddTile("tower");
    // Each placed tower now has two states. The first leaf's carry guids 0 and 1, the second's 100
    // and 101.
    tower.stateEntries = 2;
    worldtest::PlacedMeshSystem& map = meshes.AddTile("map03");
    QuadTree& tree = MakeTree(0, 0, 1024, 1024, 3);
    Place(tree, "tower", 1, {100, 100, 0});
    Place(tree, "tower", 2, {500, 500, 0});
    Place(tree, "map03", 3, {700, 700, 0});
    EXPECT_THAT(tower.stateRequests, ElementsAre(true, true));
    EXPECT_THAT(map.stateRequests, ElementsAre(false)) << "a map gets no portal system made for it";

    struct Collector : MeshStateReceiver {
        void OnMeshState(MeshState* state) override { guids.push_back(state->guid); }
        std::vector<int32_t> guids;
    } collector;
    tree.FindMeshState(collector);
    EXPECT_THAT(collector.guids, UnorderedElementsAre(0, 1, 100, 101));

    ASSERT_NE(tree.GetMeshState(2), nullptr);
    // The leaf has two states, 100 and 101, and the look-up returns the first.
    EXPECT_EQ(tree.GetMeshState(2)->guid, 100);
    EXPECT_EQ(tree.GetMeshState(3), nullptr) << "no state";
    EXPECT_EQ(tree.GetMeshState(9), nullptr) << "no leaf";
    // The point (450, 450) is about 71 units from the second tower and about 495 from the first,
    // so the second one's state is returned.
    EXPECT_EQ(tree.LocateObject(InternedName("tower"), {450, 450, 0})->guid, 100);
    EXPECT_EQ(tree.LocateObject(InternedName("tower"), {90, 90, 0})->guid, 0);
    // A leaf of this name stands exactly at the point, but it has no state to return. The next
    // look-up fails earlier, as no leaf has the name.
    EXPECT_EQ(tree.LocateObject(InternedName("map03"), {700, 700, 0}), nullptr);
    EXPECT_EQ(tree.LocateObject(InternedName("shed"), {700, 700, 0}), nullptr);

    EXPECT_TRUE(tree.DeleteFromQuadTree(1));
    EXPECT_EQ(tower.statesReleased, 1);
}

TEST_F(QuadTreeTest, PortalLocationFindsTheLeafWhoseRegionHoldsThePoint)
{
    worldtest::PlacedMeshSystem& hall = meshes.AddTile("hall");
    // Only the addresses of these two ints matter: they serve as distinct pointers that the test
    // can recognise in the results.
    int portalSystem = 0;
    int regionA = 0;
    hall.portalSystem = reinterpret_cast<PortalSystem*>(&portalSystem);
    // The region is given in mesh space and covers half of the tile, x 0 to 5, up to a height of
    // 4.
    hall.regions.push_back({{{0, 0, 0}, {5, 10, 4}}, 21, reinterpret_cast<PortalRegion*>(&regionA)});
    meshes.AddTile("rock"); // no portal system: never asked
    QuadTree& tree = MakeTree(0, 0, 1024, 1024, 3);
    // Covers the same ground as the hall, so the search meets a leaf that has no portals at the
    // very point asked about.
    Place(tree, "rock", 1, {200, 300, 0});
    const int32_t half[3] = {0, 0, 8192};
    // Half a turn maps mesh (x, y, z) to (210 - x, 310 - y, 1 + z), so the region covers world x
    // 205 to 210 and z 1 to 5.
    Place(tree, "hall", 2, {210, 310, 1}, kUnitScale, half); // turned half a turn: x 200..210, y 300..310

    PortalRegion* region = nullptr;
    int32_t code = 0;
    // In mesh space the point is (2, 5, 1), inside the region.
    LeafNode* leaf = tree.LocatePortal({208, 305, 2}, &region, &code);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->id, 2);
    EXPECT_EQ(region, reinterpret_cast<PortalRegion*>(&regionA));
    EXPECT_EQ(code, 21);
    EXPECT_EQ(QuadTree::GetLastLocatedRegion(), region);
    // Here mesh x is 8, outside the region's 0 to 5. This call also leaves out the two result
    // pointers, which are optional.
    EXPECT_EQ(tree.LocatePortal({202, 305, 2}), nullptr) << "in the hall's other half, no region";
    EXPECT_EQ(tree.LocatePortal({208, 305, 20}), nullptr) << "above the region";
    EXPECT_EQ(leaf->GetPortalRegion(), hall.portalSystem);
}

TEST_F(QuadTreeTest, EditorIdsAreTheLowestFreeOne)
{
    meshes.AddTile("crate");
    // Editor ids count from 10000 and a gap is filled before the range is extended: with 10000,
    // 10001 and 10003 taken, the next is 10002.
    const struct {
        std::vector<int32_t> ids;
        int32_t next;
    } cases[] = {
        {{}, 10000},
        {{10000, 10001, 10003}, 10002},
        {{10001, 10002}, 10000},
        {{3, 4999, 10000}, 10001},      // map ids play no part
        {{10000, 10000, 10001}, 10002}, // an id used twice is still only one id
    };
    for (const auto& c : cases) {
        // Each case needs an empty tree, since ids placed by an earlier case would count as taken.
        QuadTree& tree = MakeTree(0, 0, 1024, 1024, 2);
        for (int32_t id : c.ids)
            Place(tree, "crate", id, {10, 10, 0});
        EXPECT_EQ(tree.NextEditorId(), c.next) << testing::PrintToString(c.ids);
    }
}

TEST_F(QuadTreeTest, TheEditorPlacesMovesAndSelectsObjects)
{
    worldtest::PlacedMeshSystem& crate = meshes.AddTile("crate");
    QuadTree& tree = MakeTree(0, 0, 1024, 1024, 3);
    Place(tree, "crate", 12, {50, 50, 0}); // a map object
    // With nothing selected the name is the text "null", not a null pointer.
    EXPECT_STREQ(tree.GetSelectedName(), "null");

    // The new object takes the lowest free editor id and becomes the selection; the map object's
    // id 12 has no influence.
    LeafNode* first = tree.AddEditorObject(InternedName("crate"), {100, 100, 0}, kUnitScale, kNoRotation);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 10000);
    EXPECT_EQ(tree.GetSelected(), first);
    EXPECT_TRUE(first->flags & LeafNode::kSelected);
    EXPECT_STREQ(tree.GetSelectedName(), "crate");
    // The copy takes its mesh from the selection, while position, scale and rotation come from the
    // arguments. The selection then passes to the copy.
    LeafNode* copy = tree.CopySelected({300, 300, 0}, {2, 2, 2}, kNoRotation);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->id, 10001);
    EXPECT_EQ(tree.GetSelected(), copy);
    EXPECT_FALSE(first->flags & LeafNode::kSelected);
    EXPECT_TRUE(copy->flags & LeafNode::kScaled);

    // Returns how many tiles the box query finds, two triangles to a tile, not their ids. It tests
    // where a leaf is filed, because the query reaches leaves through the nodes.
    auto idsIn = [&tree](const AABB& box) {
        worldtest::TriangleCollector collector;
        tree.GetMeshCallbacks(box, collector, 0);
        return collector.triangles.size() / 2;
    };
    // Changing the placement keeps the filing; moving refiles.
    ASSERT_TRUE(tree.Select(10000));
    EXPECT_TRUE(tree.SetSelectedPlacement({700, 700, 0}, kUnitScale, kNoRotation));
    EXPECT_EQ(tree.FindLeaf(10000)->worldBox.minimum.x, 100.0f) << "the box stays where it was filed";
    // The object now stands at 700 but is still filed at 100, so a box around its new place
    // doesn't reach it.
    EXPECT_EQ(idsIn({{699, 699, -1}, {711, 711, 1}}), 0u);
    EXPECT_TRUE(tree.MoveSelected({700, 700, 0}, kUnitScale, kNoRotation));
    EXPECT_EQ(idsIn({{99, 99, -1}, {111, 111, 1}}), 0u);
    EXPECT_EQ(idsIn({{699, 699, -1}, {711, 711, 1}}), 1u);
    // Moving keeps both the id and the selection, even though the leaf is filed anew.
    EXPECT_EQ(tree.GetSelected()->id, 10000);

    // The map object at 50 is much nearer, but the flag leaves it out; of the editor objects at
    // 300 and 700 the first is closer.
    EXPECT_EQ(tree.SelectNearest({60, 60, 0}, true)->id, 10001) << "editor objects only";
    // Now the flag excludes editor objects, so the distant map object wins over the one at 700. It
    // becomes the selection that is deleted next.
    EXPECT_EQ(tree.SelectNearest({650, 650, 0}, false)->id, 12) << "map objects only";
    EXPECT_TRUE(tree.DeleteSelected());
    EXPECT_STREQ(tree.GetSelectedName(), "null");
    EXPECT_EQ(tree.FindLeaf(12), nullptr);
    // With no selection left, the operation reports failure and moves nothing.
    EXPECT_FALSE(tree.MoveSelected({0, 0, 0}, kUnitScale, kNoRotation));
    EXPECT_FALSE(tree.Select(12));
    (void)crate;
}

TEST_F(QuadTreeTest, SavingWritesTheEditorObjectsOnly)
{
    testkit::TempDir dir;
    meshes.AddTile("crate");
    meshes.AddTile("barrel");
    QuadTree& tree = MakeTree(0, 0, 1024, 1024, 3);
    const int32_t turned[3] = {100, -200, 16383};
    // The ids lie on both sides of the editor's range: 12 and 4999 are below it and 110000 is
    // above it, so only 10000 and 10001 are saved.
    Place(tree, "crate", 12, {1, 2, 3});
    Place(tree, "barrel", 10001, {10.5f, 20.25f, -3.125f}, {1, 2, 0.5f}, turned);
    Place(tree, "crate", 4999, {5, 5, 5});
    Place(tree, "crate", 10000, {7, 8, 9});
    Place(tree, "crate", 110000, {7, 8, 9});

    const std::string path = dir.File("objects.txt");
    ASSERT_TRUE(tree.SaveEditorObjects(path.c_str()));
    // Binary mode compares the line ends exactly as they were written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Lines follow the order of placement, not of ids, so the barrel 10001 precedes the crate
    // 10000. The height -3.125 lies exactly between two roundings and is written as -3.12; angles
    // are written as plain integers, sign included.
    EXPECT_EQ(text.str(), "vle_exactobject barrel 10001 10.50 20.25 -3.12 1.00 2.00 0.50 100 -200 16383\n"
                          "vle_exactobject crate 10000 7.00 8.00 9.00 1.00 1.00 1.00 0 0 0\n");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
    // Saving into a directory that doesn't exist must report failure.
    EXPECT_FALSE(tree.SaveEditorObjects(dir.File("missing/objects.txt").c_str()));
}

TEST_F(QuadTreeTest, ReleasingATreeGivesEveryNodeAndLeafBack)
{
    meshes.AddTile("tile");
    // Made directly and not with MakeTree, because the test deletes the tree itself and the
    // fixture would delete it again.
    QuadTree* tree = memory.New<QuadTree>(0.0f, 0.0f, 1024.0f, 1024.0f, 4);
    for (int32_t id = 1; id <= 30; ++id)
        tree->AddQuadTree(InternedName("tile"), id, {static_cast<float>(id * 30), 500, 0}, kUnitScale,
                          kNoRotation);
    EXPECT_EQ(LeavesInUse(), 30);
    EXPECT_GT(memory.GetPools().Get<QuadTreeNode>().GetInUse(), 5);
    EngineHandle* handle = tree->GetHandle();
    // The round trip is tried before the deletion, while the handle still refers to a living tree.
    EXPECT_EQ(QuadTree::FromHandle(handle), tree);
    memory.Delete(tree);
    EXPECT_EQ(LeavesInUse(), 0);
    EXPECT_EQ(memory.GetPools().Get<QuadTreeNode>().GetInUse(), 0);
}

TEST(QuadTreePoolTest, AnExhaustedPoolIsReportedAndPlacesNothing)
{
    testkit::RecordingEngineHost host;
    // The fifth count allows just two leaves, while the other count, 50, is ample for the nodes of
    // this small tree.
    MyMem memory{4 << 20, {0, 0, 0, 0, 2, 50, 0, 0, 0}};
    worldtest::MeshDirectory meshes;
    meshes.AddTile("tile");
    {
        // The inner block ends the tree's life before the face cache is released and before the
        // memory manager is destroyed.
        QuadTree tree(0, 0, 100, 100, 2);
        EXPECT_NE(tree.AddQuadTree(InternedName("tile"), 1, {0, 0, 0}, kUnitScale, kNoRotation), nullptr);
        EXPECT_NE(tree.AddQuadTree(InternedName("tile"), 2, {50, 50, 0}, kUnitScale, kNoRotation), nullptr);
        // The third leaf finds the pool empty. The call returns null and the host receives a
        // single error naming the pool.
        EXPECT_EQ(tree.AddQuadTree(InternedName("tile"), 3, {0, 0, 0}, kUnitScale, kNoRotation), nullptr);
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_EQ(host.errors[0].text, "Engine3d used up memory pool (LeafNode)");
        // The failed leaf must not be left in the tree's list, which still holds the first two.
        EXPECT_EQ(tree.GetLeaves().size(), 2u);
    }
    MeshFaceCache::Release();
}

} // namespace

// The universe over real quadtrees and a sphere-pack factory: the gather walk and the generic terrain, the
// ground height, ray queries by kind (sphere packs included, through the ray-trace factory as the game
// reaches them), quadtree look-ups, portal codes and the ground probe.
#include "game_engine/spatial/Universe.h"

#include "RenderFakes.h"
#include "WorldTestKit.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/spatial/GroundProbe.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/MeshFaceCache.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackFactory.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using testing::ElementsAre;
using worldtest::kNoRotation;
using worldtest::kUnitScale;

namespace {

// Runs the universe's queries against a small world that each test lays out itself. The fixture
// registers a few flat, steep and sloping meshes, Place puts them into the terrain or objects
// quadtree, and UseAll hands the structures to the universe as handles. Queries see nothing before
// UseAll, while leaves may be placed before or after it. Ray tests go through the ray-trace
// factory, which reaches the same structures. The current terrain, the automatic guids and the
// face cache are shared beyond one fixture, so set-up and tear-down reset some of that state.
class UniverseTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EngineSinTable::Build(); }
    void SetUp() override
    {
        // The guid counter is static and would otherwise carry on from the test before.
        SpherePackFactory::ResetAutomaticGuids();
        meshes.AddTile("floor");
        worldtest::PlacedMeshSystem& steep = meshes.Add("steep");
        // Its normal's z is 0.05: collected, never stood on.
        steep.AddTriangle({0, 0, 0}, {10, 0, 0}, {5, 10, 199.75f});
        steep.Build();
        // Both triangles lie in the plane z = x / 2, so the expected heights in the tests are half
        // the distance from the leaf's x: 6 units in gives 3.
        worldtest::PlacedMeshSystem& ramp = meshes.Add("ramp");
        ramp.AddTriangle({0, 0, 0}, {10, 0, 5}, {10, 10, 5});
        ramp.AddTriangle({0, 0, 0}, {10, 10, 5}, {0, 10, 0});
        ramp.Build();
    }
    void TearDown() override
    {
        // The structures were made with memory.New and are held by plain pointers, so they are
        // deleted here, while the memory member still exists.
        memory.Delete(terrain);
        memory.Delete(objects);
        memory.Delete(packs);
        MeshFaceCache::Release();
    }
    // With unit scale and no rotation the mesh is only shifted, so a "floor" placed at z = 10 is a
    // flat surface at height 10. The id is what later shows up as hitLeaf and in portal codes.
    LeafNode* Place(QuadTree* tree, const char* name, int32_t id, const Vector3d& position)
    {
        return tree->AddQuadTree(InternedName(name), id, position, kUnitScale, kNoRotation);
    }
    // The last slot stays null; the ray test relies on that when it asks for water.
    void UseAll()
    {
        universe.SetStructures(packs->GetHandle(), terrain->GetHandle(), objects->GetHandle(), nullptr);
    }

    testkit::RecordingEngineHost host;
    // Must be declared before terrain, objects and packs: members are initialised in order, and
    // those three are allocated from it.
    MyMem memory{32 << 20, {0, 0, 0, 0, 500, 2000, 0, 0, 0}};
    renderfakes::Journal journal;
    renderfakes::FakeMaterialFactory materials{journal};
    worldtest::MeshDirectory meshes;
    Universe universe;
    QuadTree* terrain = memory.New<QuadTree>(0.0f, 0.0f, 8192.0f, 8192.0f, 5);
    QuadTree* objects = memory.New<QuadTree>(0.0f, 0.0f, 8192.0f, 8192.0f, 8);
    SpherePackFactory* packs = memory.New<SpherePackFactory>();
    RaytraceFactory rays{64, 256, 256, 32, 32, 8};
};

TEST_F(UniverseTest, TheGenericTerrainIsOfferedBeforeTheTerrain)
{
    UseAll();
    worldtest::TriangleCollector collector;
    collector.offeredCount = 99;
    // The box is given as a position and two offsets from it, here 95 to 105 in x and y. Flag 0x01
    // asks for the terrain, and the limit of 50 is passed on to the collector.
    universe.GatherGeometry(collector, {100, 100, 0}, {-5, -5, -5}, {5, 5, 5}, 0x01, 50);
    EXPECT_EQ(collector.primitiveLimit, 50);
    ASSERT_EQ(collector.triangles.size(), 2u) << "an empty terrain still has the generic terrain";
    EngineHandle* generic = materials.materials.at("generic_terrain")->GetHandle();
    EXPECT_EQ(collector.triangles[0].material, generic);
    EXPECT_EQ(collector.triangles[1].material, generic);
    // The generic terrain is two large triangles at height 0 that reach out to 16384, whatever the
    // size of the box asked for.
    EXPECT_EQ(collector.triangles[0].corners[1].x, 16384.0f);
    EXPECT_EQ(collector.triangles[1].corners[2].y, 16384.0f);
    EXPECT_EQ(collector.triangles[0].corners[0].z, 0.0f);

    worldtest::TriangleCollector none;
    // 0x21 is the terrain flag plus 0x20, which leaves the generic terrain out; with the quadtree
    // still empty, nothing remains.
    universe.GatherGeometry(none, {100, 100, 0}, {-5, -5, -5}, {5, 5, 5}, 0x21, 50);
    EXPECT_TRUE(none.triangles.empty());

    // With geometry: the objects' and the terrain's triangles in the box, each by its flag.
    Place(terrain, "floor", 1, {100, 100, 0});
    Place(objects, "floor", 2, {100, 100, 3});
    worldtest::TriangleCollector both;
    // 0x03 asks for objects and terrain. The six triangles are two of the object floor, two
    // generic and two of the terrain floor, in that order.
    universe.GatherGeometry(both, {105, 105, 0}, {-1, -1, -5}, {1, 1, 5}, 0x03, 50);
    ASSERT_EQ(both.triangles.size(), 6u);
    EXPECT_EQ(both.triangles[0].corners[0].z, 3.0f) << "the objects first";
    EXPECT_EQ(both.triangles[2].material, generic);
    worldtest::TriangleCollector objectsOnly;
    universe.GatherGeometry(objectsOnly, {105, 105, 0}, {-1, -1, -5}, {1, 1, 5}, 0x02, 50);
    EXPECT_EQ(objectsOnly.triangles.size(), 2u);

    universe.SetStructures(nullptr, nullptr, nullptr, nullptr);
    worldtest::TriangleCollector noTerrain;
    // The generic terrain depends on a terrain quadtree being set: an empty one brings it, none at
    // all does not, even with flag 0x01 given.
    universe.GatherGeometry(noTerrain, {100, 100, 0}, {-5, -5, -5}, {5, 5, 5}, 0x0B, 50);
    EXPECT_TRUE(noTerrain.triangles.empty());
}

TEST_F(UniverseTest, TheGroundIsTheWalkablePlaneNearestToThePoint)
{
    UseAll();
    Place(objects, "floor", 1, {0, 0, 0});
    Place(objects, "floor", 2, {0, 0, 10}); // a second floor above the first
    Place(terrain, "steep", 3, {200, 200, 0});
    Place(terrain, "ramp", 4, {400, 400, 0});
    // At z = 8 the floors are 2 and 8 away, so 10 wins; at z = 3 they are 7 and 3 away, so 0 wins.
    // On the ramp, x = 406 is 6 units in, giving 3. Without walkable ground the answer is height 0
    // and a normal straight up.
    const struct {
        Vector3d point;
        float height;
        Vector3d normal;
    } cases[] = {
        {{5, 5, 8}, 10.0f, {0, 0, 1}}, // nearer to the upper floor
        {{5, 5, 3}, 0.0f, {0, 0, 1}},  // nearer to the lower one, not the higher
        {{5, 5, 500}, 10.0f, {0, 0, 1}},
        {{205, 205, 50}, 0.0f, {0, 0, 1}}, // only a steep face: no ground
        {{406, 405, 0}, 3.0f, {-0.4472136f, 0, 0.8944272f}},
        {{600, 600, 0}, 0.0f, {0, 0, 1}}, // nothing at all
    };
    for (const auto& c : cases) {
        // Starts with values no result has, so a normal left unwritten in the cases without ground
        // would be noticed.
        Vector3d normal{9, 9, 9};
        EXPECT_NEAR(universe.GetGroundHeight(c.point, &normal), c.height, 1e-4f)
            << c.point.x << " " << c.point.z;
        EXPECT_NEAR(normal.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(normal.y, c.normal.y, 1e-4f);
        EXPECT_NEAR(normal.z, c.normal.z, 1e-4f);
    }
    EXPECT_TRUE(universe.GetGroundTriangles().empty()) << "the scratch list is emptied";
    // The steep face is collected all the same, only not stood on.
    EXPECT_EQ(universe.GatherGroundTriangles({{200, 200, -10}, {210, 210, 300}}), 1);
}

TEST_F(UniverseTest, RaysThroughTheQuadtreesFillTheSlotOfEachKind)
{
    UseAll();
    Place(terrain, "floor", 1, {0, 0, 0});
    Place(objects, "floor", 7, {0, 0, 10});
    // Coming down from z = 50 the ray meets the object at 10 and the terrain at 0. Each kind keeps
    // its own hit in its slot, while the task's main fields hold the nearer one.
    RaytraceTask* task = rays.TraceNow({5, 5, 50}, {5, 5, -50}, 0, kRaytraceTerrain | kRaytraceObjects);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->resultKinds, kResultTerrain | kResultObjects);
    EXPECT_FLOAT_EQ(task->hitPoint.z, 10.0f) << "the nearer of the two";
    EXPECT_EQ(task->hitLeaf, 7);
    EXPECT_FLOAT_EQ(task->results[RaytraceTask::kTerrainSlot].hitPoint.z, 0.0f);
    EXPECT_EQ(task->results[RaytraceTask::kTerrainSlot].hitLeaf, 1);
    EXPECT_FLOAT_EQ(task->results[RaytraceTask::kObjectsSlot].hitPoint.z, 10.0f);
    EXPECT_FALSE(task->newHitFlag);

    // Looking from below, the terrain is met first: the objects no longer count as nearer.
    task = rays.TraceNow({5, 5, -50}, {5, 5, 50}, 0, kRaytraceTerrain | kRaytraceObjects);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->resultKinds, kResultTerrain);
    EXPECT_EQ(task->hitLeaf, 1);

    EXPECT_EQ(rays.TraceNow({5, 5, 50}, {5, 5, -50}, 0, kRaytraceWater), nullptr) << "no water tree";
    // All four kinds are asked for, but at (50, 50) the ray passes beside both tiles.
    EXPECT_EQ(rays.TraceNow({50, 50, 50}, {50, 50, -50}, 0, 0x0F), nullptr) << "a miss gives null";
}

// A receiver that refuses one guid and keeps what it is told.
class Refuser final : public RaytraceCallback {
public:
    explicit Refuser(int32_t refused) : m_refused(refused) {}
    // The guid is noted before the answer, so the list shows refused hits too, in the order they
    // were offered.
    bool AcceptHit(int32_t guid, const Vector3d&, RaytraceTask&) override
    {
        asked.push_back(guid);
        return guid != m_refused;
    }
    // A miss is recorded as 0, which keeps it apart from the guids used here.
    void OnRaytraceDone(bool hit, RaytraceTask& task) override { results.push_back(hit ? task.hitGuid : 0); }
    std::vector<int32_t> asked;
    std::vector<int32_t> results;

private:
    int32_t m_refused;
};

TEST_F(UniverseTest, SpherePackRaysKeepTheNearestOfThoseNotPassedThrough)
{
    UseAll();
    // Along +x at y = 60: the far one is in the walk's own cell and is reported first, the near one in the
    // row beside it.
    packs->CreateSpherePack({50, 60, 10}, 3, nullptr, 22, "far");
    // The centre is 10 off the ray and the radius is 15, so the ray enters sqrt(225 - 100), about
    // 11.18, before x = 30, at 18.82. The far one is entered at 50 - 3 = 47.
    packs->CreateSpherePack({30, 70, 10}, 15, nullptr, 21, "near");
    const Vector3d start{5, 60, 10};
    const Vector3d end{200, 60, 10};

    RaytraceTask* task = rays.TraceNow(start, end, 0, kRaytraceSpherePacks);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->hitGuid, 21);
    EXPECT_EQ(task->hitCount, 2) << "the far one, then the nearer one";
    EXPECT_NEAR(task->hitPoint.x, 30.0f - std::sqrt(125.0f), 1e-3f);
    EXPECT_EQ(task->hitObject, packs->Find(21)->GetHandle());
    // This is the centre of the sphere pack that was hit, not the hit point, which lies on the ray
    // at y = 60.
    EXPECT_EQ(task->hitObjectPosition.y, 70.0f);
    EXPECT_EQ(task->resultKinds, kResultSpherePackHit) << "a plain sphere pack fills no slot";

    task = rays.TraceNow(start, end, 21, kRaytraceSpherePacks);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->hitGuid, 22) << "the ignored guid is passed through";
    EXPECT_NEAR(task->hitPoint.x, 47.0f, 1e-3f);

    // A receiver refusing the near one gets the far one.
    Refuser refuser(21);
    // A queued ray reports through its receiver, so Process has to run before the results are
    // read.
    ASSERT_TRUE(rays.Queue(start, end, &refuser, 0, 0, RaytraceFactory::kNormal, kRaytraceSpherePacks));
    rays.Process();
    EXPECT_THAT(refuser.results, ElementsAre(22));
    // The far one was offered and accepted first. Refusing the nearer one afterwards must leave
    // that earlier hit standing.
    EXPECT_THAT(refuser.asked, ElementsAre(22, 21));

    // A collision cylinder is hit where the ray enters it.
    SpherePack* post = packs->CreateSpherePack({15, 60, 10}, 4, nullptr, 23, "post");
    // The cylinder of radius 1 replaces the sphere of radius 4 for the ray: the entry is at 15 - 1
    // = 14, where the sphere would give 11. The post also stands before the other two, so it is
    // the nearest.
    post->SetCollisionCylinder(1.0f);
    post->SetPosition({15, 60, 10});
    task = rays.TraceNow(start, end, 0, kRaytraceSpherePacks);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->hitGuid, 23);
    EXPECT_NEAR(task->hitPoint.x, 14.0f, 1e-3f);
}

TEST_F(UniverseTest, QuadtreeTrianglesByKind)
{
    UseAll();
    Place(terrain, "ramp", 1, {0, 0, 0});
    Place(objects, "floor", 2, {100, 100, 4});
    Vector3d corners[3];
    // Kind 1 looks in the terrain and 2 in the objects. The point (5, 5) lies on the ramp, yet
    // kind 2 misses it, so one tree does not answer for the other.
    const struct {
        int32_t kind;
        Vector3d point;
        bool found;
        float z;
    } cases[] = {
        {1, {6, 4, 0}, true, 3.0f},  {2, {105, 105, 0}, true, 4.0f}, {2, {5, 5, 0}, false, 0.0f},
        {4, {5, 5, 0}, false, 0.0f}, {8, {5, 5, 0}, false, 0.0f},
    };
    for (const auto& c : cases) {
        // A copy is passed because a hit writes the surface height into the point's z; on a miss z
        // keeps its 0.
        Vector3d point = c.point;
        EXPECT_EQ(universe.GetQuadTreeTri(c.kind, point, corners), c.found) << c.kind;
        EXPECT_NEAR(point.z, c.z, 1e-4f) << c.kind;
    }
    // The ramp gives 7 / 2 = 3.5. The z of 99 has no influence, and a point off the terrain gives
    // 0.
    EXPECT_NEAR(universe.GetTerrainHeight({7, 5, 99}), 3.5f, 1e-4f);
    EXPECT_EQ(universe.GetTerrainHeight({700, 5, 99}), 0.0f);
}

TEST_F(UniverseTest, PortalCodesJoinTheLeafIdAndTheRegionsSpaceCode)
{
    // 14 is the code for being outside. It is returned both without an objects quadtree and,
    // further down, for a point in no region.
    EXPECT_EQ(universe.GetPortalCode({5, 5, 5}), 14) << "no objects quadtree: outside";
    worldtest::PlacedMeshSystem& hall = meshes.AddTile("hall");
    hall.stateEntries = 1;
    int portalSystem = 0;
    int region = 0;
    // Only the addresses of the two ints matter here: they are compared with what comes back, not
    // read as portal objects.
    hall.portalSystem = reinterpret_cast<PortalSystem*>(&portalSystem);
    hall.regions.push_back({{{0, 0, -1}, {10, 10, 5}}, 5, reinterpret_cast<PortalRegion*>(&region)});
    UseAll();
    Place(objects, "hall", 3, {100, 100, 0});
    PortalRegion* foundRegion = nullptr;
    LeafNode* foundLeaf = nullptr;
    // Relative to the leaf the point is (5, 5, 1), inside the region's box. The leaf id goes above
    // the low 10 bits and the space code into them: 3 * 1024 | 5 = 3077.
    EXPECT_EQ(universe.GetPortalCode({105, 105, 1}, &foundRegion, &foundLeaf), 3 * 1024 | 5);
    EXPECT_EQ(foundRegion, reinterpret_cast<PortalRegion*>(&region));
    EXPECT_EQ(foundLeaf, objects->FindLeaf(3));
    // The point is above the hall, but the region ends at z = 5, so it counts as outside.
    EXPECT_EQ(universe.GetPortalCode({105, 105, 50}), 14);
    EXPECT_EQ(universe.GetMeshStates(3), objects->FindLeaf(3)->portalState);
    EXPECT_EQ(universe.GetMeshStates(4), nullptr);
}

TEST_F(UniverseTest, AWrongObjectsHandleIsLogged)
{
    testkit::CapturingLogSink log;
    EngineLog engineLog("engine3d.txt");
    // Three cases are kept apart: no handle gives null silently, a handle of another type and a
    // handle of the right type without contents give null with a message each.
    EXPECT_EQ(universe.GetObjectsQuadTree(), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << "no objects quadtree is no error";
    universe.SetStructures(nullptr, nullptr, packs->GetHandle(), nullptr);
    EXPECT_EQ(universe.GetObjectsQuadTree(), nullptr);
    EXPECT_TRUE(log.Contains("QuadTree Pointer Invalid, bogus type field. Universe::GetObjectsQuadTree"));
    // The type is right and only the object pointer is null, so the type check passes and the
    // check for contents has to catch it.
    EngineHandle empty{nullptr, EHT_QUAD_TREE};
    universe.SetStructures(nullptr, nullptr, &empty, nullptr);
    EXPECT_EQ(universe.GetObjectsQuadTree(), nullptr);
    EXPECT_TRUE(log.Contains("QuadTree Pointer Has Empty Contents. Universe::GetObjectsQuadTree."));
    UseAll();
    EXPECT_EQ(universe.GetObjectsQuadTree(), objects);
}

TEST_F(UniverseTest, TheGroundProbeReadsTheCurrentTerrain)
{
    // The leaf is already in the tree, so the probe's first miss comes from the universe not
    // having been given its terrain.
    Place(terrain, "ramp", 1, {0, 0, 0});
    GroundProbe probe;
    probe.Update(5, 5);
    EXPECT_EQ(probe.found, 0) << "no terrain set yet";
    UseAll();
    EXPECT_EQ(Universe::GetCurrentTerrain(), terrain);
    // At (7, 3) x is greater than y, which is the half covered by the ramp's first triangle.
    probe.Update(7, 3);
    ASSERT_EQ(probe.found, 1);
    // (b - a) x (c - b) of the ramp's first triangle, normalised.
    EXPECT_NEAR(probe.plane.nx, -0.4472136f, 1e-5f);
    EXPECT_NEAR(probe.plane.nz, 0.8944272f, 1e-5f);
    // w holds -1 / nz, so a height needs only a multiplication: 7 * -0.4472 * -1.118 = 3.5.
    EXPECT_NEAR(probe.plane.w, -1.0f / 0.8944272f, 1e-4f);
    EXPECT_NEAR(PlaneHeightAt(probe.plane, 7, 3), 3.5f, 1e-4f);
    EXPECT_TRUE(IsInsideTriangleXY({7, 3, 0}, probe.corners[0], probe.corners[1], probe.corners[2]));
    // (3, 7) is on the ramp too, but in its second triangle; the probe keeps the corners of the
    // one it hit.
    EXPECT_FALSE(IsInsideTriangleXY({3, 7, 0}, probe.corners[0], probe.corners[1], probe.corners[2]));
    // A miss has to clear found again, or the plane of the earlier hit would seem to be current.
    probe.Update(700, 700);
    EXPECT_EQ(probe.found, 0);
    universe.SetStructures(nullptr, nullptr, nullptr, nullptr);
    // Clearing the structures also clears the static current terrain, which would otherwise point
    // to a quadtree deleted in TearDown.
    EXPECT_EQ(Universe::GetCurrentTerrain(), nullptr);
}

} // namespace

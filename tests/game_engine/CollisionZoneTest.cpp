// Collision zones gathering through the universe's walk from a placed mesh system that offers a scripted list
// of triangles and primitives: when a gather runs, what is kept, the array sizes, and the ground and contact
// queries on the kept triangles.
#include "game_engine/spatial/CollisionZone.h"

#include "RenderFakes.h"
#include "ScriptedMeshSystem.h"
#include "game_engine/core/EngineAngle.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/Material.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/Universe.h"
#include "testkit/RecordingEngineHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using scriptedworld::Offered;
using scriptedworld::ScriptedMeshSystem;

namespace {

constexpr int32_t kNoRotation[3] = {0, 0, 0};
const Vector3d kUnitScale{1.0f, 1.0f, 1.0f};
// Objects only, without the generic terrain, so that the zone sees exactly the scripted list.
constexpr int32_t kObjectsOnly = Universe::kGatherObjects | Universe::kNoGenericTerrain;

// Members are built in declaration order and destroyed in reverse, so the memory manager must stay
// above the tree that is allocated from it. The test body runs between SetUp and TearDown, and
// TearDown still finds every member alive.
class CollisionZoneTest : public testing::Test {
protected:
    // Runs once, before the first fixture is built, so the table does not depend on the memory
    // manager that each test makes for itself.
    static void SetUpTestSuite() { EngineSinTable::Build(); }
    void SetUp() override
    {
        // The mesh stands at (100, 100, 0), the point Gathered() asks for. Kept corners still read
        // back with their scripted coordinates: a floor added at x 0 is found at x 0, not at 100.
        // Ground and contact queries therefore use the scripted numbers too.
        objects->AddQuadTree(InternedName("scripted"), 1, {100, 100, 0}, kUnitScale, kNoRotation);
        universe.SetStructures(nullptr, nullptr, objects->GetHandle(), nullptr);
        zone = CollisionZone::Create();
        ASSERT_NE(zone, nullptr);
        // Set before each test's first gather. A test that changes the flags has to include
        // kObjectsOnly again, because SetState takes the complete set.
        zone->SetState(kObjectsOnly);
    }
    void TearDown() override
    {
        // The zone goes first, then the walk buffers, then the universe lets go of the tree's
        // handle, and only then is the tree deleted. Deleting it earlier would leave the universe
        // holding a handle to a dead tree. All of this must happen before the manager member ends.
        CollisionZone::Destroy(zone);
        CollisionZone::ReleaseScratch();
        universe.SetStructures(nullptr, nullptr, nullptr, nullptr);
        memory.Delete(objects);
    }
    // Gives the one material slot that belongs to this surface type, so two calls with the same
    // type return the same pointer. The type is used directly as an index and must lie in 0 to 63.
    // The fixture owns the slot, so the pointer holds for the length of the test.
    Material* Surface(int32_t type)
    {
        auto& slot = surfaces[static_cast<size_t>(type)];
        slot.surfaceType = type;
        return &slot;
    }
    // Forces a gather at the mesh's position and returns how many triangles were kept. ReAcquire
    // needs neither a region nor any movement, which is why the tests that use this helper never
    // call SetAcquireRegion.
    int32_t Gathered()
    {
        zone->ReAcquire({100, 100, 0});
        return zone->GetTriangleCount();
    }

    testkit::RecordingEngineHost host;
    MyMem memory{32 << 20, {0, 0, 0, 0, 500, 2000, 0, 0, 0}};
    renderfakes::Journal journal;
    renderfakes::FakeMaterialFactory materials{journal};
    ScriptedMeshSystem mesh;
    Universe universe;
    // Allocated while the fixture is being constructed and held by a raw pointer; TearDown gives
    // it back to the same manager.
    QuadTree* objects = memory.New<QuadTree>(0.0f, 0.0f, 8192.0f, 8192.0f, 8);
    Material surfaces[64];
    CollisionZone* zone = nullptr;
};

TEST_F(CollisionZoneTest, AcquireGathersOnceTheRegionIsSetAndAfterRealMovement)
{
    mesh.AddFloor(0, 0, 0);
    EXPECT_FALSE(zone->Acquire({100, 100, 0})) << "no region yet";
    EXPECT_EQ(zone->GetTriangleCount(), 0);
    // A refused Acquire still records the point it was asked about; only the acquire location is
    // reserved for gathers.
    EXPECT_EQ(zone->GetLastQueryLocation().x, 100.0f);

    zone->SetAcquireRegion({-10, -10, -10}, {10, 10, 10}, 5.0f, 2.0f);
    // The size is half the diagonal of the region: each side is 20 long, so the square root of 3 *
    // 400 = 1200 is about 34.64, and half of it about 17.32.
    EXPECT_FLOAT_EQ(zone->GetSize(), std::sqrt(1200.0f) * 0.5f);
    EXPECT_TRUE(zone->Acquire({100, 100, 0}));
    EXPECT_EQ(mesh.lastFlags, kObjectsOnly);
    // This has to be read before GetWorld, since fetching the triangles is what clears the dirty
    // mark.
    EXPECT_TRUE(zone->IsDirty());
    int32_t count = 0;
    ASSERT_NE(zone->GetWorld(count), nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(zone->IsDirty());

    // The rows depend on their order. The first two stay below the limits of 5 and 2 and leave the
    // gather point at (100, 100, 0). The third is 5 away in x and gathers, which moves the gather
    // point, so the fourth differs from it only by 2 in z. Both limits count as reached when they
    // are met exactly.
    const struct {
        Vector3d point;
        bool gathers;
    } moves[] = {
        {{104.9f, 100, 0}, false}, // inside the radius
        {{100, 100, 1.9f}, false}, // inside the tolerance
        {{105, 100, 0}, true},     // exactly the radius
        {{105, 100, 2}, true},     // exactly the tolerance
    };
    for (const auto& move : moves) {
        EXPECT_EQ(zone->Acquire(move.point), move.gathers) << move.point.x << " " << move.point.z;
        EXPECT_EQ(zone->GetLastQueryLocation().x, move.point.x);
    }
    EXPECT_EQ(zone->GetLastAcquireLocation().z, 2.0f);

    // New flags, Clear and a new region each make the next Acquire gather; the size form stops it.
    zone->SetState(kObjectsOnly | CollisionZone::kDropSmallTriangles);
    // The point is the one last gathered at, so movement cannot be the cause here; only the
    // changed flags can.
    EXPECT_TRUE(zone->Acquire({105, 100, 2}));
    zone->SetState(kObjectsOnly | CollisionZone::kDropSmallTriangles);
    EXPECT_FALSE(zone->Acquire({105, 100, 2})) << "the same flags change nothing";
    zone->Clear();
    EXPECT_TRUE(zone->Acquire({105, 100, 2}));
    zone->SetAcquireSize(3.0f);
    zone->Clear();
    // After SetAcquireSize even a Clear does not bring a gather about. The count below also shows
    // that Clear by itself does not empty the list: it asks for a new gather and leaves the old
    // triangles in place until one runs.
    EXPECT_FALSE(zone->Acquire({105, 100, 2}));
    EXPECT_EQ(zone->GetTriangleCount(), 1) << "the held geometry stays";
}

TEST_F(CollisionZoneTest, APointThatIsNotFiniteLeavesTheZoneAsItWas)
{
    mesh.AddFloor(0, 0, 0);
    zone->SetAcquireRegion({-10, -10, -10}, {10, 10, 10}, 5.0f, 2.0f);
    ASSERT_TRUE(zone->Acquire({100, 100, 0}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each point spoils a different axis, so a check of x alone would not pass. Both ReAcquire,
    // which otherwise gathers unconditionally, and Acquire have to refuse it and keep the triangle
    // and the gather point at x 100.
    for (const Vector3d& point : {Vector3d{nan, 0, 0}, Vector3d{0, inf, 0}, Vector3d{0, 0, -inf}}) {
        zone->ReAcquire(point);
        EXPECT_FALSE(zone->Acquire(point));
        EXPECT_EQ(zone->GetTriangleCount(), 1);
        EXPECT_EQ(zone->GetLastAcquireLocation().x, 100.0f);
    }
}

TEST_F(CollisionZoneTest, TheMaximumBoundsWhatIsKeptAndTheArraysGrowAndShrinkBySixtyFour)
{
    for (int i = 0; i < 200; ++i)
        mesh.AddFloor(static_cast<float>(i), 0, 0);
    // A request above the limit is cut down to kMaxTriangles rather than refused.
    zone->SetMaxTriangles(10000);
    EXPECT_EQ(zone->GetMaxTriangles(), CollisionZone::kMaxTriangles);

    zone->SetMaxTriangles(100);
    EXPECT_EQ(Gathered(), 100);
    int32_t count = 0;
    const CollisionTri* kept = zone->GetWorld(count);
    EXPECT_EQ(kept[0].vertices[0]->x, 0.0f);
    EXPECT_EQ(kept[99].vertices[0]->x, 99.0f) << "the first hundred, in order";
    // The three corner pointers of a triangle lead into one array of points, with its corners next
    // to each other.
    EXPECT_EQ(kept[99].vertices[1], kept[99].vertices[0] + 1);
    EXPECT_EQ(kept[99].kind, CollisionTri::kKindCode);

    // All rows fit ((offered + 32) / 64 + 1) * 64 in whole numbers: 31 gives 63 / 64 = 0 and so
    // 64, 32 gives 1 and so 128, 100 gives 132 / 64 = 2 and so 192. The step comes at 32, well
    // before the arrays are full. The 5 after the 70 makes them shrink again.
    const struct {
        int32_t offered;
        int32_t capacity;
    } sizes[] = {{1, 64}, {31, 64}, {32, 128}, {64, 128}, {70, 128}, {5, 64}, {100, 192}};
    zone->SetMaxTriangles(CollisionZone::kMaxTriangles);
    for (const auto& size : sizes) {
        mesh.triangles.clear();
        for (int i = 0; i < size.offered; ++i)
            mesh.AddFloor(static_cast<float>(i), 0, 0);
        EXPECT_EQ(Gathered(), size.offered);
        EXPECT_EQ(zone->GetCapacity(), size.capacity) << size.offered;
    }
    // An empty gather keeps the arrays.
    mesh.triangles.clear();
    EXPECT_EQ(Gathered(), 0);
    // 192 is what the last row, with its 100 triangles, left behind; the rule for the sizes would
    // give 64 for a count of zero.
    EXPECT_EQ(zone->GetCapacity(), 192);
    EXPECT_EQ(zone->GetWorld(count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(CollisionZoneTest, SurfacesAndShapesDecideWhichTrianglesAreKept)
{
    // The mask 0xFFFF00 sets bits 8 to 23 at once, including the bits that rescue surfaces 37 and
    // 38 in other rows, so its three rows show that none of them keeps those surfaces. Bits 0x8000
    // and 0x10000 each rescue one surface only. With 0x2000 a liquid's corners are lifted by the
    // water offset: 1 + 2.5 = 3.5.
    const struct {
        const char* what;
        Material* material;
        Vector3d a, b, c;
        int32_t flags; // added to the objects-only flags
        bool kept;
        float z; // of the kept corners
    } cases[] = {
        {"default", nullptr, {0, 0, 1}, {2, 0, 1}, {0, 2, 1}, 0, true, 1},
        {"nocollide",
         Surface(CollisionZone::kSurfaceNocollide),
         {0, 0, 1},
         {2, 0, 1},
         {0, 2, 1},
         0xFFFF00,
         false,
         0},
        {"nodraw_nocollide", Surface(46), {0, 0, 1}, {2, 0, 1}, {0, 2, 1}, 0xFFFF00, false, 0},
        {"shoreline", Surface(39), {0, 0, 1}, {2, 0, 1}, {0, 2, 1}, 0xFFFF00, false, 0},
        {"landing_zone", Surface(37), {0, 0, 1}, {2, 0, 1}, {0, 2, 1}, 0, false, 0},
        {"landing_zone kept", Surface(37), {0, 0, 1}, {2, 0, 1}, {0, 2, 1}, 0x8000, true, 1},
        {"warpgate_dome", Surface(38), {0, 0, 1}, {2, 0, 1}, {0, 2, 1}, 0x8000, false, 0},
        {"warpgate_dome kept", Surface(38), {0, 0, 1}, {2, 0, 1}, {0, 2, 1}, 0x10000, true, 1},
        {"water", Surface(20), {0, 0, 1}, {2, 0, 1}, {0, 2, 1}, 0, true, 1},
        {"water raised", Surface(20), {0, 0, 1}, {2, 0, 1}, {0, 2, 1}, 0x2000, true, 3.5f},
        {"lava raised", Surface(42), {0, 0, 1}, {2, 0, 1}, {0, 2, 1}, 0x2000, true, 3.5f},
        {"collinear", nullptr, {0, 0, 0}, {1, 1, 1}, {3, 3, 3}, 0, false, 0},
        {"one corner twice", nullptr, {0, 0, 0}, {0, 0, 0}, {3, 3, 3}, 0, false, 0},
        {"a corner not finite", nullptr, {0, 0, 0}, {2, 0, 0}, {0, NAN, 0}, 0, false, 0},
        {"short edge", nullptr, {0, 0, 0}, {0.9f, 0, 0}, {0, 2, 0}, 0, true, 0},
        {"short edge dropped", nullptr, {0, 0, 0}, {0.9f, 0, 0}, {0, 2, 0}, 0x10, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mesh.triangles = {{c.material, c.a, c.b, c.c}};
        zone->SetState(kObjectsOnly | c.flags);
        zone->SetWaterOffset(2.5f);
        // Rows without the raise flag set their state again after the offset call, so that their
        // gather runs with exactly the flags listed, whatever that call does to the state.
        if (!(c.flags & CollisionZone::kRaiseWater))
            zone->SetState(kObjectsOnly | c.flags);
        // A wrong count ends the test here, which also keeps the dereference of GetWorld below
        // from meeting a null pointer.
        ASSERT_EQ(Gathered(), c.kept ? 1 : 0);
        if (!c.kept)
            continue;
        int32_t count = 0;
        const CollisionTri& kept = *zone->GetWorld(count);
        EXPECT_EQ(kept.material, c.material ? c.material->GetHandle() : nullptr);
        // One z serves all three corners because every kept row is a level triangle.
        for (const Vector3d* corner : kept.vertices)
            EXPECT_EQ(corner->z, c.z);
        const Vector3d& n = *kept.normal;
        EXPECT_NEAR(n.Length(), 1.0f, 1e-6f);
        // For the default row the edges (2, 0, 0) and (0, 2, 0) have the cross product (0, 0, 4),
        // which becomes (0, 0, 1) at unit length. Swapping two corners would turn it downwards.
        EXPECT_GT(n.z, 0.0f) << "counter-clockwise seen from above faces up";
    }
}

TEST_F(CollisionZoneTest, PrimitivesKeepTheirUserWordsInTheirOwnOrder)
{
    mesh.AddFloor(0, 0, 0);
    Gathered();
    // Only a floor was added by hand; the sphere, cylinder and box are offered by the mesh itself.
    // The distinct user words, 11 and 12, 21 and 22, 31 and 32, would expose a swap within a shape
    // or between shapes.
    EXPECT_EQ(zone->GetPrimitiveKinds(),
              CollisionZone::kHasSpheres | CollisionZone::kHasCylinders | CollisionZone::kHasBoxes);
    int32_t count = 0;
    const ZoneSphere* sphere = zone->GetSpheres(count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(sphere->radiusSquared, 4.0f);
    EXPECT_EQ(sphere->user2, 12u);
    EXPECT_EQ(sphere->user1, 11u);
    const ZoneCylinder* cylinder = zone->GetCylinders(count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(cylinder->height, 3.0f);
    EXPECT_EQ(cylinder->radiusSquared, 2.25f);
    EXPECT_EQ(cylinder->user1, 21u);
    EXPECT_EQ(cylinder->user2, 22u);
    const ZoneBox* box = zone->GetOBBs(count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(box->user2, 32u);
    EXPECT_EQ(box->user1, 31u);
    EXPECT_EQ(box->maximum.x, 1.0f);

    // A gather that is offered none leaves the lists empty.
    universe.SetStructures(nullptr, nullptr, nullptr, nullptr);
    // With the tree taken out of the universe the gather finds nothing, and it must replace the
    // earlier lists rather than leave them standing.
    Gathered();
    EXPECT_EQ(zone->GetSpheres(count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(zone->GetOBBs(count), nullptr);
    EXPECT_EQ(zone->GetPrimitiveKinds(), 0);
}

TEST_F(CollisionZoneTest, TheGroundIsTheWalkableSurfaceNearestInHeight)
{
    mesh.triangles = {
        {nullptr, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}},    // floor at 0
        {nullptr, {0, 0, 10}, {10, 0, 10}, {0, 10, 10}}, // floor at 10
        {nullptr, {0, 0, 6}, {0, 10, 6}, {0.5f, 0, 8}},  // nearly a wall, right at the point's height
        {nullptr, {20, 0, 5}, {20, 10, 5}, {30, 0, 5}},  // clockwise: faces down
    };
    Gathered();
    // At height 7 the floors are 7 and 3 away, so 10 wins; at height 4 they are 4 and 6 away, so 0
    // wins. Both floors cover only x + y up to 10, which leaves (9, 9) outside. A result of 0 can
    // mean a floor at 0 or no ground at all, so the height alone does not tell the two apart.
    const struct {
        Vector3d point;
        float ground;
    } cases[] = {
        {{1, 1, 7}, 10}, // above and below: the nearer one
        {{1, 1, 4}, 0},  // the nearer is below
        {{1, 1, 5}, 0},  // a tie keeps the earlier triangle
        {{9, 9, 7}, 0},  // outside every triangle
        {{21, 1, 5}, 0}, // under a downward face
        {{-1, 1, 7}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zone->GetGroundZ(c.point), c.ground) << c.point.x << " " << c.point.z;

    // The -7 is a marker no query here would produce, so finding it again proves the angles were
    // not written.
    int32_t angles[3] = {-7, -7, -7};
    EXPECT_EQ(zone->GetGroundZ({9, 9, 7}, angles, 0), 0.0f);
    EXPECT_EQ(angles[0], -7) << "no ground, no angles";

    // A level floor gives no slope and the heading back as the turn.
    EXPECT_EQ(zone->GetGroundZ({1, 1, 1}, angles, 1234), 0.0f);
    EXPECT_EQ(angles[0], 0);
    EXPECT_EQ(angles[1], 0);
    // Compared under the mask because headings that differ by full turns are the same direction.
    EXPECT_EQ(angles[2] & kEngineAngleMask, 1234);
}

TEST_F(CollisionZoneTest, ATiltedFloorGivesItsSlopeAcrossAndAlongTheHeading)
{
    // Rising along +x by 1 in 1: the normal leans 45 degrees towards -x.
    mesh.triangles = {{nullptr, {0, 0, 0}, {10, 0, 10}, {0, 10, 0}}};
    Gathered();
    const int32_t eighth = kEngineAnglesPerTurn / 8;
    const int32_t quarter = kEngineAnglesPerTurn / 4;
    int32_t angles[3];
    // Facing +x (uphill) the slope lies along the heading, facing +y across it.
    EXPECT_FLOAT_EQ(zone->GetGroundZ({2, 1, 5}, angles, 0), 2.0f);
    EXPECT_EQ(std::abs(angles[0]), 0);
    // Only the size of the angle is compared, to within one engine unit for rounding.
    EXPECT_NEAR(std::abs(angles[1]), eighth, 1);
    zone->GetGroundZ({2, 1, 5}, angles, quarter);
    EXPECT_NEAR(std::abs(angles[0]), eighth, 1);
    EXPECT_NEAR(std::abs(angles[1]), 0, 1);
}

TEST_F(CollisionZoneTest, SphereContactsAreTheNearestPointsOfTheTrianglesTouched)
{
    mesh.triangles = {{nullptr, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}}};
    Gathered();
    int32_t count = -1;
    const SphereContact* contact = zone->GetSphereContactList({2, 3, 0.5f}, 1.0f, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(contact->point.x, 2.0f) << "the interior: the centre projected";
    EXPECT_EQ(contact->point.y, 3.0f);
    EXPECT_EQ(contact->point.z, 0.0f);
    EXPECT_EQ(contact->normal.z, 1.0f);

    // The distance to the corner at the origin is the square root of 0.75, about 0.87, just inside
    // the radius of 1.
    contact = zone->GetSphereContactList({-0.5f, -0.5f, 0.5f}, 1.0f, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(contact->point.x, 0.0f) << "beyond a corner: the corner";
    EXPECT_EQ(contact->point.y, 0.0f);

    contact = zone->GetSphereContactList({5, -0.5f, 0.2f}, 1.0f, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(contact->point.x, 5.0f) << "beyond an edge: its nearest point";
    EXPECT_EQ(contact->point.y, 0.0f);

    // A distance equal to the radius is not a contact, as the second row shows. In the third the
    // centre is only 1 away along x and along y, but the corner is about 1.41 away.
    const struct {
        Vector3d centre;
        float radius;
    } misses[] = {{{2, 3, 1.5f}, 1.0f}, {{2, 3, 1.0f}, 1.0f}, {{-1, -1, 0}, 1.0f}, {{2, 3, -2}, 1.0f}};
    for (const auto& miss : misses) {
        EXPECT_EQ(zone->GetSphereContactList(miss.centre, miss.radius, count), nullptr) << miss.centre.z;
        EXPECT_EQ(count, 0);
    }

    // Forty floors all touched: the first 32 in order.
    mesh.triangles.clear();
    // The floors rise from 0 to 0.39 towards a centre at 0.5, so the last ones are the nearest.
    // Keeping the first 32 shows that a full list follows triangle order and does not favour
    // closer contacts.
    for (int i = 0; i < 40; ++i)
        mesh.triangles.push_back({nullptr, {-5, -5, i * 0.01f}, {5, -5, i * 0.01f}, {0, 5, i * 0.01f}});
    Gathered();
    contact = zone->GetSphereContactList({0, 0, 0.5f}, 1.0f, count);
    ASSERT_EQ(count, CollisionZone::kMaxSphereContacts);
    EXPECT_EQ(contact[31].point.z, 31 * 0.01f);

    mesh.triangles.clear();
    Gathered();
    EXPECT_EQ(zone->GetSphereContactList({0, 0, 0}, 1.0f, count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(zone->GetGroundZ({0, 0, 0}), 0.0f);
}

TEST_F(CollisionZoneTest, RenderQueuesTrianglesInGreenThenPrimitivesInYellow)
{
    // The queue is not passed to Render; constructing it is enough for the triangles to arrive
    // there.
    renderfakes::FakeDebugWireQueue queue{journal};
    mesh.AddFloor(0, 0, 0);
    mesh.AddFloor(5, 0, 0);
    Gathered();
    zone->Render(0.001f);
    // Two triangles, then a cylinder and a sphere of 32 triangles each and a box of 12.
    ASSERT_EQ(queue.triangles.size(), 2u + 32u + 32u + 12u);
    EXPECT_EQ(queue.triangles[1].p0.x, 5.0f);
    for (size_t i = 0; i < queue.triangles.size(); ++i) {
        EXPECT_EQ(queue.triangles[i].colour, i < 2 ? 0xFF00FF00u : 0xFFFFFF00u) << i;
        EXPECT_EQ(queue.triangles[i].lifetime, 0.001f);
    }
}

TEST_F(CollisionZoneTest, ASteepSlopeIsNeverGround)
{
    // Upward-facing, its normal's z about 0.04: under the walkable limit.
    mesh.triangles = {{nullptr, {0, 0, 0}, {10, 0, 0}, {0, 10, 250}}};
    Gathered();
    int32_t count = 0;
    ASSERT_NE(zone->GetWorld(count), nullptr);
    EXPECT_GT(zone->GetWorld(count)->normal->z, 0.0f);
    // On this slope z is 25 times y, so the point (1, 1, 25) lies exactly on it. The answer 0 thus
    // comes from the steepness and not from a distance, and since the triangle was kept above, it
    // is the query that rejects it, not the gather.
    EXPECT_EQ(zone->GetGroundZ({1, 1, 25}), 0.0f);
}

TEST(CollisionZoneAlone, WithoutAUniverseAGatherLeavesTheZoneEmpty)
{
    testkit::RecordingEngineHost host;
    MyMem memory{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    CollisionZone* zone = CollisionZone::Create();
    ASSERT_NE(zone, nullptr);
    zone->SetAcquireRegion({-1, -1, -1}, {1, 1, 1}, 1.0f, 1.0f);
    // True means that a gather ran, not that it found anything; the point is recorded as the last
    // acquire location as well.
    EXPECT_TRUE(zone->Acquire({5, 5, 5}));
    int32_t count = -1;
    EXPECT_EQ(zone->GetWorld(count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(zone->GetLastAcquireLocation().x, 5.0f);
    CollisionZone::Destroy(zone);
    CollisionZone::ReleaseScratch();
}

} // namespace

TEST(CollisionZoneAlone, TheWalkBuffersGoWithTheMemoryManagerThatMadeThem)
{
    testkit::RecordingEngineHost host;
    {
        // A manager that ends without releasing the buffers its zone made.
        MyMem first{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
        CollisionZone* zone = CollisionZone::Create();
        zone->SetAcquireRegion({-1, -1, -1}, {1, 1, 1}, 1.0f, 1.0f);
        // The gather is what makes the walk buffers. Destroying the zone does not free them, so
        // they are still there when this manager ends.
        EXPECT_TRUE(zone->Acquire({5, 5, 5}));
        CollisionZone::Destroy(zone);
    }
    // The next manager makes its own and releases only its own.
    MyMem second{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    CollisionZone* zone = CollisionZone::Create();
    zone->SetAcquireRegion({-1, -1, -1}, {1, 1, 1}, 1.0f, 1.0f);
    EXPECT_TRUE(zone->Acquire({5, 5, 5}));
    CollisionZone::Destroy(zone);
    // Counted after the zone is gone, so that any drop comes from ReleaseScratch alone.
    const int64_t before = second.GetLiveBlocks();
    CollisionZone::ReleaseScratch();
    EXPECT_LT(second.GetLiveBlocks(), before);
    CollisionZone::ReleaseScratch(); // twice is harmless
}

// Resolved mesh BSP faces: the segment test's plane and distance rules, the surface filters and the hit
// record, the forms in which the box test hands faces over, the vertical probe, the shared ring, and the
// box-triangle test of the geometry library.
#include "game_engine/spatial/MeshFace.h"

#include "CollisionTestKit.h"
#include "SyntheticMeshSystem.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/GeometryConstants.h"
#include "game_engine/render/Material.h"
#include "game_engine/spatial/MeshFaceCache.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "testkit/TempDir.h"
#include "utils/ChunkWriter.h"

#include <gtest/gtest.h>

using testmesh::SyntheticMeshSystem;

namespace {

// Builds three triangles with known planes into a mesh tree, resolves them through the shared face
// ring and checks what ray, box and vertical queries report. BeginQuery opens each query and lets
// a face be tested again; without it a face already tested is skipped. The ring is shared between
// tests, so the fixture empties it at the end and whenever a section's surface changes. The
// receivers record what they are asked or handed, so that the calls can be compared as plain
// lists.
Matrix Translation(float x, float y, float z)
{
    Matrix m = IdentityMatrix;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

class RefusingReceiver : public RaytraceCallback {
public:
    void OnRaytraceDone(bool, RaytraceTask&) override {}
    bool AcceptHit(int32_t guid, const Vector3d&, RaytraceTask&) override
    {
        // Noted before the answer is given, so refused hits are listed too and a guid missing from
        // the list was never asked about.
        asked.push_back(guid);
        return guid != refused;
    }
    int32_t refused = 0;
    std::vector<int32_t> asked;
};

// Turns each callback into a line of text naming its form and first corner, so one comparison
// covers the form, the order and the number of calls. The other two corners are not recorded.
class FormRecorder : public GeometryCallback {
public:
    void OnModelTriangle(Material* material, const Vector3d& a, const Vector3d&, const Vector3d&,
                         const Matrix* transform, MeshSequence*) override
    {
        Vector3d placed = a;
        // In this form the corners come unplaced with the matrix beside them, so the recorder
        // applies it to make the text comparable with the other forms.
        if (transform)
            transform->TransformPoint(a, placed);
        calls.push_back("model " + collisiontest::RecordingGeometry::Point(placed) +
                        (material ? " material" : ""));
    }
    void OnPrimitive8(int32_t, const char* const*, EngineHandle*, const void* v0, const void*, const void*,
                      float) override
    {
        calls.push_back("full " + collisiontest::RecordingGeometry::Point(*static_cast<const Vector3d*>(v0)));
    }
    void OnTriangle(EngineHandle* material, const Vector3d& a, const Vector3d&, const Vector3d&) override
    {
        calls.push_back("triangle " + collisiontest::RecordingGeometry::Point(a) +
                        (material ? " material" : ""));
    }
    std::vector<std::string> calls;
};

// A floor triangle (section 0), a wall facing x (section 1) and a wall facing y (section 2), each with its
// own material, in one mesh system with its tree.
class MeshFaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The corner order sets the normal: (10,0,0) x (0,10,0) points along +z, so the floor
        // faces up. The walls are wound to face +x and +y in the same way.
        mesh.AddTriangle(0, 0, {0, 0, 0}, {10, 0, 0}, {0, 10, 0});
        mesh.AddTriangle(0, 1, {20, 0, 0}, {20, 10, 0}, {20, 0, 10});
        mesh.AddTriangle(0, 2, {0, 30, 0}, {0, 30, 10}, {10, 30, 0});
        // A material per section lets a hit's material tell which face was struck.
        for (int section = 0; section < 3; ++section)
            mesh.Section(0, section).material.material = &materials[section];
        ChunkWriter writer;
        ASSERT_TRUE(writer.Open(dir.File("faces.msh"), true));
        tree.Build(writer);
        writer.Close();
    }
    // Resolved faces refer to this fixture's mesh and materials, so the ring is emptied before
    // those members are destroyed.
    void TearDown() override { MeshFaceCache::Release(); }

    // The reference points into the shared ring. It must not be kept across a Release or many
    // further lookups, since the record can then be handed to another face.
    MeshFace& Face(int32_t index)
    {
        MeshFace* face = tree.GetFace(index);
        EXPECT_TRUE(face);
        return *face;
    }
    void SetSurface(int32_t section, int32_t surface, uint32_t flags = 0)
    {
        mesh.Section(0, section).material.surfaceType = surface;
        mesh.Section(0, section).material.flags = flags;
        MeshFaceCache::Release(); // faces pick up their material when they are resolved
    }

    // Members are constructed in this order and destroyed in reverse, so the memory manager is
    // there before the mesh and tree and outlasts them, and the mesh exists before the tree that
    // takes it.
    MyMem memory{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    testkit::TempDir dir;
    Material materials[3];
    SyntheticMeshSystem mesh{"faces"};
    MeshSystemAABB tree{mesh};
};

TEST_F(MeshFaceTest, FacesTakeTheirPlaneAndProjectionFromTheirCorners)
{
    const MeshFace& floor = Face(0);
    EXPECT_EQ(floor.plane.nz, 1.0f);
    EXPECT_EQ(floor.plane.w, -1.0f);
    EXPECT_EQ(floor.projectionAxis, 2);
    const MeshFace& wallX = Face(1);
    EXPECT_EQ(wallX.plane.nx, 1.0f);
    EXPECT_EQ(wallX.plane.d, -20.0f);
    EXPECT_EQ(wallX.plane.w, 0.0f);
    // The projection axis is not the index of the normal's largest component: the wall facing x
    // gives 1 and the wall facing y gives 0, while the floor gives 2.
    EXPECT_EQ(wallX.projectionAxis, 1);
    EXPECT_EQ(Face(2).projectionAxis, 0);
    // A newly resolved face carries -1, a stamp that marks it as not yet tested by a query.
    EXPECT_EQ(Face(2).queryStamp, -1);
}

TEST_F(MeshFaceTest, SegmentsCrossingThePlaneHitInsideTheFace)
{
    // The plane rule is one-sided: a segment has to start on the plane or in front of it, so
    // arriving at the floor from below misses. Inside the floor means x + y up to 10, so (1,1)
    // hits and (9,9), with 18, does not. The x wall has the same limit on y + z.
    const struct {
        const char* what;
        int32_t face;
        Vector3d start, end;
        bool hits;
        Vector3d point;
    } cases[] = {
        {"down onto the floor", 0, {1, 1, 5}, {1, 1, -5}, true, {1, 1, 0}},
        {"ending on the plane from above", 0, {1, 1, 5}, {1, 1, 0}, true, {1, 1, 0}},
        {"starting on the plane going up", 0, {1, 1, 0}, {1, 1, 5}, true, {1, 1, 0}},
        {"ending on the plane from below", 0, {1, 1, -5}, {1, 1, 0}, false, {}},
        {"beside the floor", 0, {9, 9, 5}, {9, 9, -5}, false, {}},
        {"above the floor", 0, {1, 1, 5}, {1, 1, 1}, false, {}},
        {"into the x wall", 1, {25, 2, 2}, {15, 2, 2}, true, {20, 2, 2}},
        {"past the x wall", 1, {25, 8, 8}, {15, 8, 8}, false, {}},
        {"into the y wall", 2, {2, 35, 2}, {2, 25, 2}, true, {2, 30, 2}},
    };
    for (const auto& c : cases) {
        RaytraceTask task;
        task.Begin(c.start, c.end, 0);
        MeshFaceCache::BeginQuery();
        Face(c.face).IntersectSegment(task, c.start, c.end, nullptr, nullptr, nullptr);
        EXPECT_EQ(task.hitFlag, c.hits) << c.what;
        if (!c.hits)
            continue;
        // Points are compared as text with four decimals, which absorbs the rounding of the
        // intersection.
        EXPECT_EQ(collisiontest::RecordingGeometry::Point(task.hitPoint),
                  collisiontest::RecordingGeometry::Point(c.point))
            << c.what;
        EXPECT_EQ(task.hitCount, 1);
        EXPECT_TRUE(task.newHitFlag);
        EXPECT_EQ(task.hitMaterial, materials[c.face].GetHandle());
        EXPECT_STREQ(task.hitMeshName, "mesh0");
        EXPECT_EQ(task.hitTriangle[1].x, Face(c.face).corners[1].x);
        EXPECT_EQ(task.hitPlane.nx, Face(c.face).plane.nx);
    }
}

TEST_F(MeshFaceTest, OnlyAStrictlyNearerHitIsRecordedAndAFaceOncePerQuery)
{
    RaytraceTask task;
    task.Begin({1, 1, 5}, {1, 1, -5}, 0);
    // The ray starts 5 above the floor, so its squared distance is 25, and an equal distance does
    // not replace the best one.
    task.bestDistanceSquared = 25.0f; // exactly as far as the floor
    MeshFaceCache::BeginQuery();
    Face(0).IntersectSegment(task, {1, 1, 5}, {1, 1, -5}, nullptr, nullptr, nullptr);
    EXPECT_FALSE(task.hitFlag);

    // The limit would now admit the hit, but the rejected attempt above has already stamped the
    // face for this query.
    task.bestDistanceSquared = 25.5f;
    Face(0).IntersectSegment(task, {1, 1, 5}, {1, 1, -5}, nullptr, nullptr, nullptr);
    EXPECT_FALSE(task.hitFlag) << "the face was tested already in this query";
    MeshFaceCache::BeginQuery();
    Face(0).IntersectSegment(task, {1, 1, 5}, {1, 1, -5}, nullptr, nullptr, nullptr);
    EXPECT_TRUE(task.hitFlag);
    EXPECT_EQ(task.bestDistanceSquared, 25.0f);
}

TEST_F(MeshFaceTest, SurfaceTypesDecideWhatRaysHit)
{
    // With no flags type 0 stops rays while 38 and 46 let them through. The dome flag makes 38
    // solid but leaves 47 open.
    const struct {
        int32_t surface;
        int32_t flags;
        bool hits;
    } cases[] = {{0, 0, true},
                 {46, 0, false},
                 {47, kRaytraceWarpgateDome, false},
                 {38, 0, false},
                 {38, kRaytraceWarpgateDome, true}};
    for (const auto& c : cases) {
        SetSurface(0, c.surface);
        RaytraceTask task;
        task.Begin({1, 1, 5}, {1, 1, -5}, c.flags);
        MeshFaceCache::BeginQuery();
        Face(0).IntersectSegment(task, {1, 1, 5}, {1, 1, -5}, nullptr, nullptr, nullptr);
        EXPECT_EQ(task.hitFlag, c.hits) << c.surface << " " << c.flags;
    }
}

TEST_F(MeshFaceTest, HitsOnInstancesAreAskedForAndRecordedInWorldSpace)
{
    EngineHandle instance{nullptr, EHT_MESH_SEQUENCE};
    const RaytraceCollider collider{&instance, 42};
    const Matrix model = Translation(100, 0, 0);
    const Matrix own = Translation(0, 0, 10);
    RefusingReceiver receiver;
    const struct {
        const char* what;
        int32_t ignoreGuid;
        int32_t refused;
        bool hits;
    } cases[] = {
        {"accepted", 0, 0, true}, {"ignored guid", 42, 0, false}, {"refused by the receiver", 0, 42, false}};
    // The ignored guid is checked before the receiver is asked, so only the first and third cases
    // reach AcceptHit.
    for (const auto& c : cases) {
        RaytraceTask task;
        task.Begin({1, 1, 5}, {1, 1, -5}, 0);
        task.ignoreGuid = c.ignoreGuid;
        task.receiver = &receiver;
        receiver.refused = c.refused;
        MeshFaceCache::BeginQuery();
        Face(0).IntersectSegment(task, {1, 1, 5}, {1, 1, -5}, &model, &own, &collider);
        EXPECT_EQ(task.hitFlag, c.hits) << c.what;
        if (!c.hits)
            continue;
        // The mesh-space hit (1,1,0) is raised by 10 through the instance's own matrix and moved
        // by 100 in x through the model matrix.
        EXPECT_EQ(collisiontest::RecordingGeometry::Point(task.hitPoint), "(101.0000 1.0000 10.0000)");
        EXPECT_EQ(task.hitInstance, &instance);
        EXPECT_EQ(task.hitGuid, 42);
        // The task keeps the addresses of the caller's matrices, so they must live as long as the
        // hit record is read.
        EXPECT_EQ(task.hitTransform, &model);
        EXPECT_EQ(task.hitInstanceTransform, &own);
        EXPECT_FLOAT_EQ(task.bestDistanceSquared, 25.0f) << "distances stay in the mesh system's space";
    }
    EXPECT_EQ(receiver.asked, (std::vector<int32_t>{42, 42}));
}

TEST_F(MeshFaceTest, BoxTestHandsFacesOverInTheFormTheFlagsAsk)
{
    SetSurface(1, 0, kMaterialGatherMark);
    SetSurface(2, kSurfaceWarpgateDome);
    AABB everything;
    everything.minimum.Set(-1, -1, -1);
    everything.maximum.Set(40, 40, 40);
    const Matrix model = Translation(100, 0, 0);
    const Matrix own = Translation(0, 0, 10);
    // Each call opens a new query, otherwise the faces visited by the previous call would be
    // skipped. The box stays in mesh space while the reported corners are placed by both matrices.
    const auto visit = [&](int32_t flags, const AABB& box) {
        FormRecorder receiver;
        MeshFaceCache::BeginQuery();
        for (int32_t face = 0; face < 3; ++face)
            Face(face).Visit(box, receiver, &model, &own, flags);
        return receiver.calls;
    };
    using Calls = std::vector<std::string>;
    // The y wall is left out because its surface needs kGatherWarpgateDome; the next check sets
    // that flag and gets all three faces.
    EXPECT_EQ(visit(0, everything), (Calls{"triangle (100.0000 0.0000 10.0000) material",
                                           "triangle (120.0000 0.0000 10.0000) material"}));
    EXPECT_EQ(visit(kGatherWarpgateDome, everything).size(), 3u);
    EXPECT_EQ(visit(kGatherModelTriangles, everything), (Calls{"model (100.0000 0.0000 10.0000) material",
                                                               "model (120.0000 0.0000 10.0000) material"}));
    EXPECT_EQ(visit(kGatherFullVertices, everything),
              (Calls{"full (100.0000 0.0000 10.0000)", "full (120.0000 0.0000 10.0000)"}));
    // With both flags set the marked form wins, and only the x wall has kMaterialGatherMark.
    EXPECT_EQ(visit(kGatherMarkedFullVertices | kGatherFullVertices, everything),
              (Calls{"full (120.0000 0.0000 10.0000)"}));
    // The walls at x = 20 and y = 30 lie outside this box. The floor is found although its placed
    // corners start at x = 100, which shows that the box is tested before placement.
    AABB floorOnly;
    floorOnly.minimum.Set(-1, -1, -1);
    floorOnly.maximum.Set(5, 5, 5);
    EXPECT_EQ(visit(0, floorOnly).size(), 1u);

    // Visited once per query.
    FormRecorder twice;
    MeshFaceCache::BeginQuery();
    Face(0).Visit(everything, twice, nullptr, nullptr, 0);
    Face(0).Visit(everything, twice, nullptr, nullptr, 0);
    EXPECT_EQ(twice.calls.size(), 1u);
}

TEST_F(MeshFaceTest, VerticalProbeFindsThePointOverTheFace)
{
    Vector3d corners[3];
    MeshFaceCache::BeginQuery();
    // The floor covers x and y from 0 up to x + y = 10: (2,2) is over it, (6,6) is past the
    // slanted edge and (-1,2) is outside the x = 0 edge.
    EXPECT_TRUE(Face(0).ProbeVertical(2, 2, corners));
    EXPECT_EQ(corners[1].x, 10.0f);
    MeshFaceCache::BeginQuery();
    EXPECT_FALSE(Face(0).ProbeVertical(6, 6, corners));
    MeshFaceCache::BeginQuery();
    EXPECT_FALSE(Face(0).ProbeVertical(-1, 2, corners));
}

TEST_F(MeshFaceTest, TheRingHandsItsFirstRecordOutAgainAfterTwentyThousand)
{
    SyntheticMeshSystem big("quarry");
    // One triangle more than the ring has records, so that the last face has to displace the
    // first.
    testmesh::AddRandomTriangles(big, 3, MeshFaceCache::kCapacity + 1, 100.0f, 1.0f);
    MeshSystemAABB bigTree(big);
    ChunkWriter writer;
    ASSERT_TRUE(writer.Open(dir.File("quarry.msh"), true));
    bigTree.Build(writer);
    writer.Close();

    MeshFaceCache::Release();
    MeshFace* first = bigTree.GetFace(0);
    // Together with face 0 this fills all 20,000 records, and the next position wraps round to 0.
    for (int32_t i = 1; i < MeshFaceCache::kCapacity; ++i)
        bigTree.GetFace(i);
    EXPECT_EQ(MeshFaceCache::NextPosition(), 0);
    // Resolving a face costs one section lookup, so this counter tells a face found in the ring
    // from one resolved anew.
    const int64_t lookups = big.sectionLookups;
    EXPECT_EQ(bigTree.GetFace(0), first) << "still resolved";
    EXPECT_EQ(bigTree.GetFace(MeshFaceCache::kCapacity), first) << "the 20,001st face takes record 0";
    EXPECT_EQ(first->faceIndex, MeshFaceCache::kCapacity);
    EXPECT_EQ(big.sectionLookups, lookups + 1);
    // Face 0 lost its record to face 20,000, so it is resolved into the next one, which displaces
    // face 1.
    MeshFace* again = bigTree.GetFace(0);
    EXPECT_NE(again, first);
    EXPECT_EQ(big.sectionLookups, lookups + 2) << "the first face is resolved again";
}

TEST(AABBTest, TrianglesAgainstABox)
{
    AABB box;
    box.minimum.Set(0, 0, 0);
    box.maximum.Set(10, 10, 10);
    // The spanning triangle has no corner in the box, yet its slanted edge x + y = 25 lies beyond
    // the box corner at 20. The last triangle overlaps the box on x, y and z; only its edge x + y
    // = 21, just past that corner, separates them.
    const struct {
        const char* what;
        Vector3d a, b, c;
        bool touches;
    } cases[] = {
        {"corner inside", {5, 5, 5}, {50, 5, 5}, {5, 50, 5}, true},
        {"corner on a face", {10, 5, 5}, {20, 5, 5}, {20, 6, 5}, true},
        {"all beyond one face", {11, 0, 0}, {20, 5, 5}, {15, 9, 9}, false},
        {"spanning the box", {-5, -5, 5}, {30, -5, 5}, {-5, 30, 5}, true},
        {"past a corner", {12, 9, 5}, {9, 12, 5}, {15, 15, 5}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box.IntersectsTriangle(c.a, c.b, c.c), c.touches) << c.what;

    AABB touching = box;
    // Boxes that share just the plane x = 10 count as overlapping; a gap of half a unit does not.
    touching.minimum.x = 10;
    touching.maximum.x = 20;
    EXPECT_TRUE(box.Overlaps(touching));
    touching.minimum.x = 10.5f;
    EXPECT_FALSE(box.Overlaps(touching));
}

} // namespace

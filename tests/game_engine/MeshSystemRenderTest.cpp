// Mesh systems in use: the segment and triangle test, the strip rule in the walks, what is queued with and
// without portal state or a level-of-detail state, the deformed ray test and the foundation points.
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/Triangle.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/PortalSystem.h"
#include "game_engine/spatial/RaytraceTask.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace meshtest;

// The direction points from the end of the segment back to its start, so a valid hit has a
// negative t. From z = 1 with direction +1, t = -1 gives 1 - 1 = 0, the plane of the triangle.
// Points exactly on an edge do not count as hits.
TEST(TriangleTest, SegmentsHitFromTheStartTowardsTheEndOnly)
{
    const Vector3d a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    const struct {
        const char* what;
        Vector3d origin, direction;
        bool hit;
    } cases[] = {
        {"t = -1", {0.25f, 0.25f, 1}, {0, 0, 1}, true},
        {"t = +1", {0.25f, 0.25f, 1}, {0, 0, -1}, false},
        {"parallel", {0.25f, 0.25f, 1}, {1, 0, 0}, false},
        {"on the edge u = 0", {0, 0.5f, 1}, {0, 0, 1}, false},
        {"on the edge v = 0", {0.5f, 0, 1}, {0, 0, 1}, false},
        {"on the edge u + v = 1", {0.5f, 0.5f, 1}, {0, 0, 1}, false},
    };
    for (const auto& k : cases) {
        // The start value lies off the triangle, so the checks below pass only if the call wrote
        // the point.
        Vector3d hit{9, 9, 9};
        EXPECT_EQ(Triangle::IntersectRay(a, b, c, k.origin, k.direction, hit), k.hit) << k.what;
        if (k.hit) {
            EXPECT_FLOAT_EQ(hit.x, 0.25f);
            EXPECT_FLOAT_EQ(hit.y, 0.25f);
            EXPECT_FLOAT_EQ(hit.z, 0.0f);
        }
    }
    Matrix m;
    m.SetRotationFromRadians(0.3f, 0.2f, 0.1f);
    m.m[3][0] = 4, m.m[3][1] = 5, m.m[3][2] = 6;
    Vector3d local;
    // The point equals the matrix's translation, so the difference is zero before the rotation is
    // applied. The results can therefore be compared exactly, without a tolerance.
    m.InverseTransformPoint({4, 5, 6}, local);
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_EQ(local.y, 0.0f);
    EXPECT_EQ(local.z, 0.0f);
}

TEST(MeshWalkTest, StripsSkipDegenerateTriangles)
{
    const struct {
        // In the first strip both windows, (1, 2, 2) and (2, 2, 3), repeat an index and are
        // dropped. In the second, the odd window (2, 3, 4) comes out as (4, 3, 2), because a strip
        // turns its winding round with each step.
        std::vector<uint16_t> strip;
        std::vector<std::vector<uint16_t>> triangles;
    } cases[] = {{{1, 2, 2, 3}, {}}, {{1, 2, 3, 4}, {{1, 2, 3}, {4, 3, 2}}}};
    for (const auto& k : cases) {
        MeshSection section;
        section.primitive = MeshSection::kStripPrimitive;
        section.buildIndices = k.strip;
        std::vector<std::vector<uint16_t>> seen;
        section.ForEachTriangle([&](uint16_t a, uint16_t b, uint16_t c) { seen.push_back({a, b, c}); });
        EXPECT_EQ(seen, k.triangles);
    }
}

// Counts triangles handed over one by one by a walk over the system, without looking at their
// vertices.
class CountingCallback final : public GeometryCallback {
public:
    void OnMeshTriangle(int32_t, const char* const*, EngineHandle*, const void*, const void*,
                        const void*) override
    {
        ++triangles;
    }
    int triangles = 0;
};

TEST(MeshWalkTest, CallbacksLeaveOutTheLevelOfDetailMeshes)
{
    MeshWorld world;
    MeshSystem* system = world.Create("tower");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    system->AddTri("Near", "Stone", VertexFormat::kUnlit, &a, &b, &c);
    system->AddTriLOD("Far", "Stone", VertexFormat::kUnlit, &a, &b, &c, 1);
    system->CollectMeshSystem();
    CountingCallback callback;
    system->PerformCallbacks(callback);
    // Both meshes hold one triangle, so a count of 2 would mean that the level 1 mesh had been
    // walked too.
    EXPECT_EQ(callback.triangles, 1);
}

// Counts what reaches the queue.
class CountingQueue final : public MeshRender {
public:
    // The queue installs itself when constructed and puts the former one back when destroyed.
    // Declaring one in a test is enough, and such objects must end in the reverse order of their
    // creation.
    CountingQueue() : m_previous(Install(this)) {}
    ~CountingQueue() override { Install(m_previous); }
    void Flush() override {}
    void FlushSorted() override {}
    void ResetMatrixRing() override {}
    void ResetBatchCounter() override {}
    void Queue(MeshSection* section, const Matrix*, Material*, CustomMaterial*) override
    {
        // Only the section is kept; its address is enough to tell which mesh and level was drawn.
        queued.push_back(section);
    }
    void RegisterDeformBatch(DynamicMeshUnlitVertex*) override {}
    void FlushDeformBatches() override {}
    // Each call hands out the same matrix, so a later draw overwrites an earlier one's values.
    // That is acceptable here because Queue ignores the matrix.
    Matrix* NextMatrix() override { return &matrix; }
    CustomMaterial* NextCustomMaterial() override { return nullptr; }
    std::vector<MeshSection*> queued;
    Matrix matrix;

private:
    MeshRender* m_previous;
};

// One object is both the portal system and the maker that supplies it. A system created while it
// is installed gets this very object, and its draws can be counted from the test.
class CountingPortals final : public PortalSystem, public PortalSystem::Maker {
public:
    CountingPortals() : m_previous(InstallMaker(this)) {}
    ~CountingPortals() override { InstallMaker(m_previous); }
    bool Read(ChunkReader&, MeshSystem&, UberMeshWriter*) override { return true; }
    void Save(ChunkWriter&, MeshSystem&) override {}
    bool Load(UberMeshReader&, MeshSystem&) override { return true; }
    // Each triangle is accepted into space 14, under the name of its own mesh as region.
    bool ClassifyTriangle(InternedName meshName, const Vector3d[3], InternedName& region,
                          int32_t& space) override
    {
        region = meshName;
        space = 14;
        return true;
    }
    void AddMeshItem(const MeshItemDescription&) override {}
    void Render(const Vector3d&, const Matrix&, const Matrix&, int32_t, PortalSystemState&) override
    {
        ++draws;
    }
    void RenderWhole(const Matrix&, void*) override { ++draws; }
    PortalSystem* Create() override { return this; }
    PortalSystem* Build(MeshSystem&) override { return this; }
    // Nothing is freed, because the object handed out by Create and Build belongs to the test's
    // stack.
    void Destroy(PortalSystem*) override {}
    int draws = 0;

private:
    PortalSystem::Maker* m_previous;
};

// The two draw calls treat the portal system differently: Render without a portal state passes it
// by and queues the meshes, while RenderAll goes through it with no state at all.
TEST(MeshSystemDrawTest, WithoutPortalStateTheMeshesAreQueuedDirectly)
{
    MeshWorld world;
    // The maker has to be installed before CreateMeshSystem runs, since that is where the system
    // gets its portal system.
    CountingPortals portals;
    RenderCore core;
    CountingQueue queue;
    MeshSystem* system = world.factory.CreateMeshSystem(InternedName("bunker"), true);
    ASSERT_EQ(system->portalSystem, &portals);
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    system->AddTri("Hall", "Concrete", VertexFormat::kUnlit, &a, &b, &c);
    system->AddTri("Hall", "Steel", VertexFormat::kUnlit, &a, &b, &c);
    system->CollectMeshSystem();
    system->Render({0, 0, 0}, nullptr, nullptr, nullptr, 0, nullptr);
    // The mesh has one section for each of its two materials, and each is queued once.
    EXPECT_EQ(queue.queued.size(), 2u);
    EXPECT_EQ(portals.draws, 0);
    system->RenderAll(nullptr, nullptr);
    EXPECT_EQ(portals.draws, 1);
    // The system was made through the factory directly, so the test releases it, and does so while
    // the portal system it points to is still alive.
    world.factory.ReleaseMeshSystem(system);
}

TEST(MeshSystemDrawTest, CulledDrawsQueueOnlyWhatTheViewHolds)
{
    MeshWorld world;
    RenderCore core;
    core.SetScreenWidth(64.0f);
    core.SetScreenHeight(64.0f);
    core.SetViewport(0, 0, 63, 63);
    // The field of view is a right angle with planes at 1 and 100. At the sign's distance of 10
    // the view reaches 10 units to each side.
    core.SetProjection(1.5707964f, 1.0f, 1.0f, 100.0f);
    core.SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1); // along +y
    CountingQueue queue;
    MeshSystem* system = world.Create("post");
    const UnlitVertex a = Unlit(-1, 10, 0), b = Unlit(1, 10, 0), c = Unlit(0, 10, 1);
    system->AddTri("Sign", "Wood", VertexFormat::kUnlit, &a, &b, &c);
    system->AddTri("Sign", "Iron", VertexFormat::kUnlit, &a, &b, &c);
    system->CollectMeshSystem();
    Mesh* sign = system->FindMesh(InternedName("sign"));
    // The sign spans x = -1 to 1 at y = 10. Moved by 50 it spans 49 to 51, outside the 10 units in
    // view; moved by -3 it spans -4 to -2 and is seen. The other two offsets put it at y = -10,
    // behind the camera, and at y = 210, past the far plane.
    const struct {
        const char* what;
        Vector3d offset;
        size_t queued;
    } cases[] = {{"ahead", {0, 0, 0}, 2},
                 {"behind the camera", {0, -20, 0}, 0},
                 {"far to the side", {50, 0, 0}, 0},
                 {"beyond the far plane", {0, 200, 0}, 0},
                 {"moved back into view from the side", {-3, 0, 0}, 2}};
    for (const auto& c : cases) {
        Matrix placed;
        placed.SetIdentity();
        placed.m[3][0] = c.offset.x;
        placed.m[3][1] = c.offset.y;
        placed.m[3][2] = c.offset.z;
        // The queue keeps collecting over draws, so it is emptied before each case.
        queue.queued.clear();
        sign->RenderCulled(&placed, nullptr);
        EXPECT_EQ(queue.queued.size(), c.queued) << c.what;
    }
    queue.queued.clear();
    // Here one section is asked for directly, without a transform, so the sign stands at y = 10 in
    // view and one entry is queued where the whole mesh gives two.
    sign->GetSection(1)->RenderCulledPass(nullptr, nullptr, 14);
    EXPECT_EQ(queue.queued.size(), 1u);
}

// A kept level is used as long as the state's stamp equals the global view counter; once they
// differ, the level is worked out again from the distance.
TEST(MeshSystemDrawTest, TheLevelIsChosenOncePerViewChange)
{
    MeshWorld world;
    LodCurveFactory curves;
    // The arguments are laid out like a console command, with the command's name first. The second
    // is the curve's name, the same as that of the system built below.
    const char* begin[] = {"lod_begin", "keep"};
    curves.Execute(LodCurveFactory::kBegin, 2, begin);
    RenderCore core;
    CountingQueue queue;
    MeshSystem* built = world.Create("keep");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    built->AddTri("Full", "Stone", VertexFormat::kUnlit, &a, &b, &c);
    built->AddTriLOD("Low", "Stone", VertexFormat::kUnlit, &a, &b, &c, 3);
    ASSERT_TRUE(built->Save(false));
    MeshSystem* system = world.Get("keep");
    ASSERT_NE(system, nullptr);
    Matrix far;
    far.SetIdentity();
    far.m[3][1] = 5000.0f;

    MeshLodState state;
    state.scale = 0.0f; // every distance scales to 0: the curve's level for distance 0
    state.level = 3;
    // Equal stamps mean the level is still current, so level 3 is drawn although the curve would
    // give another.
    state.viewStamp = RenderCounters::viewChanges;
    system->RenderLod(&far, nullptr, &state);
    ASSERT_EQ(queue.queued.size(), 1u);
    EXPECT_EQ(queue.queued[0], system->GetLodSlot(3)->GetSection(0)) << "no view change: the kept level";
    // The state is now out of date. The distance of 5000 times the scale of 0 is 0, so level 0
    // replaces the kept 3.
    ++RenderCounters::viewChanges;
    queue.queued.clear();
    system->RenderLod(&far, nullptr, &state);
    EXPECT_EQ(state.level, 0);
    ASSERT_EQ(queue.queued.size(), 1u);
    EXPECT_EQ(queue.queued[0], system->GetLodSlot(0)->GetSection(0));
    state.level = 12;
    // The stamp is brought up to date so that level 12 is used as it stands; with an old stamp it
    // would be replaced before the table is looked at.
    state.viewStamp = RenderCounters::viewChanges;
    queue.queued.clear();
    system->RenderLod(&far, nullptr, &state);
    EXPECT_TRUE(queue.queued.empty()) << "a level past the table draws nothing";
}

TEST(MeshSystemDrawTest, DeformedRayTestsMoveCornersByTheirFirstBone)
{
    MeshWorld world;
    MeshSystem* system = world.Create("arm");
    DeformVertex v[3] = {};
    const float corners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
        // The corners are stored at z = 0 and are lifted only by the matrix of this bone, so a hit
        // at z = 10 proves that the palette was applied.
        v[i].firstBone = 1;
        v[i].weight = 1.0f;
    }
    system->AddTri("Skin", "Flesh", VertexFormat::kDeform, &v[0], &v[1], &v[2]);
    system->CollectMeshSystem();
    Mesh* skin = system->FindMesh(InternedName("skin"));
    Matrix bones[2];
    bones[0].SetIdentity();
    bones[1].SetIdentity();
    bones[1].m[3][2] = 10.0f; // bone 1 lifts the triangle to z = 10

    RaytraceTask task;
    task.Begin({0.25f, 0.25f, 20}, {0.25f, 0.25f, 0}, 0);
    EXPECT_TRUE(skin->RayTestDeformed(task, bones, 2));
    EXPECT_FLOAT_EQ(task.hitPoint.z, 10.0f);
    // The ray starts at z = 20 and hits at z = 10; the distance of 10 is kept as its square, 100.
    EXPECT_FLOAT_EQ(task.bestDistanceSquared, 100.0f);
    EXPECT_EQ(task.hitWords[1], 1);
    EXPECT_EQ(task.hitCount, 1);

    // Both ends lie on the lifted triangle itself, and the ray is refused all the same because it
    // has no direction.
    task.Begin({0.25f, 0.25f, 10}, {0.25f, 0.25f, 10}, 0);
    EXPECT_FALSE(skin->RayTestDeformed(task, bones, 2)) << "a ray of length 0";
    task.Begin({0.25f, 0.25f, 20}, {0.25f, 0.25f, 0}, 0);
    // A palette of one matrix covers bone 0 only. The corners use bone 1, so the triangle cannot
    // be placed and the test reports no hit.
    EXPECT_FALSE(skin->RayTestDeformed(task, bones, 1)) << "a bone past the palette";
}

TEST(MeshSystemDrawTest, RayTestsRunInTheSystemsFrameThroughItsTree)
{
    MeshWorld world;
    MeshSystem* built = world.Create("slab");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(4, 0, 0), c = Unlit(0, 4, 0), d = Unlit(4, 4, 0);
    built->AddTri("Top", "Stone", VertexFormat::kUnlit, &a, &b, &c);
    built->AddTri("Top", "Stone", VertexFormat::kUnlit, &c, &b, &d);
    // The ray test goes through the triangle tree, so the system is saved with one and fetched
    // again.
    ASSERT_TRUE(built->Save(true));
    MeshSystem* slab = world.Get("slab");
    ASSERT_NE(slab, nullptr);
    ASSERT_NE(slab->triangleTree, nullptr);

    // Placed 100 units east: a world ray down through (101, 1) meets the slab's (1, 1).
    Matrix placed;
    placed.SetIdentity();
    placed.m[3][0] = 100.0f;
    RaytraceTask task;
    task.Begin({101, 1, 5}, {101, 1, -5}, 0);
    slab->RayTest(task, nullptr, &placed);
    ASSERT_EQ(task.hitCount, 1);
    // The ray is tested in the slab's frame at x = 1, but the hit is reported in world space, at
    // 101.
    EXPECT_NEAR(task.hitPoint.x, 101.0f, 1e-4f);
    EXPECT_NEAR(task.hitPoint.z, 0.0f, 1e-4f);
    // The end moves up from z = -5 to the hit, so whatever is tested next with this task can only
    // find something nearer.
    EXPECT_NEAR(task.end.z, 0.0f, 1e-4f) << "the segment ends at the hit";
    // The same local ray is now given in world space without the offset. The slab covers x = 100
    // to 104, so nothing is met.
    task.Begin({1, 1, 5}, {1, 1, -5}, 0);
    slab->RayTest(task, nullptr, &placed);
    EXPECT_EQ(task.hitCount, 0) << "the slab is not at the world origin";
}

TEST(MeshSystemDrawTest, FoundationPointsAreTheLowVerticesOfTheOutsideMesh)
{
    MeshWorld world;
    LodCurveFactory curves;
    const char* begin[] = {"lod_begin", "hut"};
    curves.Execute(LodCurveFactory::kBegin, 2, begin);
    MeshSystem* built = world.Create("hut");
    // Vertex b stands at z = 0.5 and still counts as low, while d at z = 3 does not. Vertex e
    // shares b's x and y, so it adds no point of its own.
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(2, 0, 0.5f), c = Unlit(0, 2, 0), d = Unlit(0, 0, 3),
                      e = Unlit(2, 0, 0.7f, 1, 1);
    built->AddTri("Walls", "Wood", VertexFormat::kUnlit, &a, &b, &c);
    built->AddTri("Walls", "Wood", VertexFormat::kUnlit, &a, &d, &e);
    ASSERT_TRUE(built->Save(false));
    MeshSystem* system = world.Get("hut");
    ASSERT_NE(system, nullptr);
    // The points come back by reference and stay with the system, which records in its flags that
    // they have been computed.
    const std::vector<Vector3d>& points = system->GetFoundationPoints();
    ASSERT_EQ(points.size(), 3u); // (0, 0), (2, 0) and (0, 2); (0, 0, 3) is too high, (2, 0, 0.7) repeats
    // The points are flattened to the ground: (2, 0, 0.5) is returned with z = 0.
    for (const Vector3d& p : points)
        EXPECT_EQ(p.z, 0.0f);
    EXPECT_TRUE(system->flags & MeshSystem::kFoundationComputed);
}

} // namespace

// Mesh-system box queries: which of the system, its coarse companion, its collision representation and its
// portal system's mesh items answer, and the tree query; systems saved with their trees and loaded back.
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/spatial/CollisionRepresentation.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/PortalSystem.h"
#include "game_engine/spatial/RaytraceTask.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace meshtest;

// Counts the triangles and primitives handed over, each against the receiver's limit.
class Gathered final : public GeometryCallback {
public:
    // The receiver advances offeredCount itself; the count and primitiveLimit come from the base
    // class. The material handle is what later tells which system answered.
    void OnTriangle(EngineHandle* material, const Vector3d& a, const Vector3d&, const Vector3d&) override
    {
        ++offeredCount;
        materials.push_back(material);
        firstCorners.push_back(a);
    }
    // Boxes are counted apart from triangles, so a test can see whether the collision shape or the
    // triangle tree gave the answer.
    void OnBox(const Matrix&, const Vector3d&, const Vector3d&, uintptr_t, uintptr_t) override
    {
        ++offeredCount;
        ++primitives;
    }
    std::vector<EngineHandle*> materials;
    std::vector<Vector3d> firstCorners;
    int primitives = 0;
};

// A portal system whose mesh items record what they are asked.
class ItemPortals final : public PortalSystem {
public:
    bool Read(ChunkReader&, MeshSystem&, UberMeshWriter*) override { return true; }
    void Save(ChunkWriter&, MeshSystem&) override {}
    bool Load(UberMeshReader&, MeshSystem&) override { return true; }
    bool ClassifyTriangle(InternedName, const Vector3d[3], InternedName&, int32_t&) override { return true; }
    void AddMeshItem(const MeshItemDescription&) override {}
    void Render(const Vector3d&, const Matrix&, const Matrix&, int32_t, PortalSystemState&) override {}
    void RenderWhole(const Matrix&, void*) override {}
    // The system is told that there are items, so whether they are asked depends only on what the
    // query supplies.
    bool HasMeshItems() const override { return true; }
    void QueryMeshItems(const AABB&, GeometryCallback&, const Matrix&, PortalSystemState&) override
    {
        ++boxQueries;
    }
    // Both ends are stored as received, which shows the frame the segment was brought into and
    // where it was cut off.
    void RayTestMeshItems(RaytraceTask&, const Vector3d& start, const Vector3d& end, const Matrix&,
                          PortalSystemState&) override
    {
        rayEnds.push_back(end);
        rayStarts.push_back(start);
    }
    int boxQueries = 0;
    std::vector<Vector3d> rayStarts, rayEnds;
};

// Two slabs of the same shape and place, one the coarse companion of the other, differ in
// material. The handle of a gathered triangle therefore names the system that answered.
class MeshSystemQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        own = Slab("house", "Brick", 0.0f);
        coarse = Slab("house_coarse", "Plaster", 0.0f);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(coarse, nullptr);
        // The companion takes both the pointer and the flag; the collision shape further down is
        // attached in the same way.
        own->coarseCompanion = coarse;
        own->flags |= MeshSystem::kHasCoarse;
    }
    // One test points own at a portal system on its stack, which is gone by now. Clearing the
    // pointer keeps the world from reaching it when the system is destroyed. The pointer own is
    // null if SetUp failed early.
    void TearDown() override
    {
        if (own)
            own->portalSystem = nullptr;
    }

    // A 4 x 4 square at height z, saved with its triangle tree and loaded back.
    MeshSystem* Slab(const char* name, const char* material, float z)
    {
        MeshSystem* built = world.Create(name);
        const UnlitVertex a = Unlit(0, 0, z), b = Unlit(4, 0, z), c = Unlit(0, 4, z), d = Unlit(4, 4, z);
        built->AddTri("Top", material, VertexFormat::kUnlit, &a, &b, &c);
        built->AddTri("Top", material, VertexFormat::kUnlit, &c, &b, &d);
        if (!built->Save(true))
            return nullptr;
        // The tests work on the system fetched by name after saving, not on the one that was
        // built.
        return world.Get(name);
    }
    EngineHandle* Handle(const char* material)
    {
        return world.materials.GetMaterial(InternedName(material))->GetHandle();
    }
    // The box reaches one unit past the slab on each side, from -1 to 5 in x and y and from -1 to
    // 1 in z, so a query that is answered yields both triangles.
    MeshBoxQuery Around(int32_t options)
    {
        MeshBoxQuery query;
        query.box.minimum = {-1, -1, -1};
        query.box.maximum = {5, 5, 1};
        query.options = options;
        return query;
    }

    MeshWorld world;
    MeshSystem* own = nullptr;
    MeshSystem* coarse = nullptr;
};

TEST_F(MeshSystemQueryTest, TheCoarseSelectionChoosesWhoAnswers)
{
    // Extra flags go on the fine system and options on the query. Read together, the rows show
    // that the options can overrule the all-coarse flag, while the no-coarse flag matters only to
    // coarse queries.
    const struct {
        const char* what;
        uint32_t extraFlags;
        int32_t options;
        const char* answeredBy; // null: no answer
    } cases[] = {
        {"a fine query: the system itself", 0, 0, "Brick"},
        {"a coarse query: the companion", 0, kQueryCoarse, "Plaster"},
        {"all_coarse: the companion for any query", MeshSystem::kAllCoarse, 0, "Plaster"},
        {"0x200 keeps the system's own", MeshSystem::kAllCoarse, kQueryCoarse | kQueryNoCompanion, "Brick"},
        {"0x800 keeps the system's own", 0, kQueryCoarse | kQueryNoCompanionFine, "Brick"},
        {"no_coarse refuses a coarse query", MeshSystem::kNoCoarseQueries, kQueryCoarse, nullptr},
        {"no_coarse answers a fine one", MeshSystem::kNoCoarseQueries, 0, "Brick"},
        {"no triangle tree: nothing", MeshSystem::kNoTriangleTree, 0, nullptr},
    };
    const uint32_t flags = own->flags;
    for (const auto& c : cases) {
        // Each case starts from the saved flags, so nothing set for one row reaches the next.
        own->flags = flags | c.extraFlags;
        Gathered gathered;
        own->CoarseBoxQuery(Around(c.options), gathered);
        if (!c.answeredBy) {
            EXPECT_TRUE(gathered.materials.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(gathered.materials.size(), 2u) << c.what;
        EXPECT_EQ(gathered.materials[0], Handle(c.answeredBy)) << c.what;
    }
    own->flags = flags;

    // A companion marked no_coarse refuses for the system it stands in for.
    coarse->flags |= MeshSystem::kNoCoarseQueries;
    Gathered refused;
    own->CoarseBoxQuery(Around(kQueryCoarse), refused);
    EXPECT_TRUE(refused.materials.empty());

    // Companions naming each other end the selection instead of going round.
    coarse->flags &= ~MeshSystem::kNoCoarseQueries;
    coarse->coarseCompanion = own;
    coarse->flags |= MeshSystem::kHasCoarse;
    // The selection goes from own to the companion and would come back to own; it gives null, so
    // neither system answers.
    EXPECT_EQ(own->SelectCoarse(kQueryCoarse), nullptr);
}

TEST_F(MeshSystemQueryTest, BoxesAreBroughtIntoTheSystemsFrameAndSweptBoxesReachFurther)
{
    // The box sits 100 units east of the slab in world space; the transform brings it back.
    Matrix worldToLocal;
    // Row 3 of the matrix holds the translation. The box at x = 99 to 105 comes back to -1 to 5,
    // where the slab is.
    worldToLocal.SetIdentity();
    worldToLocal.m[3][0] = -100.0f;
    MeshBoxQuery query = Around(0);
    query.box.minimum.x += 100.0f;
    query.box.maximum.x += 100.0f;
    Gathered far;
    own->CoarseBoxQuery(query, far);
    // Without the transform the box is taken as already local, and x = 99 to 105 misses a slab
    // that ends at 4.
    EXPECT_TRUE(far.materials.empty());
    query.boxTransform = &worldToLocal;
    Gathered brought;
    own->CoarseBoxQuery(query, brought);
    EXPECT_EQ(brought.materials.size(), 2u);

    // A box above the slab meets it only when swept down through it.
    MeshBoxQuery above = Around(0);
    above.box.minimum.z = 5.0f;
    above.box.maximum.z = 6.0f;
    Gathered still;
    own->CoarseQuery(above, still);
    EXPECT_TRUE(still.materials.empty());
    // Moving down by 10 takes the box from z = 5 to 6 down to z = -5 to -4, so the sweep passes
    // through the slab at z = 0.
    above.motion = {0, 0, -10};
    Gathered swept;
    own->CoarseQuery(above, swept);
    EXPECT_EQ(swept.materials.size(), 2u);

    // A full receiver is not asked again.
    Gathered full;
    // A limit of 0 is reached before the first triangle is offered.
    full.primitiveLimit = 0;
    own->CoarseBoxQuery(Around(0), full);
    EXPECT_TRUE(full.materials.empty());
}

TEST_F(MeshSystemQueryTest, ACollisionRepresentationAnswersCollisionQueries)
{
    auto* shape = world.memory.New<CollisionRepresentation>(InternedName("house"));
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(shape->Add(InternedName("cdbox0"), {0, 0, 0}, {4, 0, 0}, {0, 4, 2}));
    ASSERT_TRUE(shape->Save(nullptr));
    own->collision = shape;
    own->flags |= MeshSystem::kHasCollision;

    Gathered collision;
    own->CoarseBoxQuery(Around(kQueryCollision), collision);
    // The number of boxes the shape yields is left open; what matters is that the shape answers
    // and the tree stays silent.
    EXPECT_GT(collision.primitives, 0);
    EXPECT_TRUE(collision.materials.empty()) << "the tree does not answer as well";
    // The shape is still attached, but without the collision option the triangle tree answers as
    // before.
    Gathered fine;
    own->CoarseBoxQuery(Around(0), fine);
    EXPECT_EQ(fine.primitives, 0);
    EXPECT_EQ(fine.materials.size(), 2u);
}

TEST_F(MeshSystemQueryTest, MeshItemsAnswerAfterTheTreeWithAPlacement)
{
    // The portal system lives on the stack and is only lent to own; TearDown detaches it.
    ItemPortals portals;
    own->portalSystem = &portals;
    Matrix placed;
    placed.SetIdentity();
    PortalSystemState placement;
    PortalSystemState* state = &placement;

    MeshBoxQuery query = Around(0);
    Gathered unplaced;
    own->CoarseBoxQuery(query, unplaced);
    EXPECT_EQ(portals.boxQueries, 0) << "no transform, no portal state";
    // The items need both the placement's transform and its portal state; the first query had
    // neither and still got the tree's triangles.
    query.transform = &placed;
    query.portalState = state;
    Gathered placedGather;
    own->CoarseBoxQuery(query, placedGather);
    EXPECT_EQ(placedGather.materials.size(), 2u);
    EXPECT_EQ(portals.boxQueries, 1);

    // Placed 100 units east: the items are tested over the local segment, shortened to the tree's hit.
    placed.m[3][0] = 100.0f;
    RaytraceTask task;
    // In the slab's frame the ray runs from (1, 1, 5) to (1, 1, -5) and meets the tree at z = 0.
    // The items are given the segment only as far as (1, 1, 0), so an item behind the slab cannot
    // win.
    task.Begin({101, 1, 5}, {101, 1, -5}, 0);
    own->RayTest(task, nullptr, &placed, state);
    ASSERT_EQ(task.hitCount, 1);
    ASSERT_EQ(portals.rayEnds.size(), 1u);
    EXPECT_NEAR(portals.rayStarts[0].x, 1.0f, 1e-4f);
    EXPECT_NEAR(portals.rayEnds[0].x, 1.0f, 1e-4f);
    EXPECT_NEAR(portals.rayEnds[0].z, 0.0f, 1e-4f);
    own->RayTest(task, nullptr, nullptr, state);
    EXPECT_EQ(portals.rayEnds.size(), 1u) << "without the local-to-world transform the items are not asked";
}

TEST_F(MeshSystemQueryTest, TheTreeQueryPassesItsSegmentToTheTree)
{
    RaytraceTask task;
    task.Begin({1, 1, 5}, {1, 1, -5}, 0);
    // The segment is passed apart from the task, here simply as the task's own ends. The point (1,
    // 1) is inside the first triangle, as 1 + 1 is less than 4.
    own->TreeQuery(task, task.start, task.end, nullptr, nullptr, nullptr);
    EXPECT_EQ(task.hitCount, 1);
    EXPECT_EQ(task.hitMaterial, Handle("Brick"));
    own->flags |= MeshSystem::kNoTriangleTree;
    // Begin starts the task afresh; the hit counted above would otherwise still be there.
    task.Begin({1, 1, 5}, {1, 1, -5}, 0);
    own->TreeQuery(task, task.start, task.end, nullptr, nullptr, nullptr);
    EXPECT_EQ(task.hitCount, 0);
}

} // namespace

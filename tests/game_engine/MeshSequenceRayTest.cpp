// Rays and decal queries over mesh sequences of saved slab systems: a ray reaching only an attached child,
// children ignored or refused with everything hung on them, and the decal box in the root's space.
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/RaytraceTask.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace meshtest;

// Refuses the ids it is given.
class RefusingReceiver final : public RaytraceCallback {
public:
    void OnRaytraceDone(bool, RaytraceTask&) override {}
    bool AcceptHit(int32_t guid, const Vector3d&, RaytraceTask&) override
    {
        asked.push_back(guid);
        return !refused.count(guid);
    }
    std::set<int32_t> refused;
    std::vector<int32_t> asked;
};

class TriangleCollector final : public GeometryCallback {
public:
    void OnModelTriangle(Material*, const Vector3d& a, const Vector3d&, const Vector3d&,
                         const Matrix* transform, MeshSequence*) override
    {
        ++offeredCount;
        corners.push_back(a);
        transforms.push_back(transform);
    }
    std::vector<Vector3d> corners;
    std::vector<const Matrix*> transforms;
};

class MeshSequenceRayTest : public ::testing::Test {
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
    }
    void TearDown() override { MeshSequenceFactory::Install(previousFactory); }

    // A slab sequence with its corner at the position.
    MeshSequence* Slab(int32_t id, const Vector3d& position)
    {
        MeshSequence* sequence = factory.CreateMeshSequence(id, InternedName("slab"));
        if (sequence)
            sequence->SetPos(0, position);
        return sequence;
    }
    // A vertical ray through (x, y).
    static RaytraceTask Down(float x, float y)
    {
        RaytraceTask task;
        task.Begin({x, y, 5.0f}, {x, y, -5.0f}, kRaytraceObjects);
        return task;
    }

    MeshWorld world;
    LodCurveFactory curves;
    MeshSequenceFactory factory;
    MeshSequenceFactory* previousFactory = nullptr;
};

TEST_F(MeshSequenceRayTest, ARayMeetingOnlyAChildReportsTheChild)
{
    MeshSequence* hull = Slab(-1, {100, 0, 0});
    MeshSequence* turret = Slab(-2, {0, 0, 0});
    ASSERT_TRUE(hull && turret);
    ASSERT_TRUE(turret->Attach(hull, InternedName("null"), 0, false));

    RaytraceTask onHull = Down(101, 1);
    EXPECT_TRUE(hull->RayTest(onHull));
    EXPECT_EQ(onHull.hitInstance, hull->GetHandle());
    EXPECT_EQ(onHull.hitSequence, 0) << "the sequence itself was hit";

    RaytraceTask onTurret = Down(1, 1);
    ASSERT_TRUE(hull->RayTest(onTurret));
    EXPECT_EQ(onTurret.hitSequence, -2);
    EXPECT_EQ(onTurret.hitInstance, turret->GetHandle());
    EXPECT_NEAR(onTurret.hitPoint.z, 0.0f, 1e-5f);

    RaytraceTask beside = Down(50, 1);
    EXPECT_FALSE(hull->RayTest(beside));
}

TEST_F(MeshSequenceRayTest, IgnoredOrRefusedChildrenAreNotTestedNorAnythingOnThem)
{
    MeshSequence* hull = Slab(-1, {100, 0, 0});
    MeshSequence* turret = Slab(-2, {0, 0, 0});
    MeshSequence* gunner = Slab(-3, {10, 0, 0});
    ASSERT_TRUE(hull && turret && gunner);
    ASSERT_TRUE(turret->Attach(hull, InternedName("null"), 0, false));
    ASSERT_TRUE(gunner->Attach(turret, InternedName("null"), 0, false));

    RaytraceTask onGunner = Down(11, 1);
    ASSERT_TRUE(hull->RayTest(onGunner));
    EXPECT_EQ(onGunner.hitSequence, -2) << "each level reports its own child; the top call reports last";
    EXPECT_EQ(onGunner.hitInstance, gunner->GetHandle());

    RefusingReceiver receiver;
    receiver.refused = {-2};
    RaytraceTask refused = Down(11, 1);
    refused.receiver = &receiver;
    EXPECT_FALSE(hull->RayTest(refused));
    EXPECT_EQ(receiver.asked, std::vector<int32_t>{-2}) << "the gunner is never asked about";
    EXPECT_EQ(refused.hitCount, 0);

    RaytraceTask ignored = Down(11, 1);
    ignored.ignoreGuid = -2;
    EXPECT_FALSE(hull->RayTest(ignored));
}

TEST_F(MeshSequenceRayTest, DecalTrianglesAreGatheredAroundThePointInRootSpace)
{
    MeshSequence* slab = Slab(-1, {10, 20, 0});
    ASSERT_NE(slab, nullptr);
    AABB offsets;
    offsets.minimum = {-0.5f, -0.5f, -0.5f};
    offsets.maximum = {0.5f, 0.5f, 0.5f};

    TriangleCollector near;
    slab->CollectDecalTriangles(near, {11, 21, 0}, offsets);
    ASSERT_FALSE(near.corners.empty());
    for (size_t i = 0; i < near.corners.size(); ++i) {
        EXPECT_LE(near.corners[i].x, 4.0f) << "corners stay in the root's space";
        ASSERT_NE(near.transforms[i], nullptr);
        EXPECT_EQ(near.transforms[i]->m[3][0], 10.0f) << "with the root's placement beside them";
    }

    TriangleCollector far;
    slab->CollectDecalTriangles(far, {30, 21, 0}, offsets);
    EXPECT_TRUE(far.corners.empty());

    TriangleCollector full;
    full.primitiveLimit = 0;
    slab->CollectDecalTriangles(full, {11, 21, 0}, offsets);
    EXPECT_TRUE(full.corners.empty());
}

} // namespace

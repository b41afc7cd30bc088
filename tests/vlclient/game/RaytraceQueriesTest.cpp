// The game's ray-query helpers: queueing into the engine's queues with the user value handed back,
// withdrawal, and the world-space hit triangle and normal of finished queries.
#include "vlclient/game/RaytraceQueries.h"

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/spatial/RaytraceFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Requester final : public RaytraceCallback {
public:
    void OnRaytraceDone(bool, RaytraceTask& task) override { values.push_back(task.userWord); }
    std::vector<int32_t> values;
};

void ExpectVector(const Vector3d& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, z, 1e-6f);
}

RaytraceTask TriangleHit(Vector3d a, Vector3d b, Vector3d c)
{
    RaytraceTask task;
    task.Begin({0, 0, 10}, {0, 0, -10}, kRaytraceObjects);
    task.SetHitTriangle(a, b, c);
    return task;
}

TEST(RaytraceQueriesTest, QueriesRunThroughTheEngineQueuesAndCanBeWithdrawn)
{
    EXPECT_FALSE(SubmitRaytrace({}, {1, 0, 0}, nullptr, 0, 1, 1, kRaytraceTerrain)) << "no ray service";

    MyMem memory{4 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    RaytraceFactory rays{8, 8, 8, 8, 8, 8};
    Requester kept, withdrawn;
    EXPECT_FALSE(SubmitRaytrace({}, {1, 0, 0}, &kept, 0, 7, 3, kRaytraceTerrain));
    EXPECT_FALSE(SubmitRaytrace({}, {1, 0, 0}, &kept, 0, 7, -1, kRaytraceTerrain));
    ASSERT_TRUE(SubmitRaytrace({}, {1, 0, 0}, &kept, 0, 7, 2, kRaytraceTerrain));
    EXPECT_EQ(kept.priority, 2);
    ASSERT_TRUE(SubmitRaytrace({}, {1, 0, 0}, &withdrawn, 0, 8, 0, kRaytraceTerrain));
    EXPECT_TRUE(CancelRaytraces(&withdrawn));
    ProcessRaytraces();
    EXPECT_EQ(kept.values, std::vector<int32_t>{7});
    EXPECT_TRUE(withdrawn.values.empty());
}

TEST(RaytraceQueriesTest, HitTriangleGoesThroughTheInnerThenTheWorldTransform)
{
    RaytraceTask task = TriangleHit({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    Vector3d p1, p2, p3;
    GetRaytraceHitTriangle(task, p1, p2, p3);
    ExpectVector(p1, 1, 0, 0);

    Matrix inner, world;
    inner.SetRotationFromRadians(0, 0, 1.5707964f); // x axis onto y
    world.SetIdentity();
    world.m[3][0] = 10; // then moved 10 along x
    task.hitTransform = &world;
    GetRaytraceHitTriangle(task, p1, p2, p3);
    ExpectVector(p1, 11, 0, 0); // without the inner transform only the world one applies
    task.hitInstanceTransform = &inner;
    GetRaytraceHitTriangle(task, p1, p2, p3);
    ExpectVector(p1, 10, 1, 0);
    ExpectVector(p3, 10, 0, 1);
}

TEST(RaytraceQueriesTest, HitNormals)
{
    Vector3d normal{9, 9, 9};
    // A triangle listed counter-clockwise seen from above faces up.
    GetRaytraceHitNormal(TriangleHit({0, 0, 0}, {2, 0, 0}, {0, 2, 0}), normal);
    ExpectVector(normal, 0, 0, 1);
    GetRaytraceHitNormal(TriangleHit({0, 0, 0}, {0, 2, 0}, {2, 0, 0}), normal);
    ExpectVector(normal, 0, 0, -1);
    // Two equal vertices: no normal.
    GetRaytraceHitNormal(TriangleHit({1, 1, 1}, {1, 1, 1}, {0, 2, 0}), normal);
    ExpectVector(normal, 0, 0, 0);

    // A sphere hit points away from the centre, unless the point is the centre.
    RaytraceTask sphere = TriangleHit({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    int handle = 0;
    sphere.hitObject = reinterpret_cast<EngineHandle*>(&handle);
    sphere.resultKinds |= kResultSpherePackHit;
    sphere.hitObjectPosition = {5, 5, 5};
    sphere.hitPoint = {5, 5, 8};
    GetRaytraceHitNormal(sphere, normal);
    ExpectVector(normal, 0, 0, 1);
    sphere.hitPoint = {5, 5, 5};
    GetRaytraceHitNormal(sphere, normal);
    ExpectVector(normal, 0, 0, 0);
}

} // namespace

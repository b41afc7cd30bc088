// Tests of triangle lists, angle wrapping, the small vector and plane helpers, and the defaults of geometry
// receivers.
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/AABB.h"
#include "game_engine/mesh/GeometryConstants.h"
#include "game_engine/mesh/Plane.h"
#include "game_engine/mesh/TriangleList.h"
#include "game_engine/spatial/GeometryCallback.h"

#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"

#include <gtest/gtest.h>

namespace {

// Checks the geometry helpers on small inputs with hand-worked answers, with weight on the
// degenerate ones: triangles without area, a zero vector, too few points. The triangle list test
// needs this fixture because the list's arrays are counted in the MyMem heap. Members are
// destroyed in reverse order, so the heap goes before the log sink and the host declared above it.
class TriangleListTest : public ::testing::Test {
protected:
    testkit::RecordingEngineHost host;
    testkit::CapturingLogSink sink;
    MyMem memory{1 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
};

TEST_F(TriangleListTest, BuildsNormalsAndBoundsAndKeepsDegenerateTriangles)
{
    TriangleList list;
    // Seven points make two triangles, and the spare (9, 9, 9) stays out of the bounds too. The
    // second triangle has no area, so its normal is zero.
    list.Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {9, 9, 9}});
    ASSERT_EQ(list.triangleCount, 2) << "a trailing point makes no triangle";
    EXPECT_EQ(list.normals[0].z, 1.0f);
    EXPECT_EQ(list.normals[1].x, 0.0f);
    EXPECT_EQ(list.normals[1].y, 0.0f);
    EXPECT_EQ(list.normals[1].z, 0.0f);
    EXPECT_EQ(list.bounds.maximum.x, 5.0f) << "the degenerate triangle still counts in the bounds";
    EXPECT_EQ(list.bounds.minimum.y, 0.0f);
    EXPECT_EQ(list.vertices[4].y, 5.0f);
    // One block for the vertices and one for the normals.
    EXPECT_EQ(memory.GetKindStats(MyMemKind::Vector3dFloat).liveBlocks, 2);

    // Building again releases the earlier arrays; one point makes no triangle, so both pointers
    // are null and the bounds are empty.
    list.Build({{1, 2, 3}});
    EXPECT_EQ(list.triangleCount, 0);
    EXPECT_EQ(list.vertices, nullptr);
    EXPECT_EQ(list.normals, nullptr);
    EXPECT_EQ(list.bounds.minimum.x, AABB::kEmptyMinimum);
    EXPECT_EQ(memory.GetKindStats(MyMemKind::Vector3dFloat).liveBlocks, 0);
}

TEST(GeometryLibraryTest, SmallHelpers)
{
    EngineSinTable::Build();
    int32_t a = 16384 + 5, b = -1;
    // A full turn is 16384 units, so 16389 wraps to 5 and -1 to 16383.
    WrapAngles16(a, b);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 16383);
    EXPECT_NEAR(90.0f * DegreesToAngleUnits, 4096.0f, 1e-3f);
    EXPECT_NEAR(AngleUnitsToRadians * RadiansToAngleUnits, 1.0f, 1e-6f);
    EXPECT_EQ(IdentityMatrix.m[3][3], 1.0f);
    EXPECT_EQ(IdentityMatrix.m[3][0], 0.0f);

    Vector3d zero;
    zero.NormalizeOrOnes();
    EXPECT_EQ(zero.x, 1.0f);
    EXPECT_EQ(zero.z, 1.0f);
    Vector3d v{0, 3, 4};
    v.NormalizeOrOnes();
    EXPECT_FLOAT_EQ(v.y, 0.6f);

    AABB box;
    box.SetEmpty();
    // Growing an empty box by one point puts both corners on that point.
    box.Grow({1, -2, 3});
    EXPECT_EQ(box.minimum.y, -2.0f);
    EXPECT_EQ(box.maximum.y, -2.0f);
    box.Clear();
    EXPECT_EQ(box.maximum.z, 0.0f);

    // Counter-clockwise seen from above: normal up, d from the height, w = -1 / nz.
    const Plane up = Plane::FromTriangle({0, 0, 2}, {0, 1, 2}, {1, 0, 2});
    EXPECT_FLOAT_EQ(up.nz, 1.0f);
    // The plane satisfies nz * z + d = 0 at height z = 2, hence d = -2.
    EXPECT_FLOAT_EQ(up.d, -2.0f);
    EXPECT_FLOAT_EQ(up.w, -1.0f);
    const Plane degenerate = Plane::FromTriangle({1, 1, 1}, {1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(degenerate.nz, 0.0f);
    // With nz = 0 there is no reciprocal to take, so w is 0.
    EXPECT_EQ(degenerate.w, 0.0f);
}

TEST(GeometryLibraryTest, GeometryReceiversStartWithTheDefaultLimitAndDieThroughTheBase)
{
    // Static because a local struct cannot use the automatic variables of its function.
    static int destroyed = 0;
    struct Counting : GeometryCallback {
        ~Counting() override { ++destroyed; }
        void OnTriangle(EngineHandle*, const Vector3d&, const Vector3d&, const Vector3d&) override
        {
            ++offeredCount;
        }
    };
    GeometryCallback* receiver = new Counting;
    EXPECT_EQ(receiver->primitiveLimit, 2048);
    EXPECT_EQ(receiver->offeredCount, 0);
    // Operations a receiver does not override do nothing.
    receiver->OnSphere({0, 0, 0}, 1.0f, 0, 0);
    receiver->OnIndexedTriangle(1, 2, 3, 4, 5);
    receiver->primitiveLimit = 1;
    // Still 0 of 1: the sphere and the indexed triangle above did not raise offeredCount.
    EXPECT_FALSE(receiver->IsFull());
    receiver->OnTriangle(nullptr, {}, {}, {});
    EXPECT_TRUE(receiver->IsFull());
    // Deleted through the base pointer, so the count rises only if the base destructor is virtual.
    delete receiver;
    EXPECT_EQ(destroyed, 1);
}

} // namespace

// Tests of closest points, segment crossings and sphere sweeps.
#include "game_engine/mesh/IntersectionTests.h"
#include "game_engine/mesh/Plane.h"

#include <gtest/gtest.h>

namespace {

// Fixed points, segments and moving spheres are run through the geometry functions, and the
// results are compared with values worked out by hand. The functions return a flag and write the
// point, and for crossings the time t, through reference arguments. A segment or sweep is given as
// a start and a displacement, not an end point, so t = 1 is its end. Points are compared per
// coordinate within 1e-5.
void ExpectPoint(const Vector3d& actual, const Vector3d& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A right triangle in the plane z = 0, whose slanted edge lies on x + y = 1.
const Vector3d A{0, 0, 0}, B{1, 0, 0}, C{0, 1, 0};

TEST(IntersectionTestsTest, ClosestPointsOnLinesSegmentsAndPlanes)
{
    Vector3d out;
    ClosestPointOnLine({5, 3, 0}, A, B, out);
    ExpectPoint(out, {5, 0, 0});
    // False means the foot of the perpendicular is off the segment; the nearest end is still
    // written to out.
    EXPECT_FALSE(ClosestPointOnSegment({5, 3, 0}, A, B, out));
    ExpectPoint(out, B);
    EXPECT_FALSE(ClosestPointOnSegment({5, 3, 0}, A, A, out)) << "zero length";
    ExpectPoint(out, A);
    EXPECT_TRUE(ClosestPointOnSegment({0.25f, 3, 0}, A, B, out));
    ExpectPoint(out, {0.25f, 0, 0});

    // The normal need not have unit length: the offset is 3 x 7 = 21, and 21 / 49 x 7 = 3 is taken
    // off z.
    ProjectPointOnPlane({1, 2, 3}, A, {0, 0, 7}, out);
    ExpectPoint(out, {1, 2, 0});
    // A zero normal defines no plane, and the result is the given plane point instead of a
    // division by zero.
    ProjectPointOnPlane({1, 2, 3}, {9, 9, 9}, {0, 0, 0}, out);
    ExpectPoint(out, {9, 9, 9});
    ProjectPointOnTrianglePlane({1, 2, 3}, A, B, C, out);
    ExpectPoint(out, {1, 2, 0});

    Plane x5;
    x5.nx = 1;
    // The plane holds the points where n . p + d = 0, so x = 5 needs d = -5.
    x5.d = -5;
    ExpectPoint(x5.AnyPoint(), {5, 0, 0});
    x5.ProjectPoint({9, 1, 2}, out);
    ExpectPoint(out, {5, 1, 2});
}

TEST(IntersectionTestsTest, ClosestPointOnTriangle)
{
    Vector3d out;
    EXPECT_TRUE(ClosestPointOnTriangle({0.2f, 0.2f, 4}, A, B, C, out));
    ExpectPoint(out, {0.2f, 0.2f, 0});
    EXPECT_FALSE(ClosestPointOnTriangle({-1, -1, 0}, A, B, C, out)) << "beyond a corner";
    ExpectPoint(out, A);
    EXPECT_FALSE(ClosestPointOnTriangle({0.5f, -2, 1}, A, B, C, out)) << "beyond an edge";
    ExpectPoint(out, {0.5f, 0, 0});
    EXPECT_FALSE(ClosestPointOnTriangle({2, 2, 0}, A, B, C, out)) << "beyond the slanted edge";
    ExpectPoint(out, {0.5f, 0.5f, 0});
}

TEST(IntersectionTestsTest, SegmentCrossings)
{
    float t = -1;
    Vector3d point;
    EXPECT_FALSE(IntersectSegmentPlane({0, 0, 1}, {1, 0, 0}, A, {0, 0, 1}, true, t, point)) << "parallel";
    EXPECT_FALSE(IntersectSegmentPlane({0, 0, 3}, {0, 0, -1}, A, {0, 0, 1}, true, t, point))
        << "beyond the end";
    // The plane is reached at t = 3. The flag true limits hits to t <= 1, as in the call before;
    // false lifts that limit, but not the one at t = 0.
    EXPECT_TRUE(IntersectSegmentPlane({0, 0, 3}, {0, 0, -1}, A, {0, 0, 1}, false, t, point));
    EXPECT_FLOAT_EQ(t, 3.0f);
    ExpectPoint(point, A);
    EXPECT_FALSE(IntersectSegmentPlane({0, 0, 3}, {0, 0, 1}, A, {0, 0, 1}, false, t, point))
        << "behind the start";

    // The start is far outside the triangle: only its plane counts here.
    EXPECT_TRUE(IntersectSegmentTrianglePlane({5, 5, 1}, {0, 0, -2}, A, B, C, true, t, point));
    EXPECT_FLOAT_EQ(t, 0.5f);

    // The order A, C, B gives +z, the opposite of the cross product (C - A) x (B - A).
    Plane ground = Plane::FromTriangle(A, C, B); // normal (0, 0, 1)
    EXPECT_NEAR(ground.nz, 1.0f, 1e-6f);
    EXPECT_TRUE(ground.IntersectSegment({0.3f, 0.3f, 2}, {0, 0, -4}, true, t, point));
    EXPECT_FLOAT_EQ(t, 0.5f);

    // On the triangle: an edge hit counts (both windings); 0.01 beyond an edge does not.
    struct Case {
        Vector3d start;
        bool hit;
    } cases[] = {
        {{0.2f, 0.2f, 1}, true}, {{0.5f, 0, 1}, true}, {{0.5f, -0.01f, 1}, false}, {{0.6f, 0.6f, 1}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IntersectSegmentTriangle(c.start, {0, 0, -2}, A, B, C, true, t, point), c.hit) << c.start.y;
        EXPECT_EQ(IntersectSegmentTriangle(c.start, {0, 0, -2}, A, C, B, true, t, point), c.hit) << c.start.y;
    }
}

TEST(IntersectionTestsTest, SphereSweeps)
{
    float t;
    Vector3d point;
    ASSERT_TRUE(SweepSpherePoint({-10, 0, 0}, {20, 0, 0}, A, 1.0f, true, t, point));
    // The sphere touches when its centre is at x = -1, after 9 of 20 units.
    EXPECT_NEAR(t, 0.45f, 1e-6f);
    ExpectPoint(point, {-1, 0, 0});
    // Same sweep, but the point returned is the contact and not the sphere's centre.
    ASSERT_TRUE(SweepSpherePointContact({-10, 0, 0}, {20, 0, 0}, A, 1.0f, true, t, point));
    ExpectPoint(point, A);

    SweepRoot roots[2];
    EXPECT_EQ(SweepSphereRoots({-10, 0, 0}, {20, 0, 0}, A, 1.0f, true, roots), 2);
    // The second root is where the sphere leaves the point, with its centre at x = 1: 11 / 20.
    EXPECT_NEAR(roots[1].t, 0.55f, 1e-6f);
    EXPECT_EQ(SweepSphereRoots({-10, 0, 0}, {10, 0, 0}, A, 1.0f, true, roots), 1)
        << "the exit is past the end";

    EXPECT_FALSE(SweepSpherePoint({-0.5f, 0, 0}, {20, 0, 0}, A, 1.0f, true, t, point)) << "already touching";
    EXPECT_FALSE(SweepSpherePoint({10, 0, 0}, {20, 0, 0}, A, 1.0f, true, t, point)) << "moving away";
    EXPECT_FALSE(SweepSpherePoint({-10, 0, 0}, {5, 0, 0}, A, 1.0f, true, t, point)) << "stops short";
    // Without the end limit the same sweep hits at t = 9 / 5, beyond its displacement.
    EXPECT_TRUE(SweepSpherePoint({-10, 0, 0}, {5, 0, 0}, A, 1.0f, false, t, point));
    EXPECT_FALSE(SweepSpherePoint({-10, 2, 0}, {20, 0, 0}, A, 1.0f, false, t, point)) << "passes by";

    // Head on: A of radius 1 from -10, B of radius 3 from +10, closing at 20 per unit time: they touch at
    // t = 0.8, with A at -2 and B at 2; the contact lies 1 from the centre of A.
    ASSERT_TRUE(
        SweepSphereSphere({-10, 0, 0}, {10, 0, 0}, 1.0f, {10, 0, 0}, {-10, 0, 0}, 3.0f, true, t, point));
    EXPECT_NEAR(t, 0.8f, 1e-6f);
    ExpectPoint(point, {-1, 0, 0});
}

} // namespace

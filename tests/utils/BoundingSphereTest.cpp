// Bounding spheres: ray and segment hits, and the sphere around a set of points.
#include "utils/BoundingSphere.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Holds the points by value, so a temporary built in the argument of FromPoints lives until that
// call is over.
class Points final : public BoundingSphere::PointSource {
public:
    explicit Points(std::vector<std::array<float, 3>> points) : m_points(std::move(points)) {}
    int GetPointCount() const override { return static_cast<int>(m_points.size()); }
    void GetPoint(int index, float& x, float& y, float& z) const override
    {
        // The index is not checked: it must lie between 0 and GetPointCount() - 1.
        x = m_points[index][0];
        y = m_points[index][1];
        z = m_points[index][2];
    }

private:
    std::vector<std::array<float, 3>> m_points;
};

} // namespace

TEST(BoundingSphere, RaysAndSegments)
{
    // Along the x axis the surface lies at 8 and 12, the only two hit positions in the table
    // below.
    const BoundingSphere sphere(10, 0, 0, 2);
    const float right[3] = {1, 0, 0};
    const float left[3] = {-1, 0, 0};
    struct Case {
        const char* what;
        float origin[3];
        const float* direction;
        float length; // for the segment test
        // The three tests get stricter: ray also counts a sphere behind the origin, forward does
        // not, and segment must also reach the surface within the length.
        bool ray, forward, segment;
        float hit[3];
    };
    // From x = 5 the surface is 3 away, so length 2.5 falls short and 3.5 reaches it. From inside,
    // the entry point lies behind, so the exit is reported. At y = 2 the line only touches the
    // sphere, and that counts as a miss.
    const Case cases[] = {
        {"from the centre: where the ray leaves", {10, 0, 0}, right, 3, true, true, true, {12, 0, 0}},
        {"from inside, backwards", {11, 0, 0}, left, 3, true, true, true, {8, 0, 0}},
        {"outside, towards, short segment", {5, 0, 0}, right, 2.5f, true, true, false, {8, 0, 0}},
        {"outside, towards, long segment", {5, 0, 0}, right, 3.5f, true, true, true, {8, 0, 0}},
        {"sphere behind the origin", {15, 0, 0}, right, 100, true, false, false, {8, 0, 0}},
        {"grazing: a miss", {5, 2, 0}, right, 100, false, false, false, {}},
        {"passing by", {5, 3, 0}, right, 100, false, false, false, {}},
    };
    for (const Case& c : cases) {
        // The -1 values differ from every expected coordinate, so a hit that writes nothing fails
        // the comparison.
        float hit[3] = {-1, -1, -1};
        EXPECT_EQ(sphere.IntersectRay(c.origin, c.direction, hit), c.ray) << c.what;
        if (c.ray) {
            EXPECT_FLOAT_EQ(hit[0], c.hit[0]) << c.what;
            EXPECT_FLOAT_EQ(hit[1], c.hit[1]) << c.what;
            EXPECT_FLOAT_EQ(hit[2], c.hit[2]) << c.what;
        }
        // The hit position is optional: a null output must not change the answer.
        EXPECT_EQ(sphere.IntersectRay(c.origin, c.direction, nullptr), c.ray) << c.what;
        EXPECT_EQ(sphere.IntersectRayForward(c.origin, c.direction, nullptr), c.forward) << c.what;
        EXPECT_EQ(sphere.IntersectSegment(c.origin, c.direction, c.length, nullptr), c.segment) << c.what;
    }

    // The sphere's surface is 2 away: a segment of length 1 misses, one of length 3 hits.
    const BoundingSphere atOrigin(0, 0, 0, 1);
    const float from[3] = {-3, 0, 0};
    EXPECT_FALSE(atOrigin.IntersectSegment(from, right, 1, nullptr));
    EXPECT_TRUE(atOrigin.IntersectSegment(from, right, 3, nullptr));

    // A miss leaves the output as it was.
    float untouched[3] = {7, 7, 7};
    const float above[3] = {0, 5, 0};
    EXPECT_FALSE(atOrigin.IntersectRayForward(above, right, untouched));
    EXPECT_EQ(untouched[0], 7);
}

TEST(BoundingSphere, FromPointsTakesTheWidestPairAndGrows)
{
    BoundingSphere sphere(9, 9, 9, 9);
    // The widest pair is (0,0,0) and (4,0,0), giving centre (2,0,0) and radius 2. The third point
    // is 3 away, so the radius becomes (2 + 3) / 2 = 2.5 and the centre moves 0.5 towards it.
    sphere.FromPoints(Points({{0, 0, 0}, {4, 0, 0}, {2, 3, 0}}));
    EXPECT_FLOAT_EQ(sphere.Centre()[0], 2.0f);
    EXPECT_FLOAT_EQ(sphere.Centre()[1], 0.5f);
    EXPECT_FLOAT_EQ(sphere.Centre()[2], 0.0f);
    EXPECT_FLOAT_EQ(sphere.Radius(), 2.5f);
    EXPECT_FLOAT_EQ(sphere.RadiusSquared(), 6.25f);

    // The z pair is the widest here; every point ends up inside.
    const Points cloud({{1, 1, -6}, {0, 2, 1}, {-1, -1, 7}, {3, 0, 0}, {0, -4, 2}, {2, 2, 2}});
    sphere.FromPoints(cloud);
    for (int i = 0; i < cloud.GetPointCount(); ++i) {
        float p[3];
        cloud.GetPoint(i, p[0], p[1], p[2]);
        const float dx = p[0] - sphere.Centre()[0], dy = p[1] - sphere.Centre()[1],
                    dz = p[2] - sphere.Centre()[2];
        // The small relative margin allows for float rounding at points lying on the surface.
        EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), sphere.Radius() * (1 + 1e-6f)) << i;
    }
    // Half the distance of the z pair is about 6.65, so this leaves room to grow but rejects a
    // needlessly large sphere.
    EXPECT_LT(sphere.Radius(), 8.0f);

    sphere.FromPoints(Points({{5, 6, 7}}));
    EXPECT_EQ(sphere.Centre()[0], 5.0f);
    EXPECT_EQ(sphere.Radius(), 0.0f);
}

TEST(BoundingSphere, NoPointsGiveAZeroSphere)
{
    BoundingSphere sphere(1, 2, 3, 4);
    // The old centre and radius must not survive an empty source.
    sphere.FromPoints(Points({}));
    EXPECT_EQ(sphere.Centre()[0], 0.0f);
    EXPECT_EQ(sphere.Centre()[1], 0.0f);
    EXPECT_EQ(sphere.Centre()[2], 0.0f);
    EXPECT_EQ(sphere.Radius(), 0.0f);
    EXPECT_EQ(sphere.RadiusSquared(), 0.0f);
}

// Tests of textured-triangle clipping in world and texture space.
#include "game_engine/mesh/TriangleClipVolume.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs single textured triangles through ClipTriangleToVolume and checks both the returned class
// (inside, rejected or clipped) and the polygon left in the output vector. The tests share a world
// box from 0 to 10 on each axis and a corner builder. The clipping tests pick corners whose
// crossing points are easy to work out by hand, so that interpolated texture coordinates, second
// vectors and positions can be compared with known values. The last test switches the volume to
// texture space, where u and v take over from the position.
TriangleClipVolume WorldBox()
{
    TriangleClipVolume volume;
    volume.box = ClipBox({0, 0, 0}, {10, 10, 10});
    return volume;
}

// Each corner gets the second vector (0, 0, 1), so a test of its interpolation must change it on
// at least one corner.
ClipTriangleVertex Corner(Vector3d p, float u, float v)
{
    return {p, {0, 0, 1}, u, v};
}

TEST(TriangleClipVolumeTest, InsideAndOutsideWriteNothing)
{
    const TriangleClipVolume volume = WorldBox();
    std::vector<ClipPolygonVertex> out;
    EXPECT_EQ(volume.ClipTriangleToVolume(Corner({1, 1, 1}, 0, 0), Corner({9, 1, 1}, 1, 0),
                                          Corner({5, 9, 1}, 0, 1), out),
              ClipBox::kInside);
    EXPECT_TRUE(out.empty());
    // The heights 11, 12 and 13 all lie above the z maximum of 10, so one bound alone rejects the
    // triangle.
    EXPECT_EQ(volume.ClipTriangleToVolume(Corner({1, 1, 11}, 0, 0), Corner({9, 1, 12}, 1, 0),
                                          Corner({5, 9, 13}, 0, 1), out),
              ClipBox::kRejected);
    EXPECT_TRUE(out.empty());
}

TEST(TriangleClipVolumeTest, CrossingOneBoundGivesAQuadWithNewCornersOnTheBound)
{
    const TriangleClipVolume volume = WorldBox();
    std::vector<ClipPolygonVertex> out;
    // Two corners beyond x = 10; u runs with x, the second vector is carried along.
    ClipTriangleVertex a = Corner({5, 2, 5}, 0.5f, 0);
    ClipTriangleVertex b = Corner({15, 2, 5}, 1.5f, 0);
    ClipTriangleVertex c = Corner({15, 8, 5}, 1.5f, 1);
    b.second = {0, 0, -1};
    ASSERT_EQ(volume.ClipTriangleToVolume(a, b, c, out), ClipBox::kClipped);
    ASSERT_EQ(out.size(), 3u) << "a corner cut off one edge pair leaves a triangle";

    // One corner beyond the bound cuts a quadrilateral.
    ASSERT_EQ(volume.ClipTriangleToVolume(Corner({5, 2, 5}, 0.5f, 0), Corner({15, 5, 5}, 1.5f, 0.5f),
                                          Corner({5, 8, 5}, 0.5f, 1), out),
              ClipBox::kClipped);
    // The previous call left three vertices in the same vector, so a count of four also shows that
    // each clip starts its output afresh.
    ASSERT_EQ(out.size(), 4u);
    int onBound = 0;
    for (const ClipPolygonVertex& v : out) {
        EXPECT_EQ(v.outcode, 0);
        if (v.position.x == 10.0f) {
            ++onBound;
            EXPECT_FLOAT_EQ(v.u, 1.0f) << "u interpolated with the position";
        }
    }
    // Both edges that meet at the outer corner run from x = 5 to x = 15 and cross x = 10 halfway,
    // where u is 0.5 + 0.5 * 1 = 1.
    EXPECT_EQ(onBound, 2);

    // Second vector interpolated: halfway between (0,0,1) and (0,0,-1).
    ASSERT_EQ(volume.ClipTriangleToVolume(a, b, Corner({5, 8, 5}, 0.5f, 1), out), ClipBox::kClipped);
    // The flag is needed because the loop checks only a vertex at (10, 2); without it the test
    // would pass if no such vertex came out.
    bool sawMiddle = false;
    for (const ClipPolygonVertex& v : out)
        if (v.position.x == 10.0f && v.position.y == 2.0f) {
            sawMiddle = true;
            EXPECT_FLOAT_EQ(v.second.z, 0.0f);
        }
    EXPECT_TRUE(sawMiddle);
}

TEST(TriangleClipVolumeTest, TextureSpaceClipsOnUAndV)
{
    TriangleClipVolume volume;
    volume.textureSpace = 1;
    volume.box.bounds[0] = 0; // v minimum
    volume.box.bounds[1] = 1; // v maximum
    volume.box.bounds[2] = 0; // u minimum
    volume.box.bounds[3] = 1; // u maximum
    std::vector<ClipPolygonVertex> out;
    // Positions far outside any box do not matter in texture space.
    EXPECT_EQ(volume.ClipTriangleToVolume(Corner({100, 0, 0}, 0.1f, 0.1f), Corner({200, 0, 0}, 0.9f, 0.1f),
                                          Corner({100, 100, 0}, 0.1f, 0.9f), out),
              ClipBox::kInside);

    ASSERT_EQ(volume.ClipTriangleToVolume(Corner({0, 0, 0}, 0.5f, 0.5f), Corner({10, 0, 0}, 1.5f, 0.5f),
                                          Corner({0, 10, 0}, 0.5f, 1.5f), out),
              ClipBox::kClipped);
    // The edge between the two outer corners passes exactly through u = 1, v = 1, so only a lower
    // limit is set on the vertex count.
    ASSERT_GE(out.size(), 3u);
    for (const ClipPolygonVertex& v : out) {
        EXPECT_LE(v.u, 1.0f);
        EXPECT_LE(v.v, 1.0f);
        // The position follows the texture coordinates in full.
        EXPECT_NEAR(v.position.x, (v.u - 0.5f) * 10.0f, 1e-4f);
        EXPECT_NEAR(v.position.y, (v.v - 0.5f) * 10.0f, 1e-4f);
    }

    // Every u is 1.5 or more, past the maximum of 1, which rejects the triangle although two
    // corners have a v in range.
    EXPECT_EQ(volume.ClipTriangleToVolume(Corner({0, 0, 0}, 1.5f, 0.5f), Corner({10, 0, 0}, 2.5f, 0.5f),
                                          Corner({0, 10, 0}, 1.5f, 1.5f), out),
              ClipBox::kRejected);
}

} // namespace

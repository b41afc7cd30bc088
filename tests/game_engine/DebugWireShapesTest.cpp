// Debug wire spheres, cylinders and boxes: their triangles on the debug queue, sized and placed.
#include "game_engine/mesh/DebugWireShapes.h"

#include "CollisionTestKit.h"
#include "game_engine/mesh/AABB.h"
#include "game_engine/mesh/GeometryConstants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DebugWireShapesTest, ShapesArePlacedAndSized)
{
    // The shapes take no queue argument; they find this one because constructing it installs it.
    collisiontest::RecordingWireQueue queue;
    const Vector3d centre{10, 20, 30};
    DebugWireShapes::Sphere(centre, 2.0f, 0x12345678, 0.5f);
    ASSERT_EQ(queue.triangles.size(), 32u);
    // Every corner must lie on the surface, at distance 2 from the centre.
    for (const auto& t : queue.triangles)
        for (const Vector3d* p : {&t.p0, &t.p1, &t.p2})
            EXPECT_NEAR(std::sqrt(p->DistanceSquared(centre)), 2.0f, 1e-5f);
    EXPECT_EQ(queue.triangles[0].colour, 0x12345678u);
    EXPECT_EQ(queue.triangles[0].value, 0.5f);

    queue.triangles.clear();
    // The height comes before the radius. The centre given is that of the base, so the shape spans
    // z from 30 to 30 + 4 = 34 rather than being centred on 30.
    DebugWireShapes::Cylinder(centre, 4.0f, 3.0f, 1, 0.0f);
    ASSERT_EQ(queue.triangles.size(), 32u);
    float top = -1e9f;
    float bottom = 1e9f;
    for (const auto& t : queue.triangles)
        for (const Vector3d* p : {&t.p0, &t.p1, &t.p2}) {
            EXPECT_LE(std::sqrt(p->DistanceSquaredXY(centre)), 3.0f + 1e-5f);
            top = std::max(top, p->z);
            bottom = std::min(bottom, p->z);
        }
    EXPECT_EQ(bottom, 30.0f);
    EXPECT_EQ(top, 34.0f);

    queue.triangles.clear();
    Matrix moved = IdentityMatrix;
    // The fourth row of the matrix holds the translation, so the box moves by 100 along x only and
    // spans 100 to 101 there. Its 12 triangles are two for each of six faces.
    moved.m[3][0] = 100.0f;
    DebugWireShapes::Box({0, 0, 0}, {1, 2, 3}, moved, 1, 0.0f);
    ASSERT_EQ(queue.triangles.size(), 12u);
    AABB reach;
    reach.SetEmpty();
    for (const auto& t : queue.triangles)
        for (const Vector3d* p : {&t.p0, &t.p1, &t.p2})
            reach.Grow(*p);
    EXPECT_EQ(collisiontest::RecordingGeometry::Point(reach.minimum), "(100.0000 0.0000 0.0000)");
    EXPECT_EQ(collisiontest::RecordingGeometry::Point(reach.maximum), "(101.0000 2.0000 3.0000)");
}

TEST(DebugWireShapesTest, NothingIsDrawnWithoutAQueue)
{
    // The recording queue of another test must be gone by now, or the calls below would not take
    // the path without a queue.
    ASSERT_EQ(DebugWireQueue::Get(), nullptr);
    DebugWireShapes::Sphere({0, 0, 0}, 1.0f, 1, 0.0f); // must not fail
    DebugWireShapes::Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0.0f);
}

} // namespace

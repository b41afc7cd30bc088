// The dome generators: counts per solid and option, clamps, 16-bit limits, geometry on the sphere with one
// winding, the band and the full latitude-longitude dome, and planar texture coordinates.
#include "vlengine/GeodesicShape.h"
#include "vlengine/PlanarTexCoords.h"
#include "vlengine/SphereShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

struct P3 {
    double x, y, z;
};

P3 Pos(const ShapeVertex& v)
{
    return {v.x, v.y, v.z};
}

// Every index in range, and the triple product of every non-degenerate triangle taken against the given
// inside point has one sign (one winding for the whole mesh).
void ExpectOneWinding(const ShapeMesh& mesh, P3 inside = {0, 0, 0})
{
    int positive = 0, negative = 0;
    for (uint32_t t = 0; t < mesh.triangleCount; ++t) {
        P3 p[3];
        for (int k = 0; k < 3; ++k) {
            const uint16_t i = mesh.indices[3 * t + uint32_t(k)];
            // A failed ASSERT leaves this helper alone, not the calling test, which goes on with
            // its next check.
            ASSERT_LT(i, mesh.vertexCount);
            p[k] = Pos(mesh.vertices[i]);
        }
        const P3 e1{p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
        const P3 e2{p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
        const P3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const P3 c{(p[0].x + p[1].x + p[2].x) / 3 - inside.x, (p[0].y + p[1].y + p[2].y) / 3 - inside.y,
                   (p[0].z + p[1].z + p[2].z) / 3 - inside.z};
        // The normal is taken against the direction from the inside point to the triangle's
        // centre, so the sign tells whether it faces out or in. Products near 0, as from triangles
        // without area, are not counted. Which of the two signs a mesh has is left open.
        const double d = n.x * c.x + n.y * c.y + n.z * c.z;
        if (d > 1e-9)
            ++positive;
        else if (d < -1e-9)
            ++negative;
    }
    EXPECT_TRUE(positive == 0 || negative == 0) << positive << " one way, " << negative << " the other";
}

TEST(GeodesicShapeTest, CountsFollowSolidFrequencyAndBase)
{
    // With frequency M, the open dome of solid 2 has 40 x M x M triangles and 20 x M x M + 5 x M +
    // 1 vertices: 1000 and 526 for M = 5. Closing it adds one vertex and 10 x M triangles, giving
    // 527 and 1050.
    struct Case {
        int solid, frequency;
        bool dome, closed;
        int vertices, triangles;
    } cases[] = {
        {2, 5, true, false, 526, 1000}, // the cloud dome
        {2, 1, true, false, 26, 40},
        {2, 5, true, true, 527, 1050},
        {2, 1, false, false, 12, 20}, // icosahedron
        {2, 4, false, false, 162, 320},
        {0, 1, false, false, 4, 4}, // tetrahedron
        {0, 3, false, false, 20, 36},
        {0, 3, true, true, 20, 36}, // trigonal dome closed: 3*9 + 3*3 triangles
        {0, 3, true, false, 19, 27},
        {2, 0, true, false, 26, 40},  // frequency 0 builds as 1
        {2, -7, true, false, 26, 40}, // and so does a negative one
        {2, 20, true, false, 8101, 16000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "solid " << c.solid << " M " << c.frequency << " dome " << c.dome);
        GeodesicShapeParams p;
        p.solid = c.solid;
        p.frequency = c.frequency;
        p.dome = c.dome;
        p.closedBase = c.closed;
        ShapeMesh mesh;
        ASSERT_TRUE(GeodesicShape().Build(p, mesh));
        EXPECT_EQ(mesh.vertexCount, c.vertices);
        EXPECT_EQ(mesh.triangleCount, c.triangles);
        EXPECT_EQ(mesh.indexCount, 3 * c.triangles);
        // The inside point of a dome lies above its base, so the closing fan faces down and out.
        ExpectOneWinding(mesh, c.dome ? P3{0, 0, 0.25} : P3{0, 0, 0});
        // Every point written lies on the sphere, and every vertex is used.
        std::set<uint16_t> used(mesh.indices.get(), mesh.indices.get() + mesh.indexCount);
        // As many different indices as vertices means that no vertex was counted without a
        // triangle using it.
        EXPECT_EQ(used.size(), size_t(mesh.vertexCount));
        // A closed dome has the centre of its base as the last vertex, which does not lie on the
        // sphere, so the loop stops one short for it.
        for (uint32_t i = 0; i + (c.closed ? 1 : 0) < mesh.vertexCount; ++i) {
            const ShapeVertex& v = mesh.vertices[i];
            ASSERT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0, 1e-5) << "vertex " << i;
            if (c.dome) {
                ASSERT_GE(v.z, -1e-6f);
            }
        }
    }
}

TEST(GeodesicShapeTest, FrequencyAboveTwoHundredBuildsAsTwoHundredAndCountsThatDoNotFitAreRefused)
{
    GeodesicShapeParams p;
    p.solid = 2;
    p.dome = 1;
    p.closedBase = 0;
    p.frequency = 500; // 200: 1,600,000 triangles
    ShapeMesh mesh;
    mesh.Allocate(3, 1); // an earlier mesh in the record is dropped
    EXPECT_FALSE(GeodesicShape().Build(p, mesh));
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.indices, nullptr);
    EXPECT_EQ(mesh.vertexCount, 0);
    EXPECT_EQ(mesh.triangleCount, 0);

    // The last frequency whose 3 x triangles still fit: 40 M^2 <= 21845.
    p.frequency = 23;
    // 21160 triangles need 63480 indices, which a 16-bit count can hold. Frequency 24 has 23040
    // triangles and needs 69120, more than 65535.
    EXPECT_TRUE(GeodesicShape().Build(p, mesh));
    EXPECT_EQ(mesh.triangleCount, 21160);
    p.frequency = 24;
    EXPECT_FALSE(GeodesicShape().Build(p, mesh));
}

TEST(GeodesicShapeTest, OctahedronSolidsHaveCountsButNoBase)
{
    for (bool dome : {false, true}) {
        GeodesicShapeParams p;
        p.solid = 1;
        p.dome = dome;
        p.frequency = 2;
        ShapeMesh mesh;
        // Build reports failure for this solid but leaves allocated vertices and a filled-in
        // vertex count, 14 for the dome and 18 for the full solid. Callers have to go by the
        // result, not by a non-null array.
        EXPECT_FALSE(GeodesicShape().Build(p, mesh));
        EXPECT_EQ(mesh.vertexCount, dome ? 8 * 2 - 3 + 1 : 8 * 4 / 2 + 2);
        ASSERT_NE(mesh.vertices, nullptr);
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
            EXPECT_EQ(mesh.vertices[i].x + mesh.vertices[i].y + mesh.vertices[i].z, 0.0f);
    }
}

TEST(GeodesicShapeTest, NegativeRadiusPutsEveryVertexAtTheOrigin)
{
    GeodesicShapeParams p;
    p.solid = 2;
    p.dome = 1;
    p.closedBase = 0;
    p.frequency = 5;
    // A negative radius is not refused: the counts are those of a normal dome of frequency 5. The
    // sum of squares below is 0 because the coordinates themselves are.
    p.radius = -3.0f;
    ShapeMesh mesh;
    ASSERT_TRUE(GeodesicShape().Build(p, mesh));
    EXPECT_EQ(mesh.vertexCount, 526);
    EXPECT_EQ(mesh.triangleCount, 1000);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const ShapeVertex& v = mesh.vertices[i];
        ASSERT_EQ(v.x * v.x + v.y * v.y + v.z * v.z, 0.0f) << i;
    }
}

TEST(GeodesicShapeTest, ArcPointsFollowTheGreatCircle)
{
    ShapeVertex v[5];
    v[0].x = 2.0f; // two points a quarter turn apart on a sphere of radius 2
    v[1].y = 2.0f;
    uint32_t write = 2;
    // n = 3 cuts the quarter turn into three parts and writes the two points between the ends, at
    // 30 and 60 degrees, moving the write index on by n - 1. Dividing the chord evenly instead
    // would put the first at about 26.6 degrees.
    GeodesicShape::InsertArcPoints(v, write, 0, 1, 3);
    ASSERT_EQ(write, 4u);
    EXPECT_NEAR(v[2].x, 2.0 * std::cos(M_PI / 6), 1e-5);
    EXPECT_NEAR(v[2].y, 2.0 * std::sin(M_PI / 6), 1e-5);
    EXPECT_NEAR(v[3].x, 2.0 * std::cos(M_PI / 3), 1e-5);
    GeodesicShape::InsertArcPoints(v, write, 0, 1, 1); // nothing for n <= 1
    EXPECT_EQ(write, 4u);
    // Coincident points give copies, not a division by sin 0.
    write = 2;
    GeodesicShape::InsertArcPoints(v, write, 0, 0, 2);
    EXPECT_EQ(v[2].x, 2.0f);
    EXPECT_EQ(v[2].y, 0.0f);
}

SphereShapeParams Dome64()
{
    SphereShapeParams p;
    p.segments = 64;
    p.dome = 1;
    return p;
}

TEST(SphereShapeTest, CountsOfSpheresDomesAndBands)
{
    struct Case {
        SphereShapeParams params;
        int vertices, triangles;
    };
    SphereShapeParams sphere;
    // A sphere of 8 segments has 3 rings of 8 vertices and two poles, 26 together, with 2 x 8 x 3
    // = 48 triangles. A dome has segments / 4 + 1 rings: 17 for 64.
    sphere.segments = 8; // three rings
    SphereShapeParams closedDome = Dome64();
    closedDome.closedBase = 1;
    SphereShapeParams bandFromTop = Dome64();
    bandFromTop.band = 1;
    bandFromTop.firstRing = 1;
    bandFromTop.ringCount = 3;
    SphereShapeParams sphereBand = sphere;
    sphereBand.band = 1;
    sphereBand.firstRing = 2;
    sphereBand.ringCount = 1;
    SphereShapeParams clampedHigh = sphere;
    clampedHigh.segments = 500; // 200 segments, 99 rings: too many indices for 16 bits
    const Case cases[] = {
        {sphere, 26, 48},
        {Dome64(), 64 * 17 + 1, 2 * 64 * 17 - 64},
        {closedDome, 64 * 17 + 2, 2 * 64 * 17},
        {bandFromTop, 4 * 64 + 1, 3 * 2 * 64},
        {sphereBand, 2 * 8 + 2, 2 * 8 + 8},
    };
    for (const Case& c : cases) {
        ShapeMesh mesh;
        ASSERT_TRUE(SphereShape().Build(c.params, mesh));
        EXPECT_EQ(mesh.vertexCount, c.vertices);
        EXPECT_EQ(mesh.triangleCount, c.triangles);
        const bool dome = c.params.dome;
        // The base of a closed dome lies in the plane z = 0, where a point at the origin would
        // give products of 0 and hide its winding. Seen from 0.01 above, the base counts too.
        ExpectOneWinding(mesh, dome ? P3{0, 0, 0.01} : P3{0, 0, 0});
    }
    ShapeMesh mesh;
    // Segments are clamped to 200, and 2 x 200 x 99 = 39600 triangles would need 118800 indices.
    EXPECT_FALSE(SphereShape().Build(clampedHigh, mesh));
    EXPECT_EQ(mesh.vertices, nullptr);
    // Segments of 0 or less build as 1.
    SphereShapeParams one = Dome64();
    one.segments = -5;
    ASSERT_TRUE(SphereShape().Build(one, mesh));
    EXPECT_EQ(mesh.vertexCount, 1 * (0 + 1) + 1);
}

TEST(SphereShapeTest, BandOfTheCloudLayerLeavesThePoleUnused)
{
    SphereShapeParams p = Dome64();
    p.band = 1;
    p.firstRing = 11;
    p.ringCount = 5;
    ShapeMesh mesh;
    ASSERT_TRUE(SphereShape().Build(p, mesh));
    // Rings 11 to 16 are six rings of 64, plus the pole: 385. Five strips of 128 triangles make
    // 640. The pole keeps index 0 although no triangle uses it, so the ring vertices start at 1.
    EXPECT_EQ(mesh.vertexCount, 385);
    EXPECT_EQ(mesh.triangleCount, 640);
    EXPECT_FLOAT_EQ(mesh.vertices[0].z, 1.0f); // the pole is written
    std::set<uint16_t> used(mesh.indices.get(), mesh.indices.get() + mesh.indexCount);
    EXPECT_EQ(used.count(0), 0u);
    EXPECT_EQ(used.size(), 384u);
    // Ring 11 comes first, at 11 steps of 2 pi / 64 from the top; segment 0 at azimuth 90 degrees.
    const double theta = 11 * 2 * M_PI / 64;
    // Ring 11 stands 61.875 degrees from the top, so z is about 0.471 and y about 0.882. Ring 16
    // is five rings further, at 90 degrees.
    EXPECT_NEAR(mesh.vertices[1].z, std::cos(theta), 1e-5);
    EXPECT_NEAR(mesh.vertices[1].y, std::sin(theta), 1e-5);
    EXPECT_NEAR(mesh.vertices[1].x, 0.0, 1e-5);
    EXPECT_NEAR(mesh.vertices[1 + 5 * 64].z, std::cos(16 * 2 * M_PI / 64), 1e-5);
}

TEST(SphereShapeTest, FullDomeEndsWithTwoRingsOnTheEquator)
{
    ShapeMesh mesh;
    ASSERT_TRUE(SphereShape().Build(Dome64(), mesh));
    ASSERT_EQ(mesh.vertexCount, 64 * 17 + 1);
    for (int s = 0; s < 64; ++s) {
        // Ring r starts at 1 + (r - 1) x 64, here 961 and 1025. The strip between these rings has
        // no area, which ExpectOneWinding passes over, but its vertices and triangles still count.
        const ShapeVertex& ring16 = mesh.vertices[1 + 15 * 64 + s];
        const ShapeVertex& ring17 = mesh.vertices[1 + 16 * 64 + s];
        EXPECT_NEAR(ring16.z, 0.0, 1e-6);
        EXPECT_NEAR(ring17.z, 0.0, 1e-6);
        EXPECT_NEAR(ring16.x, ring17.x, 1e-6);
        EXPECT_NEAR(ring16.y, ring17.y, 1e-6);
    }
}

TEST(SphereShapeTest, BandFromThePoleStaysInsideItsArrays)
{
    SphereShapeParams p;
    p.segments = 8;
    p.band = 1;
    p.firstRing = 0;
    p.ringCount = 2;
    ShapeMesh mesh;
    ASSERT_TRUE(SphereShape().Build(p, mesh));
    EXPECT_EQ(mesh.vertexCount, 3 * 8 + 2);
    EXPECT_EQ(mesh.triangleCount, 2 * 8 * 2);
    ExpectOneWinding(mesh);
}

TEST(PlanarTexCoordsTest, SpreadsUOverXAndVOverNegatedY)
{
    PlanarTexCoords coords;
    coords.SetMapping(2.0f, 4.0f, 0.5f, 0.25f);
    SphereShapeParams p = Dome64();
    p.generateTexCoords = 1;
    p.texCoords = &coords;
    ShapeMesh mesh;
    ASSERT_TRUE(SphereShape().Build(p, mesh));
    float xMin, xMax, yMin, yMax;
    mesh.GetAxisRange(0, xMin, xMax);
    mesh.GetAxisRange(1, yMin, yMax);
    EXPECT_NEAR(xMin, -1.0f, 1e-5);
    EXPECT_NEAR(yMax, 1.0f, 1e-5);
    for (uint32_t i = 1; i < mesh.vertexCount; i += 37) {
        const ShapeVertex& v = mesh.vertices[i];
        EXPECT_NEAR(v.u, (v.x - xMin) * 2.0f / (xMax - xMin) + 0.5f, 1e-5);
        // y is negated first: y = 1 gives v = 0.25 and y = -1 gives (1 + 1) x 4 / 2 + 0.25 = 4.25.
        // This starts at the offset because the dome's y lies evenly around 0.
        EXPECT_NEAR(v.v, (-v.y - yMin) * 4.0f / (yMax - yMin) + 0.25f, 1e-5);
    }
    float a, b;
    // 3 is not one of the position axes. The call still has to fill both values, as a and b are
    // not set before it.
    mesh.GetAxisRange(3, a, b);
    EXPECT_EQ(a + b, 0.0f);

    // A mesh whose vertices share one x gets u = offsetU everywhere.
    ShapeMesh flat;
    ASSERT_TRUE(flat.Allocate(3, 1));
    for (uint16_t i = 0; i < 3; ++i) {
        flat.vertices[i].x = 7.0f;
        flat.vertices[i].y = float(i);
        flat.indices[i] = i;
    }
    coords.Generate(flat);
    for (uint16_t i = 0; i < 3; ++i)
        EXPECT_EQ(flat.vertices[i].u, 0.5f);
    // Here y runs from 0 to 2, not evenly around 0, so the negated y falls below the minimum and v
    // becomes -3.75, under the offset of 0.25.
    EXPECT_FLOAT_EQ(flat.vertices[2].v, (-2.0f - 0.0f) * 4.0f / 2.0f + 0.25f);
}

} // namespace

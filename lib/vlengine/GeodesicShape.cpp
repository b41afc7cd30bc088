// The geodesic generator: base solids, edge and face subdivision on the sphere, and the rim fan of domes.
#include "vlengine/GeodesicShape.h"

#include "vlengine/PlanarTexCoords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using Edge = std::array<uint16_t, 2>;
using Face = std::array<uint16_t, 3>; // first corner, then the ends of the opposite edge

// Base faces per solid kind J = 2 x solid + dome.
constexpr int kBaseFaces[6] = {4, 3, 8, 4, 20, 40};

// What Build needs to know of a base solid. Edges and faces hold indices into the output vertex
// array, so corners must sit there in the same order. Each side of a face must be listed once in
// edges, in either direction, and the order of the edges fixes where their subdivision points are
// stored. The icosahedral dome leaves vertices empty because it writes its corners straight to the
// output.
struct BaseSolid {
    std::vector<ShapeVertex> vertices; // written directly, before any arc point
    std::vector<Edge> edges;
    std::vector<Face> faces;
    std::vector<int> rimFaces; // faces whose opposite edge lies on the rim of a dome
};

ShapeVertex At(float x, float y, float z)
{
    ShapeVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// The distance is measured from the z axis, and the angle runs from +x towards +y.
ShapeVertex OnRing(float degrees, float distance, float height)
{
    const float a = degrees * 3.14159265358979f / 180.0f;
    return At(distance * std::cos(a), distance * std::sin(a), height);
}

// All four corners lie at distance r from the origin: 0.9428 squared plus one third squared is 1.
// Faces are listed counter-clockwise seen from outside, and Build keeps that winding in the small
// triangles.
void Tetrahedron(float r, BaseSolid& s)
{
    s.vertices = {At(0, 0, r), At(0.9428090f * r, 0, -r / 3.0f),
                  At(-0.4714045f * r, 0.8164966f * r, -r / 3.0f),
                  At(-0.4714045f * r, -0.8164966f * r, -r / 3.0f)};
    s.edges = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    s.faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}};
}

void TrigonalDome(float r, BaseSolid& s)
{
    s.vertices = {At(0, 0, r), At(r, 0, 0), At(-r / 2.0f, 0.8660254f * r, 0),
                  At(-r / 2.0f, -0.8660254f * r, 0)};
    s.edges = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}, {3, 1}};
    s.faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}};
    // The side opposite the apex lies on the equator in all three faces, so the base fan uses each
    // of them.
    s.rimFaces = {0, 1, 2};
}

void Icosahedron(float r, BaseSolid& s)
{
    // The rings lie on the sphere, since g squared plus h squared is 4/5 + 1/5 of r squared.
    const float g = 2.0f * r / std::sqrt(5.0f), h = r / std::sqrt(5.0f);
    s.vertices.push_back(At(0, 0, r));
    for (int k = 0; k < 5; ++k)
        s.vertices.push_back(OnRing(72.0f * k, g, h)); // 1..5
    for (int k = 0; k < 5; ++k)
        s.vertices.push_back(OnRing(36.0f + 72.0f * k, g, -h)); // 6..10
    s.vertices.push_back(At(0, 0, -r));                         // 11
    // Adding 5 before the remainder lets k run from -1 to 5: low(-1) is low(4), vertex 10.
    const auto up = [](int k) { return uint16_t(1 + (k + 5) % 5); };
    const auto low = [](int k) { return uint16_t(6 + (k + 5) % 5); };
    for (int k = 0; k < 5; ++k)
        s.edges.push_back({0, up(k)});
    for (int k = 0; k < 5; ++k)
        s.edges.push_back({up(k), up(k + 1)});
    for (int k = 0; k < 5; ++k) {
        // low(k) stands at 36 + 72k degrees, between up(k) and up(k + 1), so each upper vertex
        // joins low(k) and low(k - 1).
        s.edges.push_back({up(k), low(k)});
        s.edges.push_back({up(k), low(k - 1)});
    }
    for (int k = 0; k < 5; ++k)
        s.edges.push_back({low(k), low(k + 1)});
    for (int k = 0; k < 5; ++k)
        s.edges.push_back({low(k), 11});
    for (int k = 0; k < 5; ++k)
        s.faces.push_back({0, up(k), up(k + 1)});
    for (int k = 0; k < 5; ++k) {
        s.faces.push_back({up(k), low(k), up(k + 1)});
        s.faces.push_back({low(k), low(k + 1), up(k + 1)});
    }
    for (int k = 0; k < 5; ++k)
        s.faces.push_back({11, low(k + 1), low(k)});
}

// The dome the cloud layer uses: the top five faces of the icosahedron cut in two, and a band down to ten
// rim vertices on the equator. Vertex 0 apex, 1..5 apex-to-ring midpoints, 6..10 ring vertices, 11..15 ring
// midpoints, 16..25 rim vertices.
void IcosahedralDome(float r, BaseSolid& s, ShapeVertex* out, uint32_t& write)
{
    const float g = 2.0f * r / std::sqrt(5.0f), h = r / std::sqrt(5.0f);
    out[0] = At(0, 0, r);
    // The ring is written ahead of the midpoints at 1..5, because each midpoint is worked out from
    // the apex and a ring vertex already in the array.
    for (int k = 0; k < 5; ++k)
        out[6 + k] = OnRing(72.0f * k, g, h);
    // With n = 2 each call writes one point and moves write on by one, so this loop fills 1..5 and
    // the next one 11..15.
    write = 1;
    for (int k = 0; k < 5; ++k)
        GeodesicShape::InsertArcPoints(out, write, 0, uint16_t(6 + k), 2);
    write = 11;
    for (int k = 0; k < 5; ++k)
        GeodesicShape::InsertArcPoints(out, write, uint16_t(6 + k), uint16_t(6 + (k + 1) % 5), 2);
    // Starting at 18 degrees puts each rim vertex halfway between two points of the upper ring,
    // which are 36 degrees apart.
    for (int j = 0; j < 10; ++j)
        out[16 + j] = OnRing(18.0f + 36.0f * j, r, 0.0f);
    // Build goes on writing from here, just past the 26 base vertices.
    write = 26;

    const auto mid = [](int k) { return uint16_t(1 + (k + 5) % 5); };
    const auto ring = [](int k) { return uint16_t(6 + (k + 5) % 5); };
    const auto ringMid = [](int k) { return uint16_t(11 + (k + 5) % 5); };
    // The upper ring alternates ring vertices and ring midpoints at 0, 36, 72 ... degrees.
    const auto upper = [&](int i) {
        i = (i + 10) % 10;
        return i % 2 == 0 ? ring(i / 2) : ringMid(i / 2);
    };
    const auto rim = [](int j) { return uint16_t(16 + (j + 10) % 10); };

    for (int k = 0; k < 5; ++k)
        s.edges.push_back({0, mid(k)});
    for (int k = 0; k < 5; ++k)
        s.edges.push_back({mid(k), mid(k + 1)});
    for (int k = 0; k < 5; ++k)
        s.edges.push_back({mid(k), ring(k)});
    for (int k = 0; k < 5; ++k) {
        s.edges.push_back({mid(k), ringMid(k)});
        s.edges.push_back({mid(k), ringMid(k - 1)});
    }
    for (int k = 0; k < 5; ++k) {
        s.edges.push_back({ring(k), ringMid(k)});
        s.edges.push_back({ring(k), ringMid(k - 1)});
    }
    for (int i = 0; i < 10; ++i) {
        s.edges.push_back({upper(i), rim(i)});
        s.edges.push_back({upper(i), rim(i - 1)});
    }
    for (int j = 0; j < 10; ++j)
        s.edges.push_back({rim(j), rim(j + 1)});

    for (int k = 0; k < 5; ++k) {
        s.faces.push_back({0, mid(k), mid(k + 1)});
        s.faces.push_back({mid(k), ring(k), ringMid(k)});
        s.faces.push_back({mid(k), ringMid(k), mid(k + 1)});
        s.faces.push_back({mid(k + 1), ringMid(k), ring(k + 1)});
    }
    for (int j = 0; j < 10; ++j)
        s.faces.push_back({upper(j), rim(j), upper(j + 1)});
    // These faces must be pushed last: 20 faces come from the first loop and 10 from the second,
    // which makes the indices in rimFaces start at 30.
    for (int i = 0; i < 10; ++i) {
        s.faces.push_back({upper(i), rim(i - 1), rim(i)}); // faces 30..39, lower edge on the equator
        s.rimFaces.push_back(30 + i);
    }
}

// Finds the subdivision points of the edges and face interiors.
class PointIndex {
public:
    // The layout assumed here is the order in which Build writes: m - 1 points for each edge in
    // list order, then the interior points face by face and row by row. Changing one side without
    // the other makes triangles use wrong vertices.
    PointIndex(const BaseSolid& solid, int m, uint32_t firstEdgePoint, uint32_t firstInteriorPoint)
        : m_solid(solid), m_m(m), m_firstEdgePoint(firstEdgePoint), m_firstInterior(firstInteriorPoint)
    {
    }

    // Point t (0..m) of the edge from a to b.
    uint16_t OnEdge(uint16_t a, uint16_t b, int t) const
    {
        if (t <= 0)
            return a;
        if (t >= m_m)
            return b;
        for (size_t e = 0; e < m_solid.edges.size(); ++e) {
            const Edge& edge = m_solid.edges[e];
            const uint32_t start = m_firstEdgePoint + uint32_t(e) * uint32_t(m_m - 1);
            if (edge[0] == a && edge[1] == b)
                return uint16_t(start + uint32_t(t - 1));
            // The points were stored from the edge's other end, so the count runs backwards. With
            // m = 4, t = 1 gives offset 2, the last of the edge's three points.
            if (edge[0] == b && edge[1] == a)
                return uint16_t(start + uint32_t(m_m - 1 - t));
        }
        return a; // every face edge is listed; not reached
    }

    // P(x, y) of a face: row x counted from the first corner, column y from its edge towards the second.
    uint16_t P(size_t face, int x, int y) const
    {
        const Face& f = m_solid.faces[face];
        // Corners and sides resolve to shared vertices, so neighbouring faces meet without
        // duplicates; only the points strictly inside a face belong to it alone.
        if (x == 0)
            return f[0];
        if (x == m_m)
            return OnEdge(f[1], f[2], y);
        if (y == 0)
            return OnEdge(f[0], f[1], x);
        if (y == x)
            return OnEdge(f[0], f[2], x);
        // Row x has x - 1 interior points. With m = 4 a face has 3, one in row 2 and two in row 3,
        // so P(3, 2) has offset 1 + 1 = 2.
        const uint32_t perFace = uint32_t((m_m - 2) * (m_m - 1) / 2);
        return uint16_t(m_firstInterior + uint32_t(face) * perFace + uint32_t((x - 2) * (x - 1) / 2) +
                        uint32_t(y - 1));
    }

private:
    const BaseSolid& m_solid;
    int m_m;
    uint32_t m_firstEdgePoint;
    uint32_t m_firstInterior;
};

} // namespace

// Writes the n - 1 points that divide the arc from a to b into n equal angles, ends excluded, and
// moves writeIndex past them. Both ends must already be in the array and equally far from the
// origin; the new points then keep that distance. For a right angle and n = 2 both weights are sin
// 45 degrees over 1, so (1, 0, 0) and (0, 1, 0) give (0.707, 0.707, 0).
void GeodesicShape::InsertArcPoints(ShapeVertex* vertices, uint32_t& writeIndex, uint16_t a, uint16_t b,
                                    int n)
{
    if (n <= 1)
        return;
    const ShapeVertex A = vertices[a], B = vertices[b];
    const float lengthSquared = A.x * A.x + A.y * A.y + A.z * A.z;
    float theta = 0.0f;
    if (lengthSquared != 0.0f) {
        const float d = (A.x * B.x + A.y * B.y + A.z * B.z) / lengthSquared;
        theta = std::acos(std::clamp(d, -1.0f, 1.0f)); // rounding may carry d just past 1
    }
    const float s = std::sin(theta);
    for (int i = 1; i < n; ++i) {
        ShapeVertex& v = vertices[writeIndex++];
        v = ShapeVertex();
        // With a zero radius or no angle between the ends there is nothing to divide by. Copies of
        // A are written instead, so the number of points, and with it every later index, stays the
        // same.
        if (lengthSquared == 0.0f || s == 0.0f) {
            v.x = A.x;
            v.y = A.y;
            v.z = A.z;
            continue;
        }
        const float wb = std::sin(float(i) * theta / float(n)),
                    wa = std::sin(float(n - i) * theta / float(n));
        v.x = (wb * B.x + wa * A.x) / s;
        v.y = (wb * B.y + wa * A.y) / s;
        v.z = (wb * B.z + wa * A.z) / s;
    }
}

// Counts triangles and vertices, allocates, then fills the vertices in a fixed order: base
// corners, edge points, interior points and, for a closed dome, the centre of the base. The index
// pass finds them again through PointIndex. The fill loops do not check bounds, so the counting
// formulas must change together with the base solids.
bool GeodesicShape::Build(const GeodesicShapeParams& params, ShapeMesh& out) const
{
    out.Clear();
    // A negative radius becomes 0, and so does NaN, because its comparison is false.
    const float radius = params.radius >= 0.0f ? std::min(params.radius, 1e30f) : 0.0f;
    const int m = std::clamp(params.frequency, 1, 200);
    const int solid = std::clamp(params.solid, 0, 2);
    const bool dome = params.dome != 0;
    const int j = 2 * solid + (dome ? 1 : 0);
    const int faces = kBaseFaces[j];
    const bool closed = dome && params.closedBase != 0;

    // Each base face is cut into m x m triangles. The base adds m for each rim face, which is
    // every face of the smaller domes but only 10 of the 40 in the icosahedral one.
    int64_t triangles = int64_t(m) * m * faces;
    if (closed)
        triangles += j == 5 ? 10 * m : int64_t(faces) * m;
    int64_t vertices;
    if (!dome) {
        // Euler's formula for a closed surface of triangles: an icosahedron with m = 2 has 80
        // triangles and 42 vertices, its 12 corners and 30 edge midpoints.
        vertices = triangles / 2 + 2;
    } else {
        vertices = int64_t(m - 2) * (m - 1) * faces / 2 + (closed ? 1 : 0);
        // Base corners plus m - 1 points for each edge: 4 + 6(m - 1) is 6m - 2, and 26 + 65(m - 1)
        // is 65m - 39.
        vertices += j == 1 ? 6 * m - 2 : j == 3 ? 8 * m - 3 : 65 * m - 39;
    }
    if (!out.Allocate(vertices, triangles))
        return false;
    if (j == 2 || j == 3)
        return false; // the octahedron has counts but no base

    ShapeVertex* v = out.vertices.get();
    BaseSolid base;
    uint32_t write = 0;
    if (j == 5) {
        IcosahedralDome(radius, base, v, write);
    } else {
        if (j == 0)
            Tetrahedron(radius, base);
        else if (j == 1)
            TrigonalDome(radius, base);
        else
            Icosahedron(radius, base);
        for (const ShapeVertex& corner : base.vertices)
            v[write++] = corner;
    }

    const uint32_t firstEdgePoint = write;
    for (const Edge& edge : base.edges)
        InsertArcPoints(v, write, edge[0], edge[1], m);
    const uint32_t firstInterior = write;
    const PointIndex points(base, m, firstEdgePoint, firstInterior);
    // Row r runs between two edge points, so the edges must be finished first. Row 1 has no
    // interior points, and row m is itself an edge.
    for (size_t f = 0; f < base.faces.size(); ++f)
        for (int r = 2; r <= m - 1; ++r)
            InsertArcPoints(v, write, points.P(f, r, 0), points.P(f, r, r), r);

    uint16_t* index = out.indices.get();
    uint32_t next = 0;
    const auto triangle = [&](uint16_t a, uint16_t b, uint16_t c) {
        index[next++] = a;
        index[next++] = b;
        index[next++] = c;
    };
    for (size_t f = 0; f < base.faces.size(); ++f)
        for (int x = 0; x < m; ++x)
            for (int y = 0; y <= x; ++y) {
                // Row x gives x + 1 triangles of this kind and x of the one below that fill the
                // gaps, 2x + 1 in all, which adds up to m x m over the face.
                triangle(points.P(f, x, y), points.P(f, x + 1, y), points.P(f, x + 1, y + 1));
                if (y < x)
                    triangle(points.P(f, x, y), points.P(f, x + 1, y + 1), points.P(f, x, y + 1));
            }
    if (closed) {
        // The last vertex is the one counted extra for a closed base, so no arc point has used it.
        const uint16_t centre = uint16_t(out.vertexCount - 1);
        v[centre] = ShapeVertex();
        for (int f : base.rimFaces)
            for (int x = 0; x < m; ++x)
                triangle(points.P(size_t(f), m, x + 1), points.P(size_t(f), m, x), centre);
    }

    // Runs last because the generator is handed the finished mesh.
    if (params.generateTexCoords && params.texCoords)
        params.texCoords->Generate(out);
    return true;
}

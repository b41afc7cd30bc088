// A convex hull of a portal region: the face planes and triangles of one subregion, which tell whether a
// point lies inside it.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/Plane.h"

#include <cstdint>
#include <vector>

class PortalRecordReader;
class PortalRecordWriter;

// A record: id, bounds (6 floats), plane count and planes (5 floats each), vertex count and vertices.
class ConvexHull {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Convexhull;
    // How far in front of a face plane a point may lie and still count as inside.
    static constexpr float kTolerance = 0.1f;

    // Grows the bounds, keeps the three vertices and the triangle's plane unless an equal one (every value
    // within 0.0001) is held already.
    void AddTriangle(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2);
    // Within the bounds (included) and no more than kTolerance in front of any plane.
    bool ContainsPoint(const Vector3d& point) const;

    void Write(PortalRecordWriter& out) const;
    // A hull made by a reader starts zero-filled.
    bool Read(PortalRecordReader& in);

    int32_t id = 0; // the subregion code 26 .. 35 it describes
    Vector3d boundsMin{1.0e9f, 1.0e9f, 1.0e9f};
    Vector3d boundsMax{-1.0e9f, -1.0e9f, -1.0e9f};
    std::vector<Plane> planes;
    std::vector<Vector3d> vertices;
};

// Grows a box by a point.
inline void GrowBounds(Vector3d& minimum, Vector3d& maximum, const Vector3d& p)
{
    minimum = {p.x < minimum.x ? p.x : minimum.x, p.y < minimum.y ? p.y : minimum.y,
               p.z < minimum.z ? p.z : minimum.z};
    maximum = {p.x > maximum.x ? p.x : maximum.x, p.y > maximum.y ? p.y : maximum.y,
               p.z > maximum.z ? p.z : maximum.z};
}

// Convex hulls of portal regions.
#include "game_engine/spatial/ConvexHull.h"

#include "game_engine/spatial/PortalRecordReader.h"
#include "game_engine/spatial/PortalRecordWriter.h"

#include <cmath>

namespace {

// Collects triangles into bounds, vertices and face planes, and tells from the bounds and planes
// whether a point is inside. Write and Read carry the same fields in the same order through a
// portal record, so a change to one needs the same change in the other.
bool Near(float a, float b)
{
    return std::fabs(a - b) <= 0.0001f;
}

} // namespace

void ConvexHull::AddTriangle(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2)
{
    for (const Vector3d* p : {&p0, &p1, &p2}) {
        GrowBounds(boundsMin, boundsMax, *p);
        vertices.push_back(*p);
    }
    const Plane plane = Plane::FromTriangle(p0, p1, p2);
    // The two triangles of a flat quad give one plane, which is then held once. The normal's sign
    // counts, so a face turned round is a plane of its own.
    for (const Plane& held : planes)
        if (Near(held.nx, plane.nx) && Near(held.ny, plane.ny) && Near(held.nz, plane.nz) &&
            Near(held.d, plane.d))
            return;
    planes.push_back(plane);
}

bool ConvexHull::ContainsPoint(const Vector3d& point) const
{
    if (point.x < boundsMin.x || point.y < boundsMin.y || point.z < boundsMin.z || point.x > boundsMax.x ||
        point.y > boundsMax.y || point.z > boundsMax.z)
        return false;
    // Without planes the bounds alone decide.
    for (const Plane& plane : planes)
        if (plane.Value(point) > kTolerance)
            return false;
    return true;
}

void ConvexHull::Write(PortalRecordWriter& out) const
{
    out.Int(id);
    out.Vector(boundsMin);
    out.Vector(boundsMax);
    out.Int(int32_t(planes.size()));
    for (const Plane& plane : planes)
        for (float value : {plane.nx, plane.ny, plane.nz, plane.d, plane.w})
            out.Float(value);
    out.Int(int32_t(vertices.size()));
    for (const Vector3d& vertex : vertices)
        out.Vector(vertex);
}

bool ConvexHull::Read(PortalRecordReader& in)
{
    boundsMin = boundsMax = {};
    planes.clear();
    vertices.clear();
    in.Int(id);
    in.Vector(boundsMin);
    in.Vector(boundsMax);
    int32_t count = 0;
    // 20 is five floats of four bytes; the 12 below is a vertex's three.
    in.Count(count, 20);
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        float values[5];
        if (in.Floats(values, 5))
            planes.push_back({values[0], values[1], values[2], values[3], values[4]});
    }
    in.Count(count, 12);
    for (int32_t i = 0; i < count && in.Ok(); ++i) {
        Vector3d vertex;
        if (in.Vector(vertex))
            vertices.push_back(vertex);
    }
    // On false the hull keeps whatever was read before the failure.
    return in.Ok();
}

// Cohen-Sutherland segment clipping and Sutherland-Hodgman polygon clipping against a box.
#include "game_engine/mesh/ClipBox.h"

// Clips segments and polygons one plane at a time, with outcodes deciding what needs work. The
// plane number ties everything together: it indexes the bounds, gives the outcode bit and selects
// the axis here. Both clippers call this only for ends on different sides of the plane, which
// keeps the divisor from being zero. The plane's coordinate is set to the exact bound, so the new
// point's outcode has that plane's bit clear.
void ClipVertex::IntersectPlane(const ClipVertex& a, const ClipVertex& b, int plane, float value)
{
    if (plane < 2) {
        const float t = (value - a.y) / (b.y - a.y);
        x = a.x + t * (b.x - a.x);
        y = value;
        z = a.z + t * (b.z - a.z);
    } else if (plane < 4) {
        const float t = (value - a.x) / (b.x - a.x);
        x = value;
        y = a.y + t * (b.y - a.y);
        z = a.z + t * (b.z - a.z);
    } else {
        const float t = (value - a.z) / (b.z - a.z);
        x = a.x + t * (b.x - a.x);
        y = a.y + t * (b.y - a.y);
        z = value;
    }
}

// The y bounds come first because the plane numbers index this array.
ClipBox::ClipBox(const Vector3d& minimum, const Vector3d& maximum)
    : bounds{minimum.y, maximum.y, minimum.x, maximum.x, minimum.z, maximum.z}
{
}

int32_t ClipBox::Outcode(float x, float y, float z, bool testZ) const
{
    int32_t code = 0;
    if (y < bounds[0])
        code |= 1;
    if (y > bounds[1])
        code |= 2;
    if (x < bounds[2])
        code |= 4;
    if (x > bounds[3])
        code |= 8;
    if (testZ) {
        if (z < bounds[4])
            code |= 16;
        if (z > bounds[5])
            code |= 32;
    }
    return code;
}

int32_t ClipBox::AccumulateOutcode(const Vector3d& p, int32_t& orCode, int32_t& andCode, bool testZ) const
{
    // To gather codes over several points, start orCode at 0 and andCode with all bits set.
    const int32_t code = Outcode(p, testZ);
    orCode |= code;
    andCode &= code;
    return code;
}

namespace {

ClipVertex MakeVertex(const ClipBox& box, const Vector3d& p, bool testZ)
{
    return {box.Outcode(p, testZ), p.x, p.y, p.z};
}

Vector3d PointOf(const ClipVertex& v)
{
    return {v.x, v.y, v.z};
}

} // namespace

int ClipBox::ClipSegment(const Vector3d& p, const Vector3d& q, Vector3d& outP, Vector3d& outQ,
                         bool testZ) const
{
    ClipVertex a = MakeVertex(*this, p, testZ);
    ClipVertex b = MakeVertex(*this, q, testZ);
    // A shared bit puts both ends beyond the same plane, so nothing between them can be inside.
    if (a.outcode & b.outcode)
        return kRejected;
    const int32_t initial = a.outcode | b.outcode;
    if (initial == 0) {
        outP = p;
        outQ = q;
        return kInside;
    }
    const int planes = testZ ? 6 : 4;
    for (int plane = 0; plane < planes; ++plane) {
        const int32_t bit = 1 << plane;
        // Exactly one end must be beyond the plane for there to be a crossing.
        if (!(initial & bit) || !((a.outcode ^ b.outcode) & bit))
            continue;
        ClipVertex cut;
        cut.IntersectPlane(a, b, plane, bounds[plane]);
        cut.outcode = Outcode(cut.x, cut.y, cut.z, testZ);
        if (a.outcode & bit)
            a = cut;
        else
            b = cut;
        // A segment can pass a corner outside the box. With x and y from 0 to 10, (-6, 8) to (2,
        // 16) has codes 4 and 2; cutting at y = 10 gives (-4, 10) with code 4, and the shared bit
        // now rejects it.
        if (a.outcode & b.outcode)
            return kRejected;
    }
    outP = PointOf(a);
    outQ = PointOf(b);
    return kClipped;
}

int ClipBox::ClipPolygon(const std::vector<Vector3d>& points, std::vector<Vector3d>& output, bool testZ) const
{
    std::vector<ClipVertex> current;
    // A convex polygon gains at most one vertex per plane, hence room for six more.
    current.reserve(points.size() + 6);
    int32_t orCode = 0;
    // All bits set, so the first point's code decides. An empty list leaves it nonzero and is
    // rejected.
    int32_t andCode = 0xFFFF;
    for (const Vector3d& p : points) {
        current.push_back(MakeVertex(*this, p, testZ));
        orCode |= current.back().outcode;
        andCode &= current.back().outcode;
    }
    if (andCode)
        return kRejected;
    if (orCode == 0)
        return kInside;

    std::vector<ClipVertex> next;
    next.reserve(points.size() + 6);
    const int planes = testZ ? 6 : 4;
    for (int plane = 0; plane < planes; ++plane) {
        const int32_t bit = 1 << plane;
        if (!(orCode & bit))
            continue;
        next.clear();
        andCode = 0xFFFF;
        const size_t n = current.size();
        for (size_t k = 1; k <= n; ++k) {
            const ClipVertex& from = current[k - 1];
            // The remainder wraps the last edge back to the first point: three points give edges
            // 0-1, 1-2 and 2-0.
            const ClipVertex& to = current[k % n];
            // The crossing goes in before the end point, which keeps the vertices in order around
            // the polygon.
            if ((from.outcode ^ to.outcode) & bit) {
                ClipVertex cut;
                cut.IntersectPlane(from, to, plane, bounds[plane]);
                cut.outcode = Outcode(cut.x, cut.y, cut.z, testZ);
                next.push_back(cut);
                andCode &= cut.outcode;
            }
            if (!(to.outcode & bit)) {
                next.push_back(to);
                andCode &= to.outcode;
            }
        }
        current.swap(next);
        // Fewer than three points no longer form a polygon, and a bit shared by all of them puts
        // the rest beyond one plane.
        if (current.size() < 3 || andCode)
            return kRejected;
    }
    for (const ClipVertex& v : current)
        output.push_back(PointOf(v));
    return kClipped;
}

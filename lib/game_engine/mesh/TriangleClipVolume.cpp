// Sutherland-Hodgman clipping of a textured triangle, in world or texture space.
#include "game_engine/mesh/TriangleClipVolume.h"

namespace {

// The coordinate that plane number plane bounds.
float Coordinate(const ClipPolygonVertex& vertex, int plane, bool textureSpace)
{
    // Planes come in pairs that share a coordinate: 0 and 1 bound v in texture space and y
    // otherwise, 2 and 3 bound u or x, and 4 and 5 bound z.
    if (textureSpace)
        return plane < 2 ? vertex.v : vertex.u;
    return plane < 2 ? vertex.position.y : plane < 4 ? vertex.position.x : vertex.position.z;
}

float Lerp(float a, float b, float t)
{
    return a + t * (b - a);
}

Vector3d Lerp(const Vector3d& a, const Vector3d& b, float t)
{
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

} // namespace

int32_t TriangleClipVolume::Outcode(const Vector3d& position, float u, float v) const
{
    if (!textureSpace)
        return box.Outcode(position, true);
    const float* bounds = box.bounds;
    int32_t code = 0;
    // The comparisons are strict, so a value exactly on a bound sets no bit and counts as inside.
    if (v < bounds[0])
        code |= 1;
    if (v > bounds[1])
        code |= 2;
    if (u < bounds[2])
        code |= 4;
    if (u > bounds[3])
        code |= 8;
    return code;
}

int TriangleClipVolume::ClipTriangleToVolume(const ClipTriangleVertex& a, const ClipTriangleVertex& b,
                                             const ClipTriangleVertex& c,
                                             std::vector<ClipPolygonVertex>& output) const
{
    output.clear();
    const ClipTriangleVertex* corners[3] = {&a, &b, &c};
    ClipPolygonVertex polygon[3];
    int32_t orCode = 0;
    int32_t andCode = ~0;
    for (int i = 0; i < 3; ++i) {
        const ClipTriangleVertex& corner = *corners[i];
        polygon[i] = {Outcode(corner.position, corner.u, corner.v), corner.position, corner.second, corner.u,
                      corner.v};
        orCode |= polygon[i].outcode;
        andCode &= polygon[i].outcode;
    }
    // One plane with all three corners outside is enough to reject. Corners outside different
    // planes, say codes 1, 2 and 4, give 0 here and go on to be clipped.
    if (andCode)
        return ClipBox::kRejected;
    if (orCode == 0)
        return ClipBox::kInside;

    const bool texture = textureSpace != 0;
    std::vector<ClipPolygonVertex> source(polygon, polygon + 3);
    const int planes = texture ? 4 : 6;
    for (int plane = 0; plane < planes; ++plane) {
        const int32_t bit = 1 << plane;
        // Cuts are interpolated between corners, so a plane that has no corner outside needs no
        // pass.
        if (!(orCode & bit))
            continue;
        const float bound = box.bounds[plane];
        output.clear();
        andCode = ~0;
        const size_t n = source.size();
        for (size_t k = 1; k <= n; ++k) {
            const ClipPolygonVertex& from = source[k - 1];
            const ClipPolygonVertex& to = source[k % n];
            if ((from.outcode ^ to.outcode) & bit) {
                const float p = Coordinate(from, plane, texture);
                // The fraction of the way along the edge: from 2 to 6 with the bound at 3, t is (3
                // - 2) / (6 - 2) = 0.25.
                const float t = (bound - p) / (Coordinate(to, plane, texture) - p);
                ClipPolygonVertex cut;
                cut.position = Lerp(from.position, to.position, t);
                cut.second = Lerp(from.second, to.second, t);
                cut.u = Lerp(from.u, to.u, t);
                cut.v = Lerp(from.v, to.v, t);
                // The bounded coordinate lands exactly on the bound.
                if (texture)
                    (plane < 2 ? cut.v : cut.u) = bound;
                else
                    (plane < 2 ? cut.position.y : plane < 4 ? cut.position.x : cut.position.z) = bound;
                // A cut can still lie outside a later plane, and that plane's pass reads these
                // bits.
                cut.outcode = Outcode(cut.position, cut.u, cut.v);
                output.push_back(cut);
                andCode &= cut.outcode;
            }
            // The cut goes in before the edge's end, which keeps the corners in order around the
            // polygon. The edge's start was handled as the end of another edge.
            if (!(to.outcode & bit)) {
                output.push_back(to);
                andCode &= to.outcode;
            }
        }
        if (output.size() < 3 || andCode) {
            output.clear();
            return ClipBox::kRejected;
        }
        // A copy, so that output still holds the polygon after the last pass.
        source = output;
    }
    return ClipBox::kClipped;
}

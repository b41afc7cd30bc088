// Outcodes and clipping of points, segments and polygons against an axis-aligned box.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <vector>

// A clip vertex: a point with its outcode against a box.
struct ClipVertex {
    int32_t outcode = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Sets this point to where segment a-b meets plane number plane (0, 1 bound y; 2, 3 x; 4, 5 z) at the
    // given value. The outcode is left as it was.
    void IntersectPlane(const ClipVertex& a, const ClipVertex& b, int plane, float value);
};

// Six bounds, in plane order: y minimum, y maximum, x minimum, x maximum, z minimum, z maximum. Outcode bit
// 1 << p is set when a point lies strictly beyond plane p, so points on a face are inside; without the z
// test only the low four bits are used.
class ClipBox {
public:
    enum Result : int { kInside = 0, kRejected = 1, kClipped = 2 };

    ClipBox() = default;
    ClipBox(const Vector3d& minimum, const Vector3d& maximum);

    int32_t Outcode(const Vector3d& p, bool testZ) const { return Outcode(p.x, p.y, p.z, testZ); }
    int32_t Outcode(float x, float y, float z, bool testZ) const;
    // The point's outcode, also ORed into orCode and ANDed into andCode.
    int32_t AccumulateOutcode(const Vector3d& p, int32_t& orCode, int32_t& andCode, bool testZ) const;

    // Clips segment p-q: kInside copies both ends to the outputs, kRejected writes nothing, kClipped writes
    // the part inside.
    int ClipSegment(const Vector3d& p, const Vector3d& q, Vector3d& outP, Vector3d& outQ, bool testZ) const;
    // Clips a convex polygon: kInside and kRejected append nothing; kClipped appends the clipped polygon.
    int ClipPolygon(const std::vector<Vector3d>& points, std::vector<Vector3d>& output, bool testZ) const;

    float bounds[6] = {};
};

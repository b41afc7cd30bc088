// Even-odd edge crossings of a point's projection on the three axis planes, for point-in-triangle tests.
#pragma once

#include "game_engine/core/Vector3d.h"

// The edge from (pu, pv) to (qu, qv) is crossed by the ray from (u, v) towards +u when v lies in the edge's
// half-open v range and the edge meets that line beyond u. A point is inside a polygon when an odd number of
// its edges are crossed.
inline bool CrossesEdge2D(float u, float v, float pu, float pv, float qu, float qv)
{
    if (!((pv <= v && v < qv) || (qv <= v && v < pv)))
        return false;
    return pu + (v - pv) * (qu - pu) / (qv - pv) > u;
}

// Projections on the xy plane (the ray runs along +x), the xz plane (+x) and the yz plane (+y).
inline bool CrossesEdgeXY(const Vector3d& p, const Vector3d& from, const Vector3d& to)
{
    return CrossesEdge2D(p.x, p.y, from.x, from.y, to.x, to.y);
}
inline bool CrossesEdgeXZ(const Vector3d& p, const Vector3d& from, const Vector3d& to)
{
    return CrossesEdge2D(p.x, p.z, from.x, from.z, to.x, to.z);
}
inline bool CrossesEdgeYZ(const Vector3d& p, const Vector3d& from, const Vector3d& to)
{
    return CrossesEdge2D(p.y, p.z, from.y, from.z, to.y, to.z);
}

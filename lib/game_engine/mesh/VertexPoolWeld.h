// The order in which vertex pools weld equal vertices: field by field, floats by value.
#pragma once

#include "game_engine/mesh/VertexFormat.h"

#include <cmath>
#include <cstdint>

// Vertices are compared lexicographically by their fields in record order, except the lit vertex, which
// compares its position and texture pair before its colour. Colours and bone indices compare as unsigned
// integers; the deform vertex's reserved bytes take no part. Floats compare by value, so 0 and -0 are equal.
// NaN sorts after every number and equal to every NaN, which keeps the order strict and weak for any input.
namespace vertexweld {

inline int Compare(float a, float b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan || bNan)
        return int(aNan) - int(bNan);
    return a < b ? -1 : (b < a ? 1 : 0);
}

inline int Compare(uint32_t a, uint32_t b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares field pairs in order and stops at the first that differs.
#define VERTEX_WELD_FIELD(field)                                                                             \
    if (const int c = Compare(a.field, b.field))                                                             \
        return c;

inline int Compare(const LitVertex& a, const LitVertex& b)
{
    VERTEX_WELD_FIELD(x)
    VERTEX_WELD_FIELD(y)
    VERTEX_WELD_FIELD(z)
    VERTEX_WELD_FIELD(u)
    VERTEX_WELD_FIELD(v)
    VERTEX_WELD_FIELD(colour)
    return 0;
}

inline int Compare(const UnlitVertex& a, const UnlitVertex& b)
{
    VERTEX_WELD_FIELD(x)
    VERTEX_WELD_FIELD(y)
    VERTEX_WELD_FIELD(z)
    VERTEX_WELD_FIELD(nx)
    VERTEX_WELD_FIELD(ny)
    VERTEX_WELD_FIELD(nz)
    VERTEX_WELD_FIELD(u)
    VERTEX_WELD_FIELD(v)
    return 0;
}

inline int Compare(const ThinVertex& a, const ThinVertex& b)
{
    VERTEX_WELD_FIELD(x)
    VERTEX_WELD_FIELD(y)
    VERTEX_WELD_FIELD(z)
    VERTEX_WELD_FIELD(u)
    VERTEX_WELD_FIELD(v)
    return 0;
}

inline int Compare(const RawVertex& a, const RawVertex& b)
{
    VERTEX_WELD_FIELD(x)
    VERTEX_WELD_FIELD(y)
    VERTEX_WELD_FIELD(z)
    return 0;
}

inline int Compare(const FatVertex& a, const FatVertex& b)
{
    VERTEX_WELD_FIELD(x)
    VERTEX_WELD_FIELD(y)
    VERTEX_WELD_FIELD(z)
    VERTEX_WELD_FIELD(nx)
    VERTEX_WELD_FIELD(ny)
    VERTEX_WELD_FIELD(nz)
    VERTEX_WELD_FIELD(u)
    VERTEX_WELD_FIELD(v)
    VERTEX_WELD_FIELD(u2)
    VERTEX_WELD_FIELD(v2)
    return 0;
}

inline int Compare(const DeformVertex& a, const DeformVertex& b)
{
    VERTEX_WELD_FIELD(x)
    VERTEX_WELD_FIELD(y)
    VERTEX_WELD_FIELD(z)
    VERTEX_WELD_FIELD(nx)
    VERTEX_WELD_FIELD(ny)
    VERTEX_WELD_FIELD(nz)
    VERTEX_WELD_FIELD(u)
    VERTEX_WELD_FIELD(v)
    if (const int c = Compare(uint32_t(a.firstBone), uint32_t(b.firstBone)))
        return c;
    if (const int c = Compare(uint32_t(a.secondBone), uint32_t(b.secondBone)))
        return c;
    return Compare(a.weight, b.weight);
}

#undef VERTEX_WELD_FIELD

} // namespace vertexweld

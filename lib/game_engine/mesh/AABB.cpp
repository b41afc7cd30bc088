// The triangle test of axis-aligned boxes.
#include "game_engine/mesh/AABB.h"

#include "game_engine/mesh/ClipBox.h"

#include <vector>

// Settles the cheap cases from the corners' outcodes and leaves only undecided triangles to the
// polygon clipper.
bool AABB::IntersectsTriangle(const Vector3d& a, const Vector3d& b, const Vector3d& c) const
{
    const ClipBox box(minimum, maximum);
    const int32_t codeA = box.Outcode(a, true);
    const int32_t codeB = box.Outcode(b, true);
    const int32_t codeC = box.Outcode(c, true);
    if (codeA == 0 || codeB == 0 || codeC == 0)
        return true;
    if (codeA & codeB & codeC)
        return false;
    std::vector<Vector3d> clipped;
    // No corner is inside by now, so a triangle that is not rejected was clipped to a piece within
    // the box.
    return box.ClipPolygon({a, b, c}, clipped, true) != ClipBox::kRejected;
}

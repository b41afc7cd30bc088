// Frustum planes from the camera matrices, and the box, sphere and quadrilateral classifications.
#include "game_engine/mesh/Frustum.h"

#include "game_engine/mesh/FrustumMath.h"
#include "game_engine/render/DebugWireQueue.h"

// Derives six clipping planes from the camera and sorts boxes, spheres and quadrilaterals into
// inside, crossing or outside. Set must come before the frustum tests and AddOccluder, which read
// its planes, matrix or depth limits. Occluders can then hide boxes that the planes let through.
// Clip volumes are a separate test: pyramids kept in groups and matched to a box by key, with an
// answer of their own when none applies.
void Frustum::Set(const Matrix& view, const Matrix& projection, float newNear, float newFar)
{
    nearValue = newNear;
    farValue = newFar;
    Matrix::Multiply(view, projection, combined);
    const auto& M = combined.m;
    // Each plane combines column 3 with one of the others: sign of column 3, column, sign of the column.
    struct Combination {
        int column;
        float sign;
    };
    static constexpr Combination kCombinations[6] = {{0, 1.0f}, {0, -1.0f}, {1, -1.0f},
                                                     {1, 1.0f}, {2, 1.0f},  {2, -1.0f}};
    for (int k = 0; k < 6; ++k) {
        float coefficient[4];
        // The sign is turned so that a positive Value means outside. With identity matrices the
        // first plane is (-1, 0, 0, -1), and the point x = -2 gives 2 - 1 = 1: outside, as x is
        // below -w.
        for (int row = 0; row < 4; ++row)
            coefficient[row] = -(M[row][3] + kCombinations[k].sign * M[row][kCombinations[k].column]);
        planes[k].nx = coefficient[0];
        planes[k].ny = coefficient[1];
        planes[k].nz = coefficient[2];
        planes[k].d = coefficient[3];
    }
}

void Frustum::Clear()
{
    // Only the counts are reset; old entries stay until overwritten, and the planes and matrix
    // keep what Set gave them.
    occluderCount = 0;
    for (ClipVolumeGroup& group : groups)
        group.count = 0;
    clipVolumesActive = 0;
}

int Frustum::ClassifyBox(const Vector3d& minimum, const Vector3d& maximum) const
{
    bool crossing = false;
    for (const Plane& plane : planes) {
        Vector3d near, far;
        NearFarCorners(plane, minimum, maximum, near, far);
        // If even the near corner is on the positive side, the whole box is beyond this plane. A
        // box past a corner of the frustum can straddle several planes and still answer crossing,
        // so crossing does not prove it visible.
        if (plane.Value(near) > 0.0f)
            return kOutside;
        if (plane.Value(far) >= 0.0f)
            crossing = true;
    }
    if (IsOccluded(minimum, maximum))
        return kOutside;
    return crossing ? kCrossing : kInside;
}

int Frustum::ClassifySphere(const Vector3d& centre, float radius) const
{
    // The enclosing box reaches about 1.73 radii from the centre at its corners, so a sphere just
    // outside may still count as crossing.
    return ClassifyBox(centre - Vector3d{radius, radius, radius}, centre + Vector3d{radius, radius, radius});
}

bool Frustum::IsOccluded(const Vector3d& minimum, const Vector3d& maximum) const
{
    for (int32_t i = 0; i < occluderCount; ++i)
        if (occluders[i].HidesBox(minimum, maximum))
            return true;
    return false;
}

int32_t Frustum::ClipOutcode(const Vector3d& p) const
{
    Vector3d clip;
    combined.TransformPoint(p, clip);
    // x' and y' are bounded by w, the fourth column, as the planes of Set are.
    const auto& M = combined.m;
    const float w = p.x * M[0][3] + p.y * M[1][3] + p.z * M[2][3] + M[3][3];
    // Bits 1 and 2 stand for the x limits, 4 and 8 for y, 16 for nearer than nearValue, 32 for
    // beyond farValue. With a negative w both bits of an axis can be set: x = 0, w = -1 gives 1
    // and 2.
    int32_t code = 0;
    if (clip.z > farValue)
        code = 32;
    else if (clip.z < nearValue)
        code = 16;
    if (clip.y >= w)
        code |= 4;
    if (clip.y <= -w)
        code |= 8;
    if (clip.x >= w)
        code |= 1;
    if (clip.x <= -w)
        code |= 2;
    return code;
}

int Frustum::ClassifyQuad(const Vector3d quad[4], int32_t depth) const
{
    if (depth >= kMaxQuadDepth)
        return kOutside;
    int32_t andCode = ~0;
    int32_t orCode = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t code = ClipOutcode(quad[i]);
        andCode &= code;
        orCode |= code;
    }
    // A bit common to the four corners puts the quad beyond one plane. Corners coded 1, 1, 2, 2
    // give AND 0 and OR 3: crossing.
    return andCode ? kOutside : orCode ? kCrossing : kInside;
}

bool Frustum::AddOccluder(const Vector3d& eye, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                          const Vector3d& d)
{
    if (ClipOutcode(a) & ClipOutcode(b) & ClipOutcode(c) & ClipOutcode(d))
        return false;
    if (occluderCount >= kMaxOccluders)
        return false;
    // Set fills the next free slot, which is counted only on success, so a refused quad leaves it
    // for the next one.
    if (!occluders[occluderCount].Set(eye, a, b, c, d))
        return false;
    ++occluderCount;
    return true;
}

int Frustum::ClassifyBoxClipVolumes(const Vector3d& minimum, const Vector3d& maximum, uint32_t key1,
                                    uint32_t key2) const
{
    // The first group with an answer decides: outside in one group wins over inside in a later
    // one.
    for (const ClipVolumeGroup& group : groups) {
        const int answer = group.ClassifyBox(minimum, maximum, key1, key2);
        if (answer != kNoVolume)
            return answer;
    }
    return kNoVolume;
}

int Frustum::ClassifySphereClipVolumes(const Vector3d& centre, float radius, uint32_t key1,
                                       uint32_t key2) const
{
    return ClassifyBoxClipVolumes(centre - Vector3d{radius, radius, radius},
                                  centre + Vector3d{radius, radius, radius}, key1, key2);
}

bool Frustum::ClipVolume::Set(const Vector3d p[5], uint32_t newW1, uint32_t newW2, uint32_t newW3,
                              uint32_t newW4)
{
    for (int i = 0; i < 5; ++i)
        points[i] = p[i];
    plane = Plane::FromTriangle(p[1], p[2], p[3]);
    // Point 0 is the tip and points 1 to 4 are the base. The sides wind alike, so a point within
    // the pyramid must be on the non-negative side of all four; the base plane takes no part in
    // SideCode, and the volume runs on past the base.
    sides[0] = Plane::FromTriangle(p[0], p[1], p[2]);
    sides[1] = Plane::FromTriangle(p[0], p[2], p[3]);
    sides[2] = Plane::FromTriangle(p[0], p[3], p[4]);
    sides[3] = Plane::FromTriangle(p[4], p[1], p[0]);
    w1 = newW1;
    w2 = newW2;
    w3 = newW3;
    w4 = newW4;
    return true;
}

int32_t Frustum::ClipVolume::SideCode(const Vector3d& p) const
{
    int32_t code = 0;
    for (int i = 0; i < 4; ++i)
        if (sides[i].Value(p) < 0.0f)
            code |= 2 << i;
    return code;
}

int Frustum::ClipVolume::ClassifyBox(const Vector3d& minimum, const Vector3d& maximum, uint32_t key1,
                                     uint32_t key2) const
{
    const uint32_t key = Key();
    if (key1 != key && key2 != key)
        return kNoVolume;
    int32_t andCode = ~0;
    int32_t orCode = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3d p{corner & 1 ? maximum.x : minimum.x, corner & 2 ? maximum.y : minimum.y,
                         corner & 4 ? maximum.z : minimum.z};
        const int32_t code = SideCode(p);
        andCode &= code;
        orCode |= code;
    }
    // An inverted volume swaps the answers: a box wholly beyond one side is inside, one within the
    // four sides is outside.
    if (IsInverted())
        return andCode ? kInside : orCode == 0 ? kOutside : kCrossing;
    return andCode ? kOutside : orCode ? kCrossing : kInside;
}

int Frustum::ClipVolume::ClassifyQuad(const Vector3d quad[4]) const
{
    // Unlike the box test, this one looks at neither the key nor the inversion.
    int32_t andCode = ~0;
    int32_t orCode = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t code = SideCode(quad[i]);
        andCode &= code;
        orCode |= code;
    }
    return andCode ? kOutside : orCode ? kCrossing : kInside;
}

void Frustum::ClipVolume::Draw(uint32_t colour) const
{
    DebugWireQueue* queue = DebugWireQueue::Get();
    if (!queue)
        return;
    // The base gets just triangle 1, 2, 3; its other two edges are drawn by the sides.
    static constexpr int kTriangles[5][3] = {{1, 2, 3}, {0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {4, 1, 0}};
    for (const auto& triangle : kTriangles)
        queue->AddWireTri(points[triangle[0]], points[triangle[1]], points[triangle[2]], colour, 0.001f);
}

bool Frustum::ClipVolumeGroup::Add(const Vector3d p[5], uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4)
{
    if (count >= kVolumesPerGroup)
        return false;
    volumes[count++].Set(p, w1, w2, w3, w4);
    return true;
}

int Frustum::ClipVolumeGroup::ClassifyBox(const Vector3d& minimum, const Vector3d& maximum, uint32_t key1,
                                          uint32_t key2) const
{
    bool outside = false;
    for (int32_t i = 0; i < count; ++i) {
        const int answer = volumes[i].ClassifyBox(minimum, maximum, key1, key2);
        // The volumes of a group act as a union: one that contains or cuts the box settles it,
        // while outside has to wait until the rest have been asked.
        if (answer == kInside || answer == kCrossing)
            return answer;
        if (answer == kOutside)
            outside = true;
    }
    return outside ? kOutside : kNoVolume;
}

int Frustum::ClipVolumeGroup::ClassifyQuad(const Vector3d quad[4]) const
{
    bool outside = false;
    for (int32_t i = 0; i < count; ++i) {
        const int answer = volumes[i].ClassifyQuad(quad);
        if (answer == kInside || answer == kCrossing)
            return answer;
        if (answer == kOutside)
            outside = true;
    }
    // Since a volume always gives a quad an answer, kNoVolume here means an empty group.
    return outside ? kOutside : kNoVolume;
}

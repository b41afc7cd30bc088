// The installed debug wire queue and the debug shapes built on it.
#include "game_engine/render/DebugWireQueue.h"

#include "game_engine/core/Matrix.h"

namespace {

// Builds debug shapes out of wire triangles and holds the one queue installed for the program. The
// shape methods compute their corners and pass every triangle to the virtual AddWireTri, so an
// implementation supplies only the storage and the drawing. The box shapes share one path: an
// oriented box becomes a matrix box, and both matrix and axis-aligned boxes end in QueueBox.
DebugWireQueue* g_queue = nullptr;

// The unit-sphere and unit-circle component on the diagonals.
constexpr float kDiagonal = 0.70710678f;

// Corner i of a box has the maximum x when bit 0 is set, the maximum y for bit 1, the maximum z for bit 2.
void BoxCorners(const Vector3d& minimum, const Vector3d& maximum, Vector3d corners[8])
{
    for (int i = 0; i < 8; ++i)
        corners[i] = {(i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y,
                      (i & 4) ? maximum.z : minimum.z};
}

} // namespace

DebugWireQueue* DebugWireQueue::Get()
{
    return g_queue;
}

// Only the pointer is exchanged and nothing is deleted, so a caller can keep the result and
// install it again later.
DebugWireQueue* DebugWireQueue::Install(DebugWireQueue* queue)
{
    DebugWireQueue* previous = g_queue;
    g_queue = queue;
    return previous;
}

void DebugWireQueue::DebugCross(const Vector3d& point, uint32_t colour, float lifetime)
{
    const float d = 0.04f;
    const Vector3d axes[3] = {{d, 0.0f, 0.0f}, {0.0f, d, 0.0f}, {0.0f, 0.0f, d}};
    for (const Vector3d& axis : axes) {
        const Vector3d end = point + axis;
        AddWireTri(point - axis, end, end, colour, lifetime);
    }
}

void DebugWireQueue::DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float lifetime)
{
    const auto place = [&](float x, float y, float z) {
        return Vector3d{centre.x + x * radius, centre.y + y * radius, centre.z + z * radius};
    };
    // Each bit of the octant number flips the sign of one axis, so octant 5 (bits 0 and 2) covers
    // negative x, positive y and negative z. Eight octants of four triangles give the 32.
    for (int octant = 0; octant < 8; ++octant) {
        const float sx = (octant & 1) ? -1.0f : 1.0f;
        const float sy = (octant & 2) ? -1.0f : 1.0f;
        const float sz = (octant & 4) ? -1.0f : 1.0f;
        const Vector3d pole = place(0.0f, 0.0f, sz);
        const Vector3d equatorX = place(sx, 0.0f, 0.0f);
        const Vector3d equatorY = place(0.0f, sy, 0.0f);
        // The edge midpoints, pushed out onto the sphere.
        const Vector3d a = place(sx * kDiagonal, 0.0f, sz * kDiagonal);
        // A plain midpoint such as (0, 0.5, 0.5) lies only 0.707 from the centre; using kDiagonal
        // for both components brings the length to 1 before the radius is applied.
        const Vector3d b = place(0.0f, sy * kDiagonal, sz * kDiagonal);
        const Vector3d c = place(sx * kDiagonal, sy * kDiagonal, 0.0f);
        // Three triangles each keep one corner of the octant's face, and the one between them
        // joins the three midpoints.
        AddWireTri(pole, a, b, colour, lifetime);
        AddWireTri(a, equatorX, c, colour, lifetime);
        AddWireTri(a, c, b, colour, lifetime);
        AddWireTri(b, c, equatorY, colour, lifetime);
    }
}

void DebugWireQueue::DebugCylinder(const Vector3d& base, float height, float radius, uint32_t colour,
                                   float lifetime)
{
    static const float kCircle[8][2] = {
        {1.0f, 0.0f},  {kDiagonal, kDiagonal},   {0.0f, 1.0f},  {-kDiagonal, kDiagonal},
        {-1.0f, 0.0f}, {-kDiagonal, -kDiagonal}, {0.0f, -1.0f}, {kDiagonal, -kDiagonal}};
    // The index wraps with & 7, so place(8, z) is place(0, z) and the last side closes the ring.
    // Here z is a fraction of the height: 0 for the bottom ring, 1 for the top.
    const auto place = [&](int i, float z) {
        return Vector3d{base.x + kCircle[i & 7][0] * radius, base.y + kCircle[i & 7][1] * radius,
                        base.z + z * height};
    };
    const Vector3d bottom = base;
    const Vector3d top{base.x, base.y, base.z + height};
    for (int i = 0; i < 8; ++i)
        AddWireTri(bottom, place(i, 0.0f), place(i + 1, 0.0f), colour, lifetime);
    for (int i = 0; i < 8; ++i) {
        // Each side is a rectangle cut along the diagonal from its lower corner i + 1 to its upper
        // corner i, which both triangles share.
        AddWireTri(place(i, 0.0f), place(i + 1, 0.0f), place(i, 1.0f), colour, lifetime);
        AddWireTri(place(i + 1, 0.0f), place(i + 1, 1.0f), place(i, 1.0f), colour, lifetime);
    }
    for (int i = 0; i < 8; ++i)
        AddWireTri(top, place(i, 1.0f), place(i + 1, 1.0f), colour, lifetime);
}

void DebugWireQueue::QueueBox(const Vector3d corners[8], uint32_t colour, float lifetime)
{
    // Two triangles for each face: x min, x max, y min, y max, z min, z max.
    static const int kTriangles[12][3] = {{0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}, {0, 4, 5}, {0, 5, 1},
                                          {2, 3, 7}, {2, 7, 6}, {0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}};
    // The table relies on the bit numbering of BoxCorners: 1, 5, 7 and 3 all have bit 0 set, so
    // those two triangles form the x max face. Changing either one means changing the other.
    for (const auto& t : kTriangles)
        AddWireTri(corners[t[0]], corners[t[1]], corners[t[2]], colour, lifetime);
}

void DebugWireQueue::DebugWireAABB(const Vector3d& minimum, const Vector3d& maximum, uint32_t colour,
                                   float lifetime)
{
    Vector3d corners[8];
    BoxCorners(minimum, maximum, corners);
    QueueBox(corners, colour, lifetime);
}

void DebugWireQueue::DebugWireBox(const Vector3d& minimum, const Vector3d& maximum, const Matrix& matrix,
                                  uint32_t colour, float lifetime)
{
    Vector3d corners[8];
    BoxCorners(minimum, maximum, corners);
    // All eight corners are moved rather than just the two extremes, so a rotated box stays a
    // rotated box instead of growing into an axis-aligned one.
    for (Vector3d& corner : corners) {
        Vector3d moved;
        matrix.TransformPoint(corner, moved);
        corner = moved;
    }
    QueueBox(corners, colour, lifetime);
}

void DebugWireQueue::DebugWireOBB(const Vector3d& minimum, const Vector3d& maximum,
                                  const Vector3d& translation, const Quaternion& rotation, uint32_t colour,
                                  float lifetime)
{
    Matrix matrix;
    matrix.SetIdentity();
    matrix.SetRotationFromQuaternion(rotation);
    // The translation goes in the fourth row because points are row vectors. The box therefore
    // turns about its local origin, not its own centre, and is moved afterwards.
    matrix.m[3][0] = translation.x;
    matrix.m[3][1] = translation.y;
    matrix.m[3][2] = translation.z;
    DebugWireBox(minimum, maximum, matrix, colour, lifetime);
}

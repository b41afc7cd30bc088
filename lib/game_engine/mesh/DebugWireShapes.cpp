// The triangles of the debug wire shapes.
#include "game_engine/mesh/DebugWireShapes.h"

#include "game_engine/render/DebugWireQueue.h"

namespace {

// Breaks spheres, cylinders, boxes and single triangles into wire triangles and hands them to the
// debug queue. Each shape fetches the queue anew and returns at once when there is none, so
// callers need no check. The round shapes are built from unit coordinates in steps of 45 degrees,
// which a local place function scales and moves into position; the box transforms its corners
// first and then indexes them by face.
constexpr float kDiagonal = 0.70710678f; // cos 45 degrees

} // namespace

void DebugWireShapes::Sphere(const Vector3d& centre, float radius, uint32_t colour, float value)
{
    DebugWireQueue* queue = DebugWireQueue::Get();
    if (!queue)
        return;
    const auto place = [&](const Vector3d& unit) { return centre + unit.Scaled(radius); };
    // The bits of the octant number choose the signs: octant 5 (binary 101) has negative x,
    // positive y, negative z. An odd number of negative signs makes a mirror image, whose
    // triangles wind the other way.
    for (int octant = 0; octant < 8; ++octant) {
        const float sx = (octant & 1) ? -1.0f : 1.0f;
        const float sy = (octant & 2) ? -1.0f : 1.0f;
        const float sz = (octant & 4) ? -1.0f : 1.0f;
        const Vector3d pole{0.0f, 0.0f, sz};
        const Vector3d equatorX{sx, 0.0f, 0.0f};
        const Vector3d equatorY{0.0f, sy, 0.0f};
        // An octahedron edge's midpoint, such as (0.5, 0, 0.5), lies only 0.707 from the centre;
        // with kDiagonal in both places its length is 1, so place puts it on the sphere like the
        // corners.
        const Vector3d a{sx * kDiagonal, 0.0f, sz * kDiagonal}; // between the pole and the x point
        const Vector3d b{0.0f, sy * kDiagonal, sz * kDiagonal}; // between the pole and the y point
        const Vector3d c{sx * kDiagonal, sy * kDiagonal, 0.0f}; // between the two equator points
        queue->AddWireTri(place(pole), place(a), place(b), colour, value);
        queue->AddWireTri(place(a), place(equatorX), place(c), colour, value);
        queue->AddWireTri(place(a), place(c), place(b), colour, value);
        queue->AddWireTri(place(b), place(c), place(equatorY), colour, value);
    }
}

void DebugWireShapes::Cylinder(const Vector3d& baseCentre, float height, float radius, uint32_t colour,
                               float value)
{
    DebugWireQueue* queue = DebugWireQueue::Get();
    if (!queue)
        return;
    // The corners lie on the circle and the flat sides run inside it, down to about 0.92 of the
    // radius at their middles.
    static constexpr float kCircle[8][2] = {
        {1.0f, 0.0f},  {kDiagonal, kDiagonal},   {0.0f, 1.0f},  {-kDiagonal, kDiagonal},
        {-1.0f, 0.0f}, {-kDiagonal, -kDiagonal}, {0.0f, -1.0f}, {kDiagonal, -kDiagonal}};
    const auto place = [&](float x, float y, float z) {
        return Vector3d{baseCentre.x + x * radius, baseCentre.y + y * radius, baseCentre.z + z * height};
    };
    const Vector3d bottom = place(0.0f, 0.0f, 0.0f);
    const Vector3d top = place(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < 8; ++i) {
        const float* p = kCircle[i];
        // The remainder closes the ring: for i = 7 the next corner is 0.
        const float* q = kCircle[(i + 1) % 8];
        queue->AddWireTri(bottom, place(p[0], p[1], 0.0f), place(q[0], q[1], 0.0f), colour, value);
    }
    for (int i = 0; i < 8; ++i) {
        const float* p = kCircle[i];
        const float* q = kCircle[(i + 1) % 8];
        queue->AddWireTri(place(p[0], p[1], 0.0f), place(q[0], q[1], 0.0f), place(q[0], q[1], 1.0f), colour,
                          value);
        queue->AddWireTri(place(p[0], p[1], 0.0f), place(q[0], q[1], 1.0f), place(p[0], p[1], 1.0f), colour,
                          value);
    }
    for (int i = 0; i < 8; ++i) {
        const float* p = kCircle[i];
        const float* q = kCircle[(i + 1) % 8];
        queue->AddWireTri(top, place(p[0], p[1], 1.0f), place(q[0], q[1], 1.0f), colour, value);
    }
}

void DebugWireShapes::Box(const Vector3d& minimum, const Vector3d& maximum, const Matrix& transform,
                          uint32_t colour, float value)
{
    DebugWireQueue* queue = DebugWireQueue::Get();
    if (!queue)
        return;
    // Corner i takes the maximum on x for bit 0, on y for bit 1 and on z for bit 2.
    Vector3d corners[8];
    for (int i = 0; i < 8; ++i) {
        const Vector3d local{(i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y,
                             (i & 4) ? maximum.z : minimum.z};
        transform.TransformPoint(local, corners[i]);
    }
    // Corners are listed round the rim, so that the split from the first to the third gives two
    // halves that do not overlap. The six rows wind alike: before the transform, the right-hand
    // normal of each points into the box.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& face : kFaces) {
        queue->AddWireTri(corners[face[0]], corners[face[1]], corners[face[2]], colour, value);
        queue->AddWireTri(corners[face[0]], corners[face[2]], corners[face[3]], colour, value);
    }
}

void DebugWireShapes::Triangle(const Vector3d& a, const Vector3d& b, const Vector3d& c, uint32_t colour,
                               float value)
{
    if (DebugWireQueue* queue = DebugWireQueue::Get())
        queue->AddWireTri(a, b, c, colour, value);
}

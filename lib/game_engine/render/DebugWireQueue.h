// The renderer's queue of debug wire triangles and the shapes built from them, as the geometry code and the
// engine interface reach it.
#pragma once

#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

struct Matrix;

// The renderer implements this and installs itself; with nothing installed debug drawing does nothing. Every
// shape is queued as wire triangles through AddWireTri; a line is a triangle whose last two corners coincide.
class DebugWireQueue {
public:
    virtual ~DebugWireQueue() = default;
    // Queues one wire triangle: colour is ARGB (the queue forces the alpha to 0xFF), value the shape's
    // lifetime in seconds.
    virtual void AddWireTri(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, uint32_t colour,
                            float value) = 0;
    // Draws the queued triangles once and takes the frame time from each lifetime; a triangle whose lifetime
    // has become negative is drawn a last time and dropped, so lifetime 0 draws once.
    virtual void RenderDebugWire(float frameTime) = 0;

    // Three lines through the point, from -0.04 to +0.04 along each axis.
    void DebugCross(const Vector3d& point, uint32_t colour, float lifetime);
    // A sphere of 32 triangles: the octahedron with each face split in four, its vertices on the sphere.
    void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float lifetime);
    // An eight-sided cylinder of 32 triangles (bottom fan, sides, top fan) standing on its base centre.
    void DebugCylinder(const Vector3d& base, float height, float radius, uint32_t colour, float lifetime);
    // The twelve triangles of the box between two corners: as they are, moved by a matrix (row vectors), or
    // rotated by a quaternion and then moved.
    void DebugWireAABB(const Vector3d& minimum, const Vector3d& maximum, uint32_t colour, float lifetime);
    void DebugWireBox(const Vector3d& minimum, const Vector3d& maximum, const Matrix& matrix, uint32_t colour,
                      float lifetime);
    void DebugWireOBB(const Vector3d& minimum, const Vector3d& maximum, const Vector3d& translation,
                      const Quaternion& rotation, uint32_t colour, float lifetime);

    // The installed queue, or null.
    static DebugWireQueue* Get();
    // Installs a queue (null removes it); returns the previous one.
    static DebugWireQueue* Install(DebugWireQueue* queue);

private:
    void QueueBox(const Vector3d corners[8], uint32_t colour, float lifetime);
};

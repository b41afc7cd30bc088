// The renderer's queue of debug wire triangles, as the geometry code reaches it.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

// The renderer implements this and installs itself; with nothing installed debug drawing does nothing.
class DebugWireQueue {
public:
    virtual ~DebugWireQueue() = default;
    // Queues one wire triangle: colour is ARGB (the queue forces the alpha to 0xFF), value the shape's
    // lifetime in seconds.
    virtual void AddWireTri(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, uint32_t colour,
                            float value) = 0;

    // The installed queue, or null.
    static DebugWireQueue* Get();
    // Installs a queue (null removes it); returns the previous one.
    static DebugWireQueue* Install(DebugWireQueue* queue);
};

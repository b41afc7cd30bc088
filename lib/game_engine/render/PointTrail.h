// A trail of points (a ring, newest at the head) that the renderer draws as a strip of quads, with its
// colour, width, scrolling, fade and orientation.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

struct TrailPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float s = 0.0f; // texture coordinate along the trail
};

// The effects that own a trail gather its points and set its values; the renderer builds it and draws it.
class PointTrail {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::PointTrail;

    // How the quads face: 0 the camera, 1 the z axis, 2 the y axis, 3 the x axis, 4 always across z.
    enum Orientation : int32_t { kFaceCamera = 0, kAroundZ = 1, kAroundY = 2, kAroundX = 3, kFlatZ = 4 };

    // Active, empty, with the ring of capacity points taken from the memory manager (none without one); the
    // last sample time is the renderer's engine time.
    PointTrail(int32_t capacity, float spacing, int32_t value, int32_t mode);
    ~PointTrail() { FreePoints(); }
    PointTrail(const PointTrail&) = delete;
    PointTrail& operator=(const PointTrail&) = delete;

    // Gives the ring back to the memory manager.
    void FreePoints();
    // Writes a point as the new head; when the ring is full the oldest is overwritten.
    void PushPoint(const TrailPoint& point);
    // The point age steps behind the head (0 the newest), 0 <= age < count.
    const TrailPoint& PointAt(int32_t age) const;

    int32_t active = 1;
    int32_t capacity = 0;
    int32_t count = 0;
    float spacingSquared = 0.0f;
    float spacing = 0.0f;
    int32_t value = 0;
    TrailPoint* points = nullptr;
    int32_t head = -1; // index of the newest point
    float elapsed = 0.0f;
    float lastSample = 0.0f;
    uint32_t colour = 0xFFFFFFFF;
    float width = 1.0f;
    float widthChange = 0.0f;  // added per segment
    float scrollSpeed = 0.0f;  // texture units per second along the trail
    float scrollChange = 0.0f; // added per segment
    int32_t fade = 256;
    int32_t mode = kFaceCamera;
};

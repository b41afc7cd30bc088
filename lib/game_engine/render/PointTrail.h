// A trail of points (a ring, newest at the head) that the renderer draws as a strip of quads, with its
// colour, width, scrolling, fade and orientation, and the sampling that feeds it from a moving emitter.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"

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

    // flags bits.
    enum Flags : int32_t { kRestartPending = 0x1, kRingFull = 0x2 };
    // At most this many points are appended by one feed, however far the emitter jumped.
    static constexpr int32_t kMaxPointsPerFeed = 64;
    // A trail not fed for longer than this starts again.
    static constexpr float kRestartPause = 0.5f;

    // How the quads face: 0 the camera, 1 the z axis, 2 the y axis, 3 the x axis, 4 always across z.
    enum Orientation : int32_t { kFaceCamera = 0, kAroundZ = 1, kAroundY = 2, kAroundX = 3, kFlatZ = 4 };

    // Empty and waiting for its first point, with the ring of capacity points taken from the memory manager
    // (none without one); the last sample time is the renderer's engine time. value is the time factor.
    PointTrail(int32_t capacity, float spacing, float value, int32_t mode);
    ~PointTrail() { FreePoints(); }
    PointTrail(const PointTrail&) = delete;
    PointTrail& operator=(const PointTrail&) = delete;

    // Gives the ring back to the memory manager.
    void FreePoints();
    // Writes a point as the new head; when the ring is full the oldest is overwritten.
    void PushPoint(const TrailPoint& point);
    // The point age steps behind the head (0 the newest), 0 <= age < count.
    const TrailPoint& PointAt(int32_t age) const;

    // Feeds the emitter's point of this frame: keeps one point per spacing of travel, the newest riding with
    // the emitter until it has moved a full spacing from the last fixed point. A pause of more than
    // kRestartPause seconds of engine time starts a new trail. True when a point was appended.
    bool AddPoint(const Vector3d& point, float frameTime);
    // Appends a point stamped with the elapsed time x the time factor; the newest point from then on, unless
    // the trail was empty.
    void Append(const Vector3d& point);
    // Empties the ring; the next point fed is appended whatever its distance.
    void Restart();

    int32_t flags = kRestartPending;
    int32_t capacity = 0;
    int32_t count = 0;
    float spacingSquared = 0.0f;
    float spacing = 0.0f;
    float value = 0.0f; // time factor: a point's s is the elapsed time at its append x this
    Vector3d lastAppended;
    TrailPoint* newest = nullptr; // the point that rides with the emitter, or null
    TrailPoint* points = nullptr;
    int32_t head = -1;       // index of the newest point
    float elapsed = 0.0f;    // seconds fed since the last restart
    float lastSample = 0.0f; // engine time of the last feed
    uint32_t colour = 0xFFFFFFFF;
    float width = 1.0f;
    float widthChange = 0.0f;  // added per segment
    float scrollSpeed = 0.0f;  // texture units per second along the trail
    float scrollChange = 0.0f; // added per segment
    int32_t fade = 256;
    int32_t mode = kFaceCamera;
};

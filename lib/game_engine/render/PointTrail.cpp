// A point trail's ring of points.
#include "game_engine/render/PointTrail.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/render/RenderCore.h"

#include <cmath>

// Keeps the latest points of a trail in a fixed ring that overwrites its oldest point when full.
// AddPoint takes each new position, restarts the trail after a long pause, and then moves the
// newest point, appends one or fills a gap. Append records the position and stores it through
// PushPoint; without storage the capacity is 0 and nothing is stored.
PointTrail::PointTrail(int32_t capacityPoints, float minimumSpacing, float timeFactor, int32_t orientation)
    : capacity(capacityPoints > 0 ? capacityPoints : 0), spacingSquared(minimumSpacing * minimumSpacing),
      spacing(minimumSpacing), value(timeFactor), mode(orientation)
{
    if (MyMem* memory = MyMem::Get(); memory && capacity > 0)
        points = memory->NewArray<TrailPoint, MyMemKind::PointTrail>(static_cast<size_t>(capacity));
    if (!points)
        capacity = 0;
    if (const RenderCore* core = RenderCore::Get())
        lastSample = core->GetEngineTime();
}

void PointTrail::FreePoints()
{
    if (points)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(points);
    points = nullptr;
    capacity = 0;
    count = 0;
    head = -1;
    newest = nullptr;
}

void PointTrail::PushPoint(const TrailPoint& point)
{
    if (capacity == 0)
        return;
    // Starting from -1, the first point lands at 0.
    head = (head + 1) % capacity;
    points[head] = point;
    if (count < capacity)
        ++count;
}

const TrailPoint& PointTrail::PointAt(int32_t age) const
{
    // The remainder can be negative: head 1, age 3 and capacity 8 give -2, which becomes 6. The
    // capacity must not be 0.
    int32_t index = (head - age) % capacity;
    if (index < 0)
        index += capacity;
    return points[index];
}

void PointTrail::Restart()
{
    flags = kRestartPending;
    count = 0;
    head = -1;
    newest = nullptr;
    elapsed = 0.0f;
}

void PointTrail::Append(const Vector3d& point)
{
    lastAppended = point;
    newest = nullptr;
    if (capacity == 0)
        return;
    const bool wasEmpty = count == 0;
    PushPoint({point.x, point.y, point.z, elapsed * value});
    // The first point leaves newest null, so close positions that follow don't move the trail's
    // start.
    if (!wasEmpty)
        newest = &points[head];
    if (count == capacity)
        flags |= kRingFull;
}

bool PointTrail::AddPoint(const Vector3d& point, float frameTime)
{
    const RenderCore* core = RenderCore::Get();
    const float now = core ? core->GetEngineTime() : lastSample;
    if (now - lastSample > kRestartPause)
        Restart();
    lastSample = now;
    elapsed += frameTime;

    if (flags & kRestartPending) {
        Append(point);
        // Cleared after Append, which only adds flags.
        flags &= ~kRestartPending;
        return true;
    }
    if (point.DistanceSquared(lastAppended) < spacingSquared) {
        // Only the stored point moves; lastAppended stays, so small steps add up until they reach
        // the spacing.
        if (newest) {
            newest->x = point.x;
            newest->y = point.y;
            newest->z = point.z;
            newest->s = elapsed * value;
        }
        return false;
    }
    const Vector3d from = newest ? Vector3d{newest->x, newest->y, newest->z} : lastAppended;
    // The newest point may have moved since it was appended, so the gap is measured again from
    // where it is now.
    if (point.DistanceSquared(from) < spacingSquared) {
        Append(point);
        return true;
    }

    // Fill the gap with points one spacing apart, at most kMaxPointsPerFeed of them, then the point itself.
    float remaining = std::sqrt(point.DistanceSquared(from));
    Vector3d direction = point - from;
    direction.NormalizeOrOnes();
    Vector3d at = from;
    // A distance of 35 with spacing 10 adds points at 10, 20 and 30, leaving 5 to the final point.
    for (int32_t added = 0; remaining > spacing && added < kMaxPointsPerFeed; ++added) {
        at = at + direction.Scaled(spacing);
        Append(at);
        remaining -= spacing;
    }
    // The last step of the remaining distance ends at the point itself.
    Append(point);
    return true;
}

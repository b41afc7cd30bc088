// A point trail's ring of points.
#include "game_engine/render/PointTrail.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/render/RenderCore.h"

PointTrail::PointTrail(int32_t capacityPoints, float minimumSpacing, int32_t callerValue, int32_t orientation)
    : capacity(capacityPoints > 0 ? capacityPoints : 0), spacingSquared(minimumSpacing * minimumSpacing),
      spacing(minimumSpacing), value(callerValue), mode(orientation)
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
}

void PointTrail::PushPoint(const TrailPoint& point)
{
    if (capacity == 0)
        return;
    head = (head + 1) % capacity;
    points[head] = point;
    if (count < capacity)
        ++count;
}

const TrailPoint& PointTrail::PointAt(int32_t age) const
{
    int32_t index = (head - age) % capacity;
    if (index < 0)
        index += capacity;
    return points[index];
}

// A collision world that holds the sweeps it is asked for and delivers their results when a test says so.
#pragma once

#include "game_objects/model/CollisionSweep.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

namespace testkit {

class FakeCollisionWorld : public CollisionWorld {
public:
    struct Sweep {
        Vector3d from;
        Vector3d to;
        CollisionSweepReceiver* receiver = nullptr;
        uint16_t excludedGuid = 0;
        int32_t group = 0;
        uint32_t queryFlags = 0;
    };

    bool StartCollisionSweep(const Vector3d& from, const Vector3d& to, CollisionSweepReceiver* receiver,
                             uint16_t excludedGuid, int32_t group, uint32_t queryFlags) override
    {
        const Sweep sweep{from, to, receiver, excludedGuid, group, queryFlags};
        asked.push_back(sweep);
        if (!accept)
            return false;
        pending.push_back(sweep);
        return true;
    }
    void CancelCollisionSweep(CollisionSweepReceiver* receiver) override
    {
        ++cancels;
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [receiver](const Sweep& sweep) { return sweep.receiver == receiver; }),
                      pending.end());
    }

    // Delivers the oldest outstanding sweep's result; false when none is outstanding.
    bool Deliver(bool hit, const ContactRecord& record = {})
    {
        if (pending.empty())
            return false;
        const Sweep sweep = pending.front();
        pending.pop_front();
        sweep.receiver->OnSweepResult(hit, record);
        return true;
    }

    // Whether sweeps are accepted.
    bool accept = true;
    // Every sweep asked for, accepted or not.
    std::vector<Sweep> asked;
    std::deque<Sweep> pending;
    int cancels = 0;
};

// A contact on a surface with the given unit normal (a triangle through the point), with an object or none.
inline ContactRecord SurfaceContact(const Vector3d& point, const Vector3d& normal, uint16_t hitGuid = 0,
                                    uint32_t surfaceFlags = 0)
{
    ContactRecord record;
    record.point = point;
    record.hitGuid = hitGuid;
    record.surfaceFlags = surfaceFlags;
    record.hasSphereCenter = true;
    record.sphereCenter = point - normal;
    return record;
}

} // namespace testkit

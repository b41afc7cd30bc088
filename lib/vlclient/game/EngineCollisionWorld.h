// The game session's collision world over the engine's queued ray queries: each sweep is one ray against the
// terrain, the water, the placed and moving objects' faces and the sphere packs, answered at the ray queue's
// turn with the hit as a contact record.
#pragma once

#include "game_objects/model/CollisionSweep.h"

#include <map>
#include <memory>

class EngineCollisionWorld final : public CollisionWorld {
public:
    EngineCollisionWorld();
    ~EngineCollisionWorld() override;
    EngineCollisionWorld(const EngineCollisionWorld&) = delete;
    EngineCollisionWorld& operator=(const EngineCollisionWorld&) = delete;

    // Local shots go to the high-priority queue, remote ones to the normal one. False when the receiver
    // already waits for a sweep or the queue refuses the ray.
    bool StartCollisionSweep(const Vector3d& from, const Vector3d& to, CollisionSweepReceiver* receiver,
                             uint16_t excludedGuid, int32_t group, uint32_t queryFlags) override;
    void CancelCollisionSweep(CollisionSweepReceiver* receiver) override;
    // Withdraws every outstanding sweep.
    void CancelAll();

    size_t PendingCount() const { return m_sweeps.size(); }

private:
    class Sweep;
    friend class Sweep;
    // The sweep is done: it leaves the table (and is destroyed) before its receiver hears of the result.
    void Finish(CollisionSweepReceiver* receiver);

    std::map<CollisionSweepReceiver*, std::unique_ptr<Sweep>> m_sweeps;
};

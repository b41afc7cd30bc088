// The collision sweeps of flying objects as engine ray queries.
#include "vlclient/game/EngineCollisionWorld.h"

#include "game_engine/spatial/RaytraceFactory.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "vlclient/game/RaytraceQueries.h"

// Turns each requested sweep into one queued engine ray and its answer into a contact record.
// StartCollisionSweep submits a Sweep as the ray's callback and keeps it in a table keyed by
// receiver, so a receiver has at most one sweep waiting. The answer fills the record, removes the
// sweep from the table and then calls the receiver. Dropping a table entry is also how a sweep is
// cancelled, since the destructor withdraws its ray.
class EngineCollisionWorld::Sweep final : public RaytraceCallback {
public:
    Sweep(EngineCollisionWorld& world, CollisionSweepReceiver& receiver)
        : m_world(world), m_receiver(receiver)
    {
    }
    ~Sweep() override { CancelRaytraces(this); }

    void OnRaytraceDone(bool hit, RaytraceTask& task) override
    {
        ContactRecord record;
        // The point is passed on for a miss too; the other fields then keep their defaults.
        record.point = task.hitPoint;
        if (hit) {
            record.hitGuid = static_cast<uint16_t>(task.hitGuid);
            const RaytraceResultSlot& water = task.results[RaytraceTask::kWaterSlot];
            // The water bit alone is not enough: a ray may cross water at z 10 and end on the
            // ground at z 4. Only an exact match of both points marks the hit as water.
            if ((task.resultKinds & kResultWater) != 0 && water.hitPoint.x == task.hitPoint.x &&
                water.hitPoint.y == task.hitPoint.y && water.hitPoint.z == task.hitPoint.z)
                record.surfaceFlags |= ContactRecord::kSurfaceWater;
            if ((task.resultKinds & kResultSpherePackHit) != 0 && task.hitObject != nullptr) {
                record.hasSphereCenter = true;
                record.sphereCenter = task.hitObjectPosition;
            }
            GetRaytraceHitTriangle(task, record.triangle[0], record.triangle[1], record.triangle[2]);
        }
        // The reference is copied out because m_receiver goes away with this sweep in Finish.
        CollisionSweepReceiver& receiver = m_receiver;
        // This sweep is destroyed here; only the locals are used after it.
        m_world.Finish(&receiver);
        // The table entry is already gone, so the receiver may start its next sweep from inside
        // this call.
        receiver.OnSweepResult(hit, record);
    }

    bool AcceptHit(int32_t guid, const Vector3d& /*hitPoint*/, RaytraceTask& /*task*/) override
    {
        // Faces that belong to no object (the terrain, the map's own meshes) are always hit.
        return guid == 0 || m_receiver.AcceptsObject(static_cast<uint16_t>(guid));
    }

private:
    EngineCollisionWorld& m_world;
    CollisionSweepReceiver& m_receiver;
};

EngineCollisionWorld::EngineCollisionWorld() = default;

EngineCollisionWorld::~EngineCollisionWorld()
{
    CancelAll();
}

bool EngineCollisionWorld::StartCollisionSweep(const Vector3d& from, const Vector3d& to,
                                               CollisionSweepReceiver* receiver, uint16_t excludedGuid,
                                               int32_t group, uint32_t queryFlags)
{
    if (receiver == nullptr || m_sweeps.count(receiver) != 0)
        return false;
    auto sweep = std::make_unique<Sweep>(*this, *receiver);
    const int32_t queue = group == kGroupLocal ? RaytraceFactory::kHigh : RaytraceFactory::kNormal;
    // The ray gets the sweep's heap address, which stays the same when ownership moves into the
    // table below. On refusal the local pointer destroys the sweep.
    if (!SubmitRaytrace(from, to, sweep.get(), excludedGuid, 0, queue, static_cast<int32_t>(queryFlags)))
        return false;
    m_sweeps.emplace(receiver, std::move(sweep));
    return true;
}

void EngineCollisionWorld::CancelCollisionSweep(CollisionSweepReceiver* receiver)
{
    // A receiver must cancel before it dies, because the sweep holds a plain reference to it.
    // Without a pending sweep this does nothing.
    m_sweeps.erase(receiver);
}

void EngineCollisionWorld::CancelAll()
{
    m_sweeps.clear();
}

void EngineCollisionWorld::Finish(CollisionSweepReceiver* receiver)
{
    m_sweeps.erase(receiver);
}

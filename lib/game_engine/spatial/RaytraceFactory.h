// The queued ray traces: three priority queues that spread line-of-sight and hit queries over frames, and the
// immediate trace.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/spatial/RaytraceQueue.h"
#include "game_engine/spatial/RaytraceTask.h"

#include <array>
#include <cstdint>

// Made once at engine start-up from the start-up record's six values: the capacities of the high, normal and
// low priority queues, then the rays each traces per frame. Rays are traced by the universe's ray query.
class RaytraceFactory : public EngineSingleton<RaytraceFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Raytracefactory;

    enum Priority : int32_t { kLow = 0, kNormal = 1, kHigh = 2 };
    using Configuration = std::array<int32_t, 6>;

    RaytraceFactory(int32_t highCapacity, int32_t normalCapacity, int32_t lowCapacity, int32_t highBudget,
                    int32_t normalBudget, int32_t lowBudget);
    RaytraceFactory(const RaytraceFactory&) = delete;
    RaytraceFactory& operator=(const RaytraceFactory&) = delete;

    // Queues a ray for the receiver at a priority (0, 1 or 2), which is stored in the receiver. False, and
    // the receiver is never called for it, when the priority is another value or its queue is full.
    bool Queue(const Vector3d& start, const Vector3d& end, RaytraceCallback* receiver, int32_t userWord,
               int32_t ignoreGuid, int32_t priority, int32_t flags);
    // The same, giving the queued task (null when refused); it stays queued until processed or cancelled.
    RaytraceTask* QueueTask(const Vector3d& start, const Vector3d& end, RaytraceCallback* receiver,
                            int32_t userWord, int32_t ignoreGuid, int32_t priority, int32_t flags);
    // Once per frame: the high, normal and low queues each trace up to their budget of rays, newest first,
    // going on next frame where they stopped; each receiver hears of its ray and the task goes back.
    void Process();
    // Drops every queued ray of the receiver, from all three queues, unreported.
    void Cancel(RaytraceCallback* receiver);
    // Traces a ray at once, without receiver: the immediate task when something was hit, else null. The
    // task is overwritten by the next immediate trace.
    RaytraceTask* TraceNow(const Vector3d& start, const Vector3d& end, int32_t ignoreGuid, int32_t flags);
    // Drops every queued ray unreported; the queues keep their sizes.
    void Reset();
    // Builds the three queues again from six new values, dropping every queued ray unreported.
    void Rebuild(const Configuration& configuration);

    // The high queue's rays per frame: stored in the configuration and given to the queue at once. Returns
    // the value it replaced.
    int32_t SetRaytracesPerFrame(int32_t perFrame);
    int32_t GetRaytracesPerFrame() const { return m_configuration[3]; }
    // Rays waiting in the queue of a priority; 0 for another value.
    int32_t GetPending(int32_t priority) const;
    const RaytraceQueue* GetQueue(int32_t priority) const;
    // The capacities and budgets the queues were built with, the rays-per-frame value in place of the high
    // queue's budget.
    const Configuration& GetConfiguration() const { return m_configuration; }

private:
    void Build();
    // Runs the universe's ray query on the task with its own flags.
    static void Trace(RaytraceTask& task);
    RaytraceQueue* QueueOf(int32_t priority);

    RaytraceQueue m_queues[3]; // by priority: low, normal, high
    RaytraceTask m_immediate;
    Configuration m_configuration;
    uint32_t m_generation = 0; // advanced whenever the queues' storage is rebuilt
};

// One priority queue of rays: a pool of ray tasks and the number of rays it traces per frame.
#pragma once

#include "game_engine/core/ObjectPool.h"
#include "game_engine/spatial/RaytraceTask.h"

#include <cstdint>

// Queued rays are the pool's records in use, newest first; the pool's walk cursor is where the next frame's
// processing goes on.
class RaytraceQueue {
public:
    // (Re)allocates the pool with every record free: rays still queued are dropped unreported.
    void Init(int32_t capacity, int32_t budget)
    {
        m_capacity = capacity;
        m_budget = budget;
        m_pool.Init(capacity);
    }

    // A free task, now the newest in the queue; null when the queue is full.
    RaytraceTask* Take() { return m_pool.Acquire(); }
    // The next task of the cyclic walk, newest to oldest and then from the newest again; null when empty.
    RaytraceTask* Next() { return m_pool.NextInWalk(); }
    // Gives a task back, clearing its receiver; a walk on it moves on to the next older task.
    void Give(RaytraceTask& task)
    {
        task.receiver = nullptr;
        m_pool.Release(&task);
    }

    int32_t GetPending() const { return m_pool.GetInUse(); }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetBudget() const { return m_budget; }
    void SetBudget(int32_t budget) { m_budget = budget; }

private:
    int32_t m_budget = 0;
    int32_t m_capacity = 0;
    ObjectPool<RaytraceTask> m_pool;
};

// The ray queues: queueing, the per-frame processing, cancel, reset and the immediate trace.
#include "game_engine/spatial/RaytraceFactory.h"

#include "game_engine/spatial/Universe.h"

RaytraceFactory::RaytraceFactory(int32_t highCapacity, int32_t normalCapacity, int32_t lowCapacity,
                                 int32_t highBudget, int32_t normalBudget, int32_t lowBudget)
    : m_configuration{highCapacity, normalCapacity, lowCapacity, highBudget, normalBudget, lowBudget}
{
    Build();
}

void RaytraceFactory::Build()
{
    ++m_generation;
    m_queues[kHigh].Init(m_configuration[0], m_configuration[3]);
    m_queues[kNormal].Init(m_configuration[1], m_configuration[4]);
    m_queues[kLow].Init(m_configuration[2], m_configuration[5]);
}

RaytraceQueue* RaytraceFactory::QueueOf(int32_t priority)
{
    return priority >= kLow && priority <= kHigh ? &m_queues[priority] : nullptr;
}

const RaytraceQueue* RaytraceFactory::GetQueue(int32_t priority) const
{
    return priority >= kLow && priority <= kHigh ? &m_queues[priority] : nullptr;
}

bool RaytraceFactory::Queue(const Vector3d& start, const Vector3d& end, RaytraceCallback* receiver,
                            int32_t userWord, int32_t ignoreGuid, int32_t priority, int32_t flags)
{
    return QueueTask(start, end, receiver, userWord, ignoreGuid, priority, flags) != nullptr;
}

RaytraceTask* RaytraceFactory::QueueTask(const Vector3d& start, const Vector3d& end,
                                         RaytraceCallback* receiver, int32_t userWord, int32_t ignoreGuid,
                                         int32_t priority, int32_t flags)
{
    if (receiver)
        receiver->priority = priority;
    RaytraceQueue* queue = QueueOf(priority);
    if (!queue)
        return nullptr;
    RaytraceTask* task = queue->Take();
    if (!task)
        return nullptr;
    task->Begin(start, end, flags);
    task->receiver = receiver;
    task->userWord = userWord;
    task->ignoreGuid = ignoreGuid;
    return task;
}

void RaytraceFactory::Trace(RaytraceTask& task)
{
    if (Universe* universe = Universe::Get())
        universe->RayQuery(task, task.traceFlags);
}

void RaytraceFactory::Process()
{
    const uint32_t generation = m_generation;
    for (int32_t priority : {kHigh, kNormal, kLow}) {
        RaytraceQueue& queue = m_queues[priority];
        for (int32_t done = 0; done < queue.GetBudget(); ++done) {
            RaytraceTask* task = queue.Next();
            if (!task)
                break;
            Trace(*task);
            // The receiver is taken off the task before it is called, so that it may cancel its own rays or
            // queue new ones from the call without reaching this task again.
            RaytraceCallback* receiver = task->receiver;
            task->receiver = nullptr;
            if (receiver)
                receiver->OnRaytraceDone(task->hitFlag, *task);
            // A reset from inside the call has rebuilt every queue: nothing is left to give back or run.
            if (generation != m_generation)
                return;
            queue.Give(*task);
        }
    }
}

void RaytraceFactory::Cancel(RaytraceCallback* receiver)
{
    if (!receiver)
        return;
    // Every queue, not only the one of the receiver's last priority: a receiver queued at two priorities
    // would otherwise be called after it is gone. Each walk is one full turn of the queue's cycle from where
    // processing stands, so it visits every queued ray once and leaves the cursor where it was: frequent
    // cancels do not send processing back to the newest rays.
    for (RaytraceQueue& queue : m_queues) {
        const int32_t pending = queue.GetPending();
        for (int32_t i = 0; i < pending; ++i) {
            RaytraceTask* task = queue.Next();
            if (!task)
                break;
            if (task->receiver == receiver)
                queue.Give(*task);
        }
    }
}

RaytraceTask* RaytraceFactory::TraceNow(const Vector3d& start, const Vector3d& end, int32_t ignoreGuid,
                                        int32_t flags)
{
    m_immediate.Begin(start, end, flags);
    m_immediate.userWord = 0;
    m_immediate.ignoreGuid = ignoreGuid;
    m_immediate.receiver = nullptr;
    Trace(m_immediate);
    return m_immediate.hitFlag ? &m_immediate : nullptr;
}

void RaytraceFactory::Reset()
{
    Build();
}

void RaytraceFactory::Rebuild(const Configuration& configuration)
{
    m_configuration = configuration;
    Build();
}

int32_t RaytraceFactory::SetRaytracesPerFrame(int32_t perFrame)
{
    const int32_t previous = m_configuration[3];
    m_configuration[3] = perFrame;
    m_queues[kHigh].SetBudget(perFrame);
    return previous;
}

int32_t RaytraceFactory::GetPending(int32_t priority) const
{
    const RaytraceQueue* queue = GetQueue(priority);
    return queue ? queue->GetPending() : 0;
}

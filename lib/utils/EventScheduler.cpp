// Scheduling, firing, cancelling and recycling of timed events.
#include "utils/EventScheduler.h"

#include "utils/LogSink.h"

#include <algorithm>

// Runs timed callbacks: Schedule takes a record from the free list or allocates one and enters it
// in the heap and in its owner's pending list, then RunUntil pops due records and lets Fire call
// the owner. Cancelling only marks a record dead and drops it from the owner's list; the record
// stays in the heap until it is popped. A dead record's owner may be gone, so m_dead has to be
// tested before m_owner is followed.
bool ScheduledEvent::Fire(uint32_t time)
{
    if (m_dead)
        return true;
    // Taken before the decrement, so that a count falling from 1 to 0 still leaves one firing to
    // come. A count of 2 fires with 2, 1 and 0 on entry, three times in all.
    bool wasLast = m_repeatCount == 1;
    if (m_repeatCount > 0)
        --m_repeatCount;
    if (m_owner->OnEvent(time, this))
        return true;
    if (m_repeatCount == 0 && !wasLast)
        return true;
    // Counting from the old due time keeps the rhythm when RunUntil comes late: an event several
    // intervals behind fires once for each of them in the same call.
    m_dueTime += m_interval;
    return false;
}

EventOwner::~EventOwner()
{
    CancelAll();
}

bool EventOwner::OnEvent(uint32_t, ScheduledEvent*)
{
    return true;
}

void EventOwner::CancelAll()
{
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it)
        (*it)->m_dead = true;
    m_pending.clear();
}

void EventOwner::Forget(ScheduledEvent* event)
{
    auto it = std::find(m_pending.begin(), m_pending.end(), event);
    if (it != m_pending.end())
        m_pending.erase(it);
}

EventScheduler::EventScheduler(uint32_t currentTime) : m_currentTime(currentTime)
{
}

EventScheduler::~EventScheduler()
{
    // Owners that outlive the scheduler must not reach into its deleted records when they are destroyed.
    for (ScheduledEvent* event : m_heap) {
        if (!event->m_dead) {
            event->m_owner->Forget(event);
            if (event->m_owner->m_scheduler == this)
                event->m_owner->m_scheduler = nullptr;
        }
        delete event;
    }
    for (ScheduledEvent* event : m_free)
        delete event;
}

ScheduledEvent* EventScheduler::Schedule(int32_t id, uint32_t delay, uint32_t interval, int32_t repeatCount,
                                         void* userData, EventOwner* owner)
{
    if (!owner) {
        LogWrite(LOG_ERROR, "EventScheduler", "Schedule", "event %d has no owner; not scheduled", id);
        return nullptr;
    }
    if (repeatCount != 0 && interval == 0) {
        LogWrite(LOG_ERROR, "EventScheduler", "Schedule",
                 "event %d repeats with an interval of 0 and would never end; not scheduled", id);
        return nullptr;
    }
    ScheduledEvent* event;
    if (m_free.empty()) {
        event = new ScheduledEvent;
    } else {
        event = m_free.back();
        m_free.pop_back();
    }
    event->m_dead = false;
    event->m_id = id;
    event->m_dueTime = m_currentTime + delay;
    event->m_interval = interval;
    event->m_repeatCount = repeatCount;
    event->m_userData = userData;
    event->m_owner = owner;
    Push(event);

    owner->m_scheduler = this;
    owner->m_pending.push_back(event);
    m_hasEvents = true;
    return event;
}

void EventScheduler::Cancel(ScheduledEvent* event)
{
    // A dead event has already left its owner, which may be gone.
    if (!event || event->m_dead)
        return;
    event->m_owner->Forget(event);
    event->m_dead = true;
}

void EventScheduler::RunUntil(uint32_t time)
{
    m_currentTime = time;
    if (!m_hasEvents)
        return;
    if (time > m_nextDueTime && !m_heap.empty()) {
        while (!m_heap.empty()) {
            ScheduledEvent* event = PopTop();
            if (event->m_dueTime > time) {
                // Push also refreshes m_nextDueTime, which PopTop leaves alone. The loop ends
                // either here or with an empty heap, where that value is not used.
                Push(event);
                break;
            }
            if (!event->Fire(time)) {
                Push(event);
                continue;
            }
            // The handler may have cancelled this event or destroyed its owner; the event is then
            // dead and already off the pending list.
            if (!event->m_dead) {
                event->m_owner->Forget(event);
                event->m_dead = true;
            }
            // Recycled only after Fire has returned, so an event scheduled by the handler can't
            // take over the record being fired.
            m_free.push_back(event);
        }
    }
    if (m_heap.empty())
        m_hasEvents = false;
}

int32_t EventScheduler::TimeRemaining(const ScheduledEvent* event) const
{
    if (!event)
        return 0;
    // The unsigned difference is read as signed: due at 100 with the clock at 150 gives -50.
    return static_cast<int32_t>(event->m_dueTime - m_currentTime);
}

void EventScheduler::Push(ScheduledEvent* event)
{
    m_heap.push_back(event);
    SiftUp(m_heap.size() - 1, event);
    m_nextDueTime = m_heap.front()->m_dueTime;
}

void EventScheduler::SiftUp(size_t hole, ScheduledEvent* event)
{
    while (hole > 0) {
        size_t parent = (hole - 1) / 2;
        // Equal times don't swap, yet ties need not fire in the order scheduled: A, B, C and D
        // pushed with one due time into an empty heap pop as A, C, B, D.
        if (!(event->m_dueTime < m_heap[parent]->m_dueTime))
            break;
        m_heap[hole] = m_heap[parent];
        hole = parent;
    }
    m_heap[hole] = event;
}

ScheduledEvent* EventScheduler::PopTop()
{
    ScheduledEvent* top = m_heap.front();
    ScheduledEvent* last = m_heap.back();
    m_heap.pop_back();
    size_t size = m_heap.size();
    if (size == 0)
        return top;
    // The hole at the root moves down along the earlier child (the right one on a tie) while it has two
    // children, takes a lone left child, and is then filled by the former last element, sifted up.
    size_t hole = 0;
    while (2 * hole + 2 < size) {
        size_t child = 2 * hole + 2;
        if (m_heap[child - 1]->m_dueTime < m_heap[child]->m_dueTime)
            --child;
        m_heap[hole] = m_heap[child];
        hole = child;
    }
    if (2 * hole + 1 < size) {
        m_heap[hole] = m_heap[2 * hole + 1];
        hole = 2 * hole + 1;
    }
    // The last element can come from another branch and be earlier than the hole's parent, so it
    // is sifted up and not just stored.
    SiftUp(hole, last);
    return top;
}

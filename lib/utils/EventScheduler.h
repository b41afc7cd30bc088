// Timed callbacks on owner objects: once after a delay, a number of times at an interval, or until cancelled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class EventOwner;
class EventScheduler;

// One scheduled callback. The scheduler owns every record and reuses finished ones, so a pointer to an event
// is only good until the event finishes or is cancelled.
class ScheduledEvent {
public:
    int32_t GetId() const { return m_id; }
    void* GetUserData() const { return m_userData; }
    uint32_t GetDueTime() const { return m_dueTime; }
    uint32_t GetInterval() const { return m_interval; }
    int32_t GetRepeatCount() const { return m_repeatCount; }
    EventOwner* GetOwner() const { return m_owner; }
    bool IsDead() const { return m_dead; }

    // Calls the owner unless the event is dead; true when the event is to be removed. A repeat count of 0
    // fires once, N above 0 fires N + 1 times, and a negative count repeats until the owner's handler
    // returns true or the event is cancelled.
    bool Fire(uint32_t time);

private:
    friend class EventScheduler;
    friend class EventOwner;

    bool m_dead = false;
    int32_t m_id = 0;
    uint32_t m_dueTime = 0;
    uint32_t m_interval = 0;
    int32_t m_repeatCount = 0;
    void* m_userData = nullptr;
    EventOwner* m_owner = nullptr;
};

// Base of every object that receives events. Destroying it kills its pending events, so no callback ever
// reaches a destroyed owner.
class EventOwner {
public:
    EventOwner() = default;
    EventOwner(const EventOwner&) = delete;
    EventOwner& operator=(const EventOwner&) = delete;
    virtual ~EventOwner();

    // Receives a due event; returns true when the event should be removed (the default).
    virtual bool OnEvent(uint32_t time, ScheduledEvent* event);

    // Kills every pending event of this owner.
    void CancelAll();

    EventScheduler* GetScheduler() const { return m_scheduler; }
    const std::vector<ScheduledEvent*>& GetPendingEvents() const { return m_pending; }

private:
    friend class EventScheduler;

    // Removes the first occurrence of the event from the pending list.
    void Forget(ScheduledEvent* event);

    EventScheduler* m_scheduler = nullptr;
    std::vector<ScheduledEvent*> m_pending; // in the order scheduled
};

// Keeps events in a min-heap by due time and fires those that are due when it is advanced. Times are
// unsigned 32-bit milliseconds of the caller's clock. Handlers may schedule and cancel events, their own
// included, while RunUntil runs; new events that are already due fire in the same call.
class EventScheduler {
public:
    explicit EventScheduler(uint32_t currentTime);
    EventScheduler(const EventScheduler&) = delete;
    EventScheduler& operator=(const EventScheduler&) = delete;
    ~EventScheduler();

    // Schedules an event due at the current time (that of the last RunUntil) plus the delay. Returns null,
    // with a log line, without an owner or for a repeating event (repeat count not 0) with an interval of 0,
    // which would fire without end.
    ScheduledEvent* Schedule(int32_t id, uint32_t delay, uint32_t interval, int32_t repeatCount,
                             void* userData, EventOwner* owner);

    // Kills the event: it leaves its owner's pending list and is recycled, uncalled, when it comes due.
    // A null or already finished event is ignored.
    void Cancel(ScheduledEvent* event);

    // Makes time the current time and fires the events due by then. The loop only opens when time is strictly
    // later than the earliest due time; once open, it also fires events due exactly at time.
    void RunUntil(uint32_t time);

    // The event's due time minus the current time (negative when overdue); 0 for a null event.
    int32_t TimeRemaining(const ScheduledEvent* event) const;

    uint32_t GetCurrentTime() const { return m_currentTime; }

private:
    // Appends the event to the heap and sifts it up while it is strictly earlier than its parent.
    void Push(ScheduledEvent* event);
    // Removes and returns the heap's top.
    ScheduledEvent* PopTop();
    void SiftUp(size_t hole, ScheduledEvent* event);

    bool m_hasEvents = false;
    uint32_t m_nextDueTime = 0;
    uint32_t m_currentTime;
    std::vector<ScheduledEvent*> m_heap;
    std::vector<ScheduledEvent*> m_free; // recycled last in, first out
};

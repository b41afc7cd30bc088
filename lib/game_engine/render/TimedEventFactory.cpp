// The timed-event pool, its due-ordered list and the firing of due events.
#include "game_engine/render/TimedEventFactory.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "utils/LogSink.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>

// Runs delayed and repeating events out of a pool of fixed size, allocated once and threaded into
// a free list through the records' next pointers. The scheduling calls take a record, stamp its
// due time and link it into a list sorted by that time; Update fires from the head, gives each
// record back and puts repeating events in again. The pool's clock moves only while the factory is
// active, which begins with the first insertion and ends when an update finds the list empty.
// Without memory or with a count of zero or less the capacity is 0 and every scheduling call
// fails.
TimedEventFactory::TimedEventFactory(int count)
{
    MyMem* memory = MyMem::Get();
    assert(memory && "timed events take their records from the memory manager, which must exist");
    if (memory && count > 0)
        m_records = memory->NewArray<TimedEvent>(static_cast<size_t>(count));
    m_capacity = m_records ? count : 0;
    for (int i = 0; i < m_capacity; ++i)
        m_records[i].next = i + 1 < m_capacity ? &m_records[i + 1] : nullptr;
    m_freeHead = m_capacity > 0 ? m_records : nullptr;
    m_free = m_capacity;
}

// The memory manager must still exist here if the pool was allocated.
TimedEventFactory::~TimedEventFactory()
{
    if (m_records)
        MyMem::Get()->Delete(m_records);
}

// The record comes back with its old contents and links; the callers overwrite it and let Insert
// set the links.
TimedEvent* TimedEventFactory::Take()
{
    TimedEvent* event = m_freeHead;
    if (!event)
        return nullptr;
    m_freeHead = event->next;
    --m_free;
    return event;
}

void TimedEventFactory::Give(TimedEvent* event)
{
    event->previous = nullptr;
    event->next = m_freeHead;
    m_freeHead = event;
    ++m_free;
}

void TimedEventFactory::Insert(TimedEvent* event)
{
    TimedEvent* before = nullptr;
    TimedEvent* after = m_usedHead;
    // The <= puts an event behind those already due at the same time, so equal times fire in the
    // order they were inserted.
    while (after && after->due <= event->due) {
        before = after;
        after = after->next;
    }
    event->previous = before;
    event->next = after;
    if (before)
        before->next = event;
    else
        m_usedHead = event;
    if (after)
        after->previous = event;
    if (++m_used > m_maxUsed)
        m_maxUsed = m_used;
    // Update compares its clock with this copy of the head's due time, so it must be refreshed
    // whenever the head may have changed.
    m_nextDue = m_usedHead->due;
    m_active = true;
}

// The event keeps its own links and m_nextDue is left alone; Give or Insert resets the former,
// Update or the next Insert the latter.
void TimedEventFactory::Unlink(TimedEvent* event)
{
    if (event->previous)
        event->previous->next = event->next;
    else
        m_usedHead = event->next;
    if (event->next)
        event->next->previous = event->previous;
    --m_used;
}

bool TimedEventFactory::Schedule(const TimedEvent& prototype, float delay)
{
    TimedEvent* event = Take();
    if (!event) {
        LogWrite(LOG_ERROR, "TimedEventFactory", "Schedule", "all %d timed events are in use; event dropped",
                 m_capacity);
        return false;
    }
    *event = prototype;
    // Set after the copy, which would otherwise bring in the prototype's due time.
    event->due = m_time + delay;
    Insert(event);
    return true;
}

bool TimedEventFactory::ScheduleCommand(float delay, float interval, int32_t repeatCount, int32_t value,
                                        TimedEventHandler* handler, const char* format, ...)
{
    TimedEvent event;
    event.repeatCount = repeatCount;
    event.value = value;
    event.interval = interval;
    event.handler = handler;
    if (format) {
        va_list args;
        va_start(args, format);
        const int length = std::vsnprintf(event.text, sizeof(event.text), format, args);
        va_end(args);
        // A command that does not fit is emptied rather than run cut short; the event is still
        // scheduled and its handler, if any, still fires.
        if (length < 0 || length >= TimedEvent::kTextSize)
            event.text[0] = '\0';
    }
    return Schedule(event, delay);
}

bool TimedEventFactory::ScheduleCall(float delay, float interval, int32_t repeatCount, int32_t value,
                                     void* object, TimedEventHandler* handler)
{
    TimedEvent event;
    event.repeatCount = repeatCount;
    event.value = value;
    event.object = object;
    event.interval = interval;
    event.handler = handler;
    return Schedule(event, delay);
}

void TimedEventFactory::Update(float seconds)
{
    if (!m_active)
        return;
    m_time += seconds;
    // An event due exactly now waits for a later update, here and in the loop below.
    if (!(m_time > m_nextDue))
        return;
    // Reached after the last event has fired: m_nextDue is then still the old time, which lets the
    // update through to switch the factory off.
    if (!m_usedHead) {
        m_active = false;
        return;
    }

    // Repeating events wait here until the loop ends, so each fires at most once per update; put
    // back at once, one with an interval of 0 would be due again without end.
    TimedEvent aside[kMaxRescheduled];
    int asideCount = 0;
    // A handler may schedule more events while they fire; the visit never fires more than the pool holds.
    for (int visited = 0; m_usedHead && visited < m_capacity; ++visited) {
        TimedEvent* event = m_usedHead;
        if (!(event->due < m_time)) {
            m_nextDue = event->due;
            break;
        }
        Unlink(event);
        bool finished = false;
        if (event->handler) {
            // The record is unlinked but not yet free, so events the handler schedules cannot be
            // given the one it is working on.
            finished = event->handler->Fire(m_time, event);
        } else if (EngineCommandParser* parser = EngineCommandParser::Get()) {
            parser->ExecuteLines(event->text);
        }
        // A count of 3 fires three times, going 3, 2, 1. Zero or a negative count repeats until
        // the handler returns true.
        if (event->repeatCount == 1)
            finished = true;
        if (event->repeatCount > 0)
            --event->repeatCount;
        if (!finished) {
            // The period is kept without drift: the next due time counts from the old one.
            aside[asideCount] = *event;
            // This comes to due + interval: due at 10.0 with an interval of 1 and fired at 10.3,
            // the event is next due at 11.0, not 11.3.
            aside[asideCount].due = m_time + event->interval - (m_time - event->due);
            ++asideCount;
        }
        Give(event);
        // The array is full; events still due stay in the list for the next update.
        if (asideCount == kMaxRescheduled)
            break;
    }
    for (int i = 0; i < asideCount; ++i) {
        TimedEvent* event = Take();
        // Possible when handlers scheduled new events into the records just given back.
        if (!event) {
            LogWrite(LOG_ERROR, "TimedEventFactory", "Update",
                     "no timed event left to reschedule into; dropped");
            continue;
        }
        *event = aside[i];
        Insert(event);
    }
}

// The events stay in the list and still fall due, but then run their text instead of the handler,
// under the same repeat rules.
void TimedEventFactory::CancelHandler(TimedEventHandler* handler)
{
    for (TimedEvent* event = m_usedHead; event; event = event->next)
        if (event->handler == handler)
            event->handler = nullptr;
}

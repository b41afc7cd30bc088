// Engine command lines and handler calls scheduled to run after a delay, optionally repeating, on the
// engine's own clock.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

struct TimedEvent;

// What a call event runs; true from Fire finishes the event whatever its repeat count.
class TimedEventHandler {
public:
    virtual ~TimedEventHandler() = default;
    virtual bool Fire(float time, TimedEvent* event) = 0;
};

struct TimedEvent {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Timedevent;
    static constexpr int kTextSize = 80;

    TimedEvent* next = nullptr;
    TimedEvent* previous = nullptr;
    int32_t repeatCount = 0; // 0 repeats until the handler finishes the event
    int32_t value = 0;       // the caller's
    void* object = nullptr;  // the caller's
    float interval = 0.0f;   // seconds between repeats
    float due = 0.0f;        // on the factory's clock
    char text[kTextSize] = {};
    TimedEventHandler* handler = nullptr; // null for command events
};

// A fixed pool of events; the used ones are kept in due order, earliest first, and those with equal due times
// in the order they were scheduled. Needs the engine memory manager.
class TimedEventFactory {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Timedeventfactory;
    // Events rescheduled by one update; the visit stops after this many and the rest fire next update.
    static constexpr int kMaxRescheduled = 10;

    explicit TimedEventFactory(int count);
    ~TimedEventFactory();
    TimedEventFactory(const TimedEventFactory&) = delete;
    TimedEventFactory& operator=(const TimedEventFactory&) = delete;

    // A command line formatted printf-style; a text of 80 characters or more is dropped and the event keeps
    // an empty text. With a handler the event calls it instead. False, with a log line, when every record is
    // in use.
    bool ScheduleCommand(float delay, float interval, int32_t repeatCount, int32_t value,
                         TimedEventHandler* handler, const char* format, ...)
        __attribute__((format(printf, 7, 8)));
    // A handler call with the caller's object.
    bool ScheduleCall(float delay, float interval, int32_t repeatCount, int32_t value, void* object,
                      TimedEventHandler* handler);
    // Advances the clock and fires what is due: command texts go through the engine command parser.
    void Update(float seconds);
    // Clears the handler of every event that has it.
    void CancelHandler(TimedEventHandler* handler);

    bool IsActive() const { return m_active; }
    float GetTime() const { return m_time; }
    float GetNextDue() const { return m_nextDue; }
    int GetUsedCount() const { return m_used; }
    int GetMaxUsedCount() const { return m_maxUsed; }
    int GetFreeCount() const { return m_free; }

private:
    TimedEvent* Take();
    void Give(TimedEvent* event);
    // Links an event into the used list after every event due no later than it.
    void Insert(TimedEvent* event);
    void Unlink(TimedEvent* event);
    bool Schedule(const TimedEvent& prototype, float delay);

    bool m_active = false;
    float m_nextDue = 0.0f;
    float m_time = 0.0f;

    TimedEvent* m_records = nullptr;
    int m_capacity = 0;
    TimedEvent* m_freeHead = nullptr;
    TimedEvent* m_usedHead = nullptr;
    int m_used = 0;
    int m_maxUsed = 0;
    int m_free = 0;
};

// The hardware the timer reads: a tick counter with its rate, the processor's cycle counter, sleeping and
// the calendar clock. Tests give their own to drive time.
#pragma once

#include <cstdint>

class TimerClock {
public:
    virtual ~TimerClock() = default;

    // The tick source: a count that never goes backwards in normal operation, and its rate (0 when the
    // machine has no such counter).
    virtual int64_t ReadTicks() = 0;
    virtual int64_t TicksPerSecond() = 0;

    // The processor's cycle counter, whose rate the timer measures against the tick source.
    virtual bool HasCycleCounter() = 0;
    virtual uint64_t ReadCycles() = 0;

    virtual void Sleep(uint32_t milliseconds) = 0;

    // Seconds since 1970.
    virtual int64_t CalendarSeconds() = 0;
};

// The machine's own: the monotonic clock in nanoseconds, the time-stamp counter, nanosleep and time().
TimerClock& SystemTimerClock();

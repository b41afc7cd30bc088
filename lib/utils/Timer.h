// The process-wide clock: milliseconds since start, the calendar time and the length of the last frame.
#pragma once

#include <cstdint>

class TimerClock;

class Timer {
public:
    // The timer, created and calibrated on first use.
    static Timer* Instance();
    // Deletes the timer; the next Instance builds a new one. Does nothing when there is none.
    static void Destroy();
    // The clock that instances built by Instance from now on read; null gives the system clock.
    static void SetInstanceClock(TimerClock* clock);

    // Calibrates at once and starts counting from then.
    explicit Timer(TimerClock& clock);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Chooses the tick source and its rate and reads the start ticks; false when the clock has no counter
    // (the timer then never advances).
    bool Calibrate();

    // Advances the millisecond count from the tick source; called once per frame. The count never goes
    // back: when the ticks run backwards or the elapsed count wraps, that frame adds no time.
    void Update();

    // Measures the cycle counter's rate in cycles per second over the given time against the tick source;
    // 0 milliseconds returns the last measurement. 0 when there is no cycle counter.
    uint64_t MeasureTickRate(uint32_t milliseconds);
    // The cycle counter's rate in MHz, measured over 10 ms first when nothing was measured yet.
    double GetCounterMHz();

    uint32_t GetMilliseconds() const { return m_milliseconds; }
    // Replaces the count, for a recording that plays back its own clock; Update continues from it.
    void SetMilliseconds(uint32_t milliseconds) { m_milliseconds = milliseconds; }
    // Seconds since 1970: the start time plus the whole seconds counted.
    int64_t GetCalendarTime() const { return m_calendarTime; }
    float GetFrameSeconds() const { return m_frameSeconds; }
    void SetFrameSeconds(float seconds) { m_frameSeconds = seconds; }
    int64_t GetTicksPerSecond() const { return m_ticksPerSecond; }
    // The clock the timer reads, which also sleeps for its users.
    TimerClock& GetClock() const { return m_clock; }

private:
    TimerClock& m_clock;
    uint32_t m_milliseconds = 0;
    // The elapsed count computed by the previous update.
    uint32_t m_previousCount = 0;
    int64_t m_calendarTime = 0;
    float m_frameSeconds = 0.0f;

    bool m_hasTickSource = false;
    int64_t m_startTicks = 0;
    int64_t m_currentTicks = 0;
    int64_t m_ticksPerSecond = 0;
    int64_t m_startTime = 0;
    uint64_t m_lastMeasuredRate = 0;
};

// The clock over an injectable tick source, with the millisecond count kept from going back.
#include "utils/Timer.h"

#include "utils/TimerClock.h"

namespace {

// Derives milliseconds and calendar time from a tick source. The constructor calibrates, which
// fixes the rate and the start ticks, and reads the calendar once. Each Update then turns the
// ticks into an elapsed count and adds the increase since the previous one to the total, from
// which the calendar time follows. The shared instance keeps a reference to its clock, which must
// outlive it, and is created and deleted without a lock.
Timer* g_instance = nullptr;
TimerClock* g_instanceClock = nullptr;

// The elapsed count wraps at 4,294,967,295 ms rather than at 2^32.
constexpr uint64_t kCountModulus = 4294967295ull;

// ticks * 1000 / rate without overflowing for long uptimes, truncated like the 64-bit form.
int64_t TicksToMilliseconds(int64_t ticks, int64_t ticksPerSecond)
{
    // At a billion ticks per second a 64-bit product would overflow after about 107 days, hence
    // the 128-bit one.
    return static_cast<int64_t>(static_cast<__int128>(ticks) * 1000 / ticksPerSecond);
}

} // namespace

Timer* Timer::Instance()
{
    // The clock is chosen only here; to switch clocks, call SetInstanceClock, then Destroy, then
    // Instance.
    if (!g_instance)
        g_instance = new Timer(g_instanceClock ? *g_instanceClock : SystemTimerClock());
    return g_instance;
}

void Timer::Destroy()
{
    delete g_instance;
    g_instance = nullptr;
}

void Timer::SetInstanceClock(TimerClock* clock)
{
    g_instanceClock = clock;
}

Timer::Timer(TimerClock& clock) : m_clock(clock)
{
    Calibrate();
    m_startTime = m_clock.CalendarSeconds();
    m_calendarTime = m_startTime;
}

bool Timer::Calibrate()
{
    // A repeated call keeps the known rate and moves only the start ticks.
    if (!m_hasTickSource) {
        // The monotonic clock has a known rate, so nothing needs measuring or caching.
        m_ticksPerSecond = m_clock.TicksPerSecond();
        if (m_ticksPerSecond <= 0) {
            m_ticksPerSecond = 0;
            return false;
        }
        m_hasTickSource = true;
    }
    m_startTicks = m_clock.ReadTicks();
    m_currentTicks = m_startTicks;
    return true;
}

void Timer::Update()
{
    if (!m_hasTickSource)
        return;
    m_currentTicks = m_clock.ReadTicks();
    int64_t elapsed = 0;
    // Ticks behind the start become the new start, so that later updates count up from there.
    if (m_currentTicks < m_startTicks)
        m_startTicks = m_currentTicks;
    else
        elapsed = TicksToMilliseconds(m_currentTicks, m_ticksPerSecond) -
                  TicksToMilliseconds(m_startTicks, m_ticksPerSecond);
    const uint32_t count = static_cast<uint32_t>(static_cast<uint64_t>(elapsed) % kCountModulus);

    // Adding differences leaves a count given to SetMilliseconds intact: going from 1,000 to 1,016
    // adds 16 to whatever the total is. A lower count adds nothing but is still stored, so the
    // next frame can advance again.
    if (count >= m_previousCount)
        m_milliseconds += count - m_previousCount;
    m_previousCount = count;
    m_calendarTime = m_startTime + m_milliseconds / 1000;
}

uint64_t Timer::MeasureTickRate(uint32_t milliseconds)
{
    if (milliseconds == 0)
        return m_lastMeasuredRate;
    const int64_t ticksPerSecond = m_clock.TicksPerSecond();
    if (!m_clock.HasCycleCounter() || ticksPerSecond <= 0)
        return 0;

    // Ticks are read before cycles at both ends, so the two intervals cover nearly the same span.
    const int64_t ticks0 = m_clock.ReadTicks();
    const uint64_t cycles0 = m_clock.ReadCycles();
    m_clock.Sleep(milliseconds);
    const int64_t ticks1 = m_clock.ReadTicks();
    const uint64_t cycles1 = m_clock.ReadCycles();
    if (ticks1 <= ticks0)
        return 0;

    // Uses the measured time, as a sleep may overrun: 24,000,000 cycles in 12 ms give
    // 2,000,000,000 per second.
    const double seconds = static_cast<double>(ticks1 - ticks0) / static_cast<double>(ticksPerSecond);
    m_lastMeasuredRate = static_cast<uint64_t>(static_cast<double>(cycles1 - cycles0) / seconds);
    return m_lastMeasuredRate;
}

double Timer::GetCounterMHz()
{
    // Without a cycle counter the rate stays 0, so the result is 0 and the next call tries again.
    if (m_lastMeasuredRate == 0)
        MeasureTickRate(10);
    return static_cast<double>(m_lastMeasuredRate) * 1e-6;
}

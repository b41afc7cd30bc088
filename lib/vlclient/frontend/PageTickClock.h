// The 16 ms ticks a front-end page runs on its own clock, caught up frame by frame.
#pragma once

#include <cstdint>

// The first frame after a restart only starts the clock; every later frame runs the whole 16 ms steps owed
// since the last tick, so fades, holds and time-outs take the same wall time at any frame rate. A frame that
// comes more than kMaxCatchUpMs after the last tick (a stall, not a slow frame rate) runs the ticks of
// kMaxCatchUpMs and lets the rest of the gap go, so the page does not jump ahead by the whole stall.
// Unsigned differences stay right across the timer's 32-bit wrap.
class PageTickClock {
public:
    static constexpr uint32_t kTickMs = 16;
    // Frames up to this far apart (four a second) keep the page's time whole.
    static constexpr uint32_t kMaxCatchUpMs = 250;

    void Restart() { m_started = false; }

    template <class Tick> void Advance(uint32_t nowMs, Tick tick)
    {
        if (!m_started) {
            m_started = true;
            m_lastTickMs = nowMs;
            return;
        }
        if (nowMs - m_lastTickMs > kMaxCatchUpMs)
            m_lastTickMs = nowMs - kMaxCatchUpMs;
        while (nowMs - m_lastTickMs > kTickMs) {
            tick();
            m_lastTickMs += kTickMs;
        }
    }

private:
    uint32_t m_lastTickMs = 0;
    bool m_started = false;
};

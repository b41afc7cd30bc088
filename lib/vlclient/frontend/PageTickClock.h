// The 16 ms ticks a front-end page runs on its own clock, caught up frame by frame.
#pragma once

#include <cstdint>

// The first frame after a restart only starts the clock; a frame more than 100 ms after the last tick only
// records the time; otherwise every whole 16 ms step since the last tick runs. Unsigned differences stay
// right across the timer's 32-bit wrap.
class PageTickClock {
public:
    static constexpr uint32_t kTickMs = 16;
    static constexpr uint32_t kMaxGapMs = 100;

    void Restart() { m_started = false; }

    template <class Tick> void Advance(uint32_t nowMs, Tick tick)
    {
        if (!m_started) {
            m_started = true;
            m_lastTickMs = nowMs;
        } else if (nowMs - m_lastTickMs > kMaxGapMs) {
            m_lastTickMs = nowMs;
        } else {
            while (nowMs - m_lastTickMs > kTickMs) {
                tick();
                m_lastTickMs += kTickMs;
            }
        }
    }

private:
    uint32_t m_lastTickMs = 0;
    bool m_started = false;
};

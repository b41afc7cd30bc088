// The world time stamp that messages carry: ticks since the clock was started, wrapping at 2^bits - 1.
#pragma once

#include <cstdint>

class MessageClock {
public:
    // bits: width of the stamp on the wire; ticksPerSecond: its rate. The world client uses 10 and 30.
    MessageClock(unsigned bits, unsigned ticksPerSecond);

    // Starts counting from nowMs (timer milliseconds).
    void Start(uint32_t nowMs);

    // The stamp at nowMs: elapsed milliseconds times ticks per millisecond, rounded, modulo 2^bits - 1.
    uint32_t GetTimeStamp(uint32_t nowMs) const;

    unsigned GetBits() const { return m_bits; }

private:
    unsigned m_bits;
    float m_ticksPerMs; // rate x 0.001 rounded once to float: 30 gives float(0.03), not 30.0f x 0.001f
    uint32_t m_wrap;
    uint32_t m_startMs = 0;
};

// The world time stamp that messages carry.
#include "messages/MessageClock.h"

#include <cmath>

// Turns elapsed timer milliseconds into a wrapping stamp: GetTimeStamp counts from the value Start
// stored, or from 0 before any Start. m_wrap is 1023 for 10 bits; from 32 bits on the shift would
// be undefined and is skipped.
MessageClock::MessageClock(unsigned bits, unsigned ticksPerSecond)
    : m_bits(bits), m_ticksPerMs(static_cast<float>(ticksPerSecond * 0.001)),
      m_wrap(bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u)
{
}

void MessageClock::Start(uint32_t nowMs)
{
    m_startMs = nowMs;
}

uint32_t MessageClock::GetTimeStamp(uint32_t nowMs) const
{
    const uint32_t elapsed = nowMs - m_startMs;
    // With float(0.03) per ms, 50 ms gives 1.49999997 ticks, so adding 0.5 still floors to 1, not
    // 2.
    const double ticks = std::floor(static_cast<double>(elapsed) * static_cast<double>(m_ticksPerMs) + 0.5);
    // m_wrap is 0 only for a width of 0 bits, where the modulo below would divide by zero.
    if (m_wrap == 0)
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(ticks) % m_wrap);
}

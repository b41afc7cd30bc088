// Monotonic clock readings in milliseconds and nanoseconds, and the processor's cycle counter.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary fixed point; never goes backwards. Wraps like a 32-bit tick count.
uint32_t TickCountMs();

// Nanoseconds since an arbitrary fixed point; never goes backwards.
uint64_t MonotonicNs();

// The processor's time-stamp counter where the processor has one, else the monotonic clock in nanoseconds.
uint64_t CycleCount();

// True when CycleCount reads the processor's time-stamp counter.
bool HasCycleCounter();

// Sleeps the calling thread for the given number of milliseconds (0 yields).
void SleepMs(uint32_t ms);

} // namespace platform

// The transport's 64-bit millisecond clock, widened from a 32-bit tick count.
#pragma once

#include <cstdint>

// A source of 32-bit millisecond ticks; the platform's tick count unless a test installs its own.
using TransportTickSource = uint32_t (*)();

// Installs the tick source (null restores the platform's) and restarts the widening, so that readings taken
// from the new source begin with a high word of 0. Returns the previous source.
TransportTickSource SetTransportTickSource(TransportTickSource source);

// The current reading: the tick count with a process-wide high word that advances when the tick count is
// more than 1,000,000 ms below the previous reading (it wrapped).
uint64_t GetTransportClock();

// Milliseconds from `from` to `to`, 0 when `to` is earlier, capped at 2,000,000,000.
int64_t TransportElapsed(uint64_t from, uint64_t to);

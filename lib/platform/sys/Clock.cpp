// Monotonic clock readings over clock_gettime and the x86 time-stamp counter.
#include "platform/sys/Clock.h"

#include <ctime>
#include <sched.h>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace platform {

// Every reading of time rests on CLOCK_MONOTONIC, which setting the wall clock doesn't move:
// TickCountMs scales it to milliseconds, and CycleCount falls back on it without a time-stamp
// counter.
uint64_t MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

uint32_t TickCountMs()
{
    return static_cast<uint32_t>(MonotonicNs() / 1000000ull);
}

bool HasCycleCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    return (d & (1u << 4)) != 0; // TSC feature bit
#else
    return false;
#endif
}

uint64_t CycleCount()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasTsc = HasCycleCounter();
    if (hasTsc)
        return __rdtsc();
#endif
    return MonotonicNs();
}

void SleepMs(uint32_t ms)
{
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted nanosleep writes the time still left into ts, so the next round sleeps only
    // the remainder. 1500 ms starts as 1 s and 500000000 ns.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

} // namespace platform

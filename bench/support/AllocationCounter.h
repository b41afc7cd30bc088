// Counts heap allocations for benchmarks that report allocations per frame. The counting operator new and
// delete are AllocationCounter.cpp beside this header, linked into every benchmark program whose sources include
// it.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_support {

inline std::atomic<long> g_allocations{0};

// Allocations made so far by the whole program.
inline long AllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

} // namespace bench_support

// The program's heap allocations so far, under the name the frame benchmarks read around the work they measure.
// The counting operator new and delete are support/AllocationCounter.cpp, linked into every benchmark program
// whose sources include this header or support/AllocationCounter.h.
#pragma once

#include "support/AllocationCounter.h"

inline std::atomic<long>& g_heapAllocations = bench_support::g_allocations;

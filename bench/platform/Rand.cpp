// Cost of one draw from the process-wide random sequence.
#include "platform/sys/Rand.h"

#include <benchmark/benchmark.h>

static void BM_Rand(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::Rand());
}
BENCHMARK(BM_Rand);

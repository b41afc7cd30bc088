// Cost of a logging call that the device's threshold drops, against one that is formatted and written.
#include "utils/StandardLogDevices.h"

#include <benchmark/benchmark.h>

static void BM_LogBelowThreshold(benchmark::State& state)
{
    NullLogDevice device;
    device.SetThreshold(LOG_ERROR);
    int value = 0;
    for (auto _ : state)
        LogDevice::Log(&device, LOG_DEBUG, "Bench", "Run", "value %d of %s", ++value, "text");
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_LogBelowThreshold);

static void BM_LogWritten(benchmark::State& state)
{
    NullLogDevice device;
    int value = 0;
    for (auto _ : state)
        LogDevice::Log(&device, LOG_ERROR, "Bench", "Run", "value %d of %s", ++value, "text");
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_LogWritten);

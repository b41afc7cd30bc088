// Throughput of scheduling and firing timed events with many pending, and the cost of cancelling.
#include "utils/EventScheduler.h"

#include <benchmark/benchmark.h>

namespace {

class Sink : public EventOwner {
public:
    bool OnEvent(uint32_t, ScheduledEvent*) override { return true; }
};

// Keeps the given number of events pending, spread over 100 owners as game objects hold them; every step
// schedules one more and fires the earliest.
void BM_EventSchedulerSteadyFlow(benchmark::State& state)
{
    const uint32_t pending = static_cast<uint32_t>(state.range(0));
    EventScheduler scheduler(0);
    Sink owners[100];
    for (uint32_t i = 0; i < pending; ++i)
        scheduler.Schedule(0, i + 1, 0, 0, nullptr, &owners[i % 100]);
    uint32_t now = 0;
    for (auto _ : state) {
        scheduler.Schedule(0, pending, 0, 0, nullptr, &owners[now % 100]);
        scheduler.RunUntil(++now + 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventSchedulerSteadyFlow)->Arg(100)->Arg(10000);

// Schedules and cancels an event on an owner that already has a few pending.
void BM_EventSchedulerCancel(benchmark::State& state)
{
    EventScheduler scheduler(0);
    Sink owner;
    for (int i = 0; i < 8; ++i)
        scheduler.Schedule(0, 1000000, 0, 0, nullptr, &owner);
    uint32_t now = 0;
    for (auto _ : state) {
        scheduler.Cancel(scheduler.Schedule(0, 1, 0, 0, nullptr, &owner));
        scheduler.RunUntil(++now + 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventSchedulerCancel);

} // namespace

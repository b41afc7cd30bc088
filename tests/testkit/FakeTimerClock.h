// A timer clock that tests move by hand: ticks, cycles and the calendar advance only when told.
#pragma once

#include "utils/TimerClock.h"

#include <vector>

namespace testkit {

class FakeTimerClock final : public TimerClock {
public:
    int64_t ticks = 0;
    int64_t ticksPerSecond = 1000;
    bool hasCycleCounter = true;
    uint64_t cycles = 0;
    // Cycles counted per second of sleeping.
    uint64_t cyclesPerSecond = 0;
    int64_t calendarSeconds = 1000000000;
    std::vector<uint32_t> sleeps;

    int64_t ReadTicks() override { return ticks; }
    int64_t TicksPerSecond() override { return ticksPerSecond; }
    bool HasCycleCounter() override { return hasCycleCounter; }
    uint64_t ReadCycles() override { return cycles; }
    void Sleep(uint32_t milliseconds) override
    {
        sleeps.push_back(milliseconds);
        ticks += ticksPerSecond * milliseconds / 1000;
        cycles += cyclesPerSecond / 1000 * milliseconds;
    }
    int64_t CalendarSeconds() override { return calendarSeconds; }
};

} // namespace testkit

// The timer's hardware over the platform clock.
#include "utils/TimerClock.h"

#include "platform/sys/Clock.h"

#include <ctime>

namespace {

// Adapts the platform's clock functions to the TimerClock interface through one shared object
// without data of its own. Ticks are nanoseconds, hence the fixed rate of a billion per second.
// Calendar seconds come from the separate system time.
class SystemClock final : public TimerClock {
public:
    int64_t ReadTicks() override { return static_cast<int64_t>(platform::MonotonicNs()); }
    int64_t TicksPerSecond() override { return 1000000000; }
    bool HasCycleCounter() override { return platform::HasCycleCounter(); }
    uint64_t ReadCycles() override { return platform::CycleCount(); }
    void Sleep(uint32_t milliseconds) override { platform::SleepMs(milliseconds); }
    int64_t CalendarSeconds() override { return static_cast<int64_t>(std::time(nullptr)); }
};

} // namespace

TimerClock& SystemTimerClock()
{
    // Built on first use and kept until the program exits, so timers can hold on to the reference.
    static SystemClock clock;
    return clock;
}

// Tests of the timer over a hand-driven clock.
#include "utils/Timer.h"

#include "testkit/FakeTimerClock.h"

#include <gtest/gtest.h>

using testkit::FakeTimerClock;

TEST(Timer, MillisecondsTruncateStartAndCurrentSeparately)
{
    struct Case {
        int64_t ticksPerSecond, start, current;
        uint32_t expected;
    };
    // In the second row, 4 ticks at 3 per second are 1333 ms and 2 ticks are 666 ms. In the last
    // row, ticks times 1000 would be 10^21, beyond 64 bits, so multiplying first cannot work.
    const Case cases[] = {
        {1000, 0, 1500, 1500},
        {3, 2, 4, 667},             // 1333 - 666, not (4 - 2) * 1000 / 3 = 666
        {1000000000, 0, 999999, 0}, // below one millisecond
        {1000000000, 1000000000000000000, 1000000005000000000, 5000}, // long uptime, no overflow
    };
    for (const Case& c : cases) {
        FakeTimerClock clock;
        clock.ticksPerSecond = c.ticksPerSecond;
        // The start is taken when the timer is built, so the counter has to be set before that.
        clock.ticks = c.start;
        Timer timer(clock);
        clock.ticks = c.current;
        timer.Update();
        EXPECT_EQ(timer.GetMilliseconds(), c.expected) << c.ticksPerSecond << " " << c.current;
    }
}

TEST(Timer, CalendarTimeFollowsWholeSecondsAndFrameTimeStartsAtZero)
{
    FakeTimerClock clock;
    clock.calendarSeconds = 2000;
    Timer timer(clock);
    EXPECT_EQ(timer.GetCalendarTime(), 2000);
    EXPECT_EQ(timer.GetFrameSeconds(), 0.0f);
    // At the 1000 ticks per second this clock starts with, 2999 ticks hold two whole seconds, so
    // the calendar moves from 2000 to 2002.
    clock.ticks = 2999;
    timer.Update();
    EXPECT_EQ(timer.GetCalendarTime(), 2002);
    timer.SetFrameSeconds(0.1f);
    EXPECT_FLOAT_EQ(timer.GetFrameSeconds(), 0.1f);
}

TEST(Timer, CountNeverGoesBack)
{
    FakeTimerClock clock;
    clock.ticks = 10000;
    Timer timer(clock);
    clock.ticks = 15000;
    timer.Update();
    EXPECT_EQ(timer.GetMilliseconds(), 5000u);

    // The counter runs back below the start: the start moves there and this frame adds nothing.
    clock.ticks = 2000;
    timer.Update();
    EXPECT_EQ(timer.GetMilliseconds(), 5000u);
    // Counting goes on from the moved start: 2300 - 2000 adds 300 to the 5000 kept.
    clock.ticks = 2300;
    timer.Update();
    EXPECT_EQ(timer.GetMilliseconds(), 5300u);

    // A recording's clock replaces the count; updates continue from it.
    timer.SetMilliseconds(100);
    // 100 ticks have passed since the update at 2300, and they are added to the count just set.
    clock.ticks = 2400;
    timer.Update();
    EXPECT_EQ(timer.GetMilliseconds(), 200u);
}

TEST(Timer, ElapsedCountWrapsAtAllOnesWithoutGoingBack)
{
    FakeTimerClock clock;
    Timer timer(clock);
    clock.ticks = 4294967294;
    timer.Update();
    EXPECT_EQ(timer.GetMilliseconds(), 4294967294u);
    // The count wraps at 2^32 - 1, so 2^32 ticks leave 1. That is below the previous count, so
    // this frame adds nothing, and the next tick adds 1 again.
    clock.ticks = 4294967296; // elapsed count 1 after the wrap
    timer.Update();
    EXPECT_EQ(timer.GetMilliseconds(), 4294967294u);
    clock.ticks = 4294967297;
    timer.Update();
    EXPECT_EQ(timer.GetMilliseconds(), 4294967295u);
}

TEST(Timer, WithoutCounterTheTimerStandsStill)
{
    FakeTimerClock clock;
    // A rate of zero cannot be divided by, so calibration fails and updates leave the count at 0.
    clock.ticksPerSecond = 0;
    Timer timer(clock);
    EXPECT_FALSE(timer.Calibrate());
    clock.ticks = 5000;
    timer.Update();
    EXPECT_EQ(timer.GetMilliseconds(), 0u);
}

TEST(Timer, CounterRateIsMeasuredOnceOverTenMilliseconds)
{
    FakeTimerClock clock;
    clock.cyclesPerSecond = 2400000000;
    Timer timer(clock);
    // An interval of zero gives 0 before the first measurement; further down, the same call
    // returns the rate found by then.
    EXPECT_EQ(timer.MeasureTickRate(0), 0u);
    EXPECT_DOUBLE_EQ(timer.GetCounterMHz(), 2400.0);
    EXPECT_DOUBLE_EQ(timer.GetCounterMHz(), 2400.0);
    // Both GetCounterMHz calls together cost a single 10 ms sleep, so the second one uses the
    // stored rate.
    EXPECT_EQ(clock.sleeps, std::vector<uint32_t>{10});
    EXPECT_EQ(timer.MeasureTickRate(0), 2400000000u);

    clock.cyclesPerSecond = 3000000000;
    // An explicit interval measures again and replaces the stored rate, as the 3000 MHz below
    // shows.
    EXPECT_EQ(timer.MeasureTickRate(200), 3000000000u);
    EXPECT_DOUBLE_EQ(timer.GetCounterMHz(), 3000.0);
}

TEST(Timer, NoCycleCounterMeasuresZero)
{
    FakeTimerClock clock;
    clock.hasCycleCounter = false;
    Timer timer(clock);
    EXPECT_EQ(timer.MeasureTickRate(10), 0u);
    // Without a cycle counter the call returns before sleeping.
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST(Timer, InstanceIsBuiltOnTheChosenClockUntilDestroyed)
{
    FakeTimerClock clock;
    // The clock has to be chosen before the first Instance call, which builds the timer on it.
    Timer::SetInstanceClock(&clock);
    Timer* timer = Timer::Instance();
    EXPECT_EQ(Timer::Instance(), timer);
    clock.ticks = 42;
    timer->Update();
    EXPECT_EQ(timer->GetMilliseconds(), 42u);
    Timer::Destroy();
    // A second Destroy with no instance left must do no harm.
    Timer::Destroy();
    // The clock is local to this test, so the static pointer to it must be cleared before the test
    // returns.
    Timer::SetInstanceClock(nullptr);
}

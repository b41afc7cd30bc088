// Deadline timers on a hand-driven main clock: order of firing, re-arming, stopping, the remaining time and
// deadlines across the wrap of the 32-bit millisecond count.
#include "vlclient/game/DeadlineTimer.h"

#include "testkit/FakeTimerClock.h"
#include "utils/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes its name into a shared journal when it fires; re-arms itself when given a period.
class NamedTimer final : public DeadlineTimer {
public:
    // The journal is held by reference, so it has to outlive the timer. The fixture's vector does,
    // since the timers are local to each test.
    NamedTimer(std::vector<std::string>& journal, std::string name)
        : m_journal(journal), m_name(std::move(name))
    {
    }
    // This replaces the base class's expiry, which deletes the timer, so a NamedTimer can live on
    // the stack.
    void OnExpired() override
    {
        m_journal.push_back(m_name);
        // Starting again from inside the callback requires the processing loop to cope with a
        // timer that rejoins the list as it fires.
        if (period != 0)
            Start(period);
    }
    int32_t period = 0;

private:
    std::vector<std::string>& m_journal;
    std::string m_name;
};

class DeadlineTimerTest : public testing::Test {
protected:
    DeadlineTimerTest()
    {
        // The clock is set before the instance is created. Destroying any earlier instance first
        // makes the new one use the fake clock.
        Timer::SetInstanceClock(&clock);
        Timer::Destroy();
        Timer::Instance();
    }
    ~DeadlineTimerTest() override
    {
        // The instance goes before the fake clock it uses is destroyed with the fixture.
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }
    // Sets the main clock's count directly, as a long-running client reaches it.
    static void SetNow(uint32_t ms) { Timer::Instance()->SetMilliseconds(ms); }
    static void Advance(uint32_t ms) { SetNow(Timer::Instance()->GetMilliseconds() + ms); }

    testkit::FakeTimerClock clock;
    std::vector<std::string> fired;
};

TEST_F(DeadlineTimerTest, ZeroAndNegativeDelaysExpireAtTheNextProcessing)
{
    NamedTimer zero(fired, "zero"), negative(fired, "negative"), later(fired, "later");
    // Delays of 0 and below are due without the clock moving, whereas a delay of 1 ms leaves its
    // timer armed.
    zero.Start(0);
    negative.Start(-5);
    later.Start(1);
    DeadlineTimer::ProcessExpired();
    EXPECT_EQ(fired, (std::vector<std::string>{"negative", "zero"}));
    EXPECT_FALSE(zero.IsArmed());
    EXPECT_TRUE(later.IsArmed());
}

TEST_F(DeadlineTimerTest, EqualDeadlinesFireInReverseOrderOfTheirStarts)
{
    NamedTimer a(fired, "a"), b(fired, "b"), c(fired, "c");
    a.Start(100);
    b.Start(100);
    c.Start(100);
    // Nothing is due at 99 ms. At 100 ms all three are, and the latest started fires first.
    Advance(99);
    DeadlineTimer::ProcessExpired();
    EXPECT_TRUE(fired.empty());
    Advance(1);
    DeadlineTimer::ProcessExpired();
    EXPECT_EQ(fired, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(DeadlineTimerTest, RestartMovesTheTimerAndItFiresOnce)
{
    NamedTimer moved(fired, "moved"), other(fired, "other");
    moved.Start(10);
    other.Start(20);
    // The second start replaces the deadline of 10 with 30, so at 25 only the other timer fires.
    // At 35 this one does, and processing again adds nothing.
    moved.Start(30);
    Advance(25);
    DeadlineTimer::ProcessExpired();
    EXPECT_EQ(fired, (std::vector<std::string>{"other"}));
    Advance(10);
    DeadlineTimer::ProcessExpired();
    DeadlineTimer::ProcessExpired();
    EXPECT_EQ(fired, (std::vector<std::string>{"other", "moved"}));
}

TEST_F(DeadlineTimerTest, StopAndRemainingTime)
{
    NamedTimer timer(fired, "t");
    // An unarmed timer reports the largest 32-bit signed value.
    EXPECT_EQ(timer.TimeRemaining(), 2147483647);
    timer.Start(500);
    Advance(200);
    EXPECT_EQ(timer.TimeRemaining(), 300);
    // The clock is now at 600, past the deadline of 500, and the remainder is held at 0 instead of
    // going to -100.
    Advance(400);
    EXPECT_EQ(timer.TimeRemaining(), 0) << "passed but not yet processed";
    timer.Stop();
    EXPECT_FALSE(timer.IsArmed());
    EXPECT_EQ(timer.GetDeadline(), 0);
    DeadlineTimer::ProcessExpired();
    EXPECT_TRUE(fired.empty());

    // At 1234 a cleared deadline of 0 must not be read as a time already passed.
    SetNow(1234);
    timer.Stop(); // not armed: only the deadline is cleared
    EXPECT_EQ(timer.GetDeadline(), 0);
    EXPECT_EQ(timer.TimeRemaining(), 2147483647);
}

TEST_F(DeadlineTimerTest, ATimerThatRearmsItselfFiresOncePerPeriod)
{
    NamedTimer tick(fired, "tick");
    tick.period = 1000;
    tick.Start(1000);
    // 100 frames of 50 ms make 5000 ms, so a period of 1000 expires five times.
    for (int frame = 0; frame < 100; ++frame) { // 5 s of frames at 50 ms
        Advance(50);
        DeadlineTimer::ProcessExpired();
    }
    EXPECT_EQ(fired.size(), 5u);
    EXPECT_TRUE(tick.IsArmed());
}

TEST_F(DeadlineTimerTest, DeadlinesAcrossTheClockWrapKeepTheirOrder)
{
    SetNow(0xFFFFFF00u); // 256 ms before the count wraps
    NamedTimer beforeWrap(fired, "before"), afterWrap(fired, "after"), farAfter(fired, "far");
    // The timers start in the reverse of their due order, so the firing order comes from the
    // deadlines. A deadline 300 ms ahead wraps to the count 44, which a plain unsigned comparison
    // would take as long past.
    farAfter.Start(1000);
    afterWrap.Start(300);
    beforeWrap.Start(200);
    EXPECT_EQ(afterWrap.TimeRemaining(), 300);
    // The count is 6 ms short of the wrap, and only the 200 ms deadline has passed.
    Advance(250);
    DeadlineTimer::ProcessExpired();
    EXPECT_EQ(fired, (std::vector<std::string>{"before"}));
    Advance(100); // the count has wrapped to 94
    EXPECT_LT(Timer::Instance()->GetMilliseconds(), 1000u);
    DeadlineTimer::ProcessExpired();
    EXPECT_EQ(fired, (std::vector<std::string>{"before", "after"}));
    // 350 ms have gone by in all, leaving 1000 - 350 = 650 across the wrap.
    EXPECT_EQ(farAfter.TimeRemaining(), 650);
}

TEST_F(DeadlineTimerTest, ABaseTimerDeletesItselfAndADestroyedTimerLeavesTheList)
{
    // It must come from new, because the base class's expiry deletes it.
    DeadlineTimer* oneShot = new DeadlineTimer; // deleted by its own expiry (checked under ASan)
    oneShot->Start(5);
    {
        NamedTimer gone(fired, "gone");
        // This would be due at 1 ms, but its destructor takes it off the list at the end of the
        // block, so processing at 10 ms never reaches the dead object.
        gone.Start(1);
    }
    NamedTimer kept(fired, "kept");
    kept.Start(10);
    Advance(10);
    DeadlineTimer::ProcessExpired();
    EXPECT_EQ(fired, (std::vector<std::string>{"kept"}));
}

} // namespace

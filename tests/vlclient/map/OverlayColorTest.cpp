// Overlay colours on a game clock the test moves: constant colours, blinking, pulsing, loops and the keys
// set again every frame.
#include "vlclient/map/OverlayColor.h"

#include "testkit/FakeTimerClock.h"
#include "utils/Timer.h"

#include <gtest/gtest.h>

namespace {

// Sets colours and key sequences on an overlay colour object and reads them back at chosen
// moments, so each expected value follows from the clock alone. The fixture puts a fake clock
// behind the shared timer and starts at 1000 ms. Moving the time does nothing by itself: the
// colour is worked out when a test calls Get, which is also where a finished animation is let go.
// The tests therefore set the time first, then read.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

class OverlayColorTest : public ::testing::Test {
protected:
    OverlayColorTest()
    {
        // The fake clock goes in before the old timer is destroyed, so the instance that At
        // reaches next is one set up after the switch.
        Timer::SetInstanceClock(&clock);
        Timer::Destroy();
        At(1000);
    }
    ~OverlayColorTest() override
    {
        // The timer goes first and the clock pointer is cleared after it. The clock is a member
        // that dies right after this body, and a pointer left behind would dangle into the next
        // test.
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }
    static void At(uint32_t milliseconds) { Timer::Instance()->SetMilliseconds(milliseconds); }

    testkit::FakeTimerClock clock;
};

TEST(OverlayColorMultiplyTest, ChannelsMultiplyOneByOneAndTruncate)
{
    const struct {
        uint32_t a, b, product;
    } cases[] = {{0xFFFFFFFF, 0x80402010, 0x80402010},
                 {0x80808080, 0x80808080, 0x40404040}, // 128 x 128 / 255 = 64.25
                 {0x01FF0000, 0xFEFF00FF, 0x00FF0000}, // 1 x 254 / 255 = 0.996
                 {0x12345678, 0x00000000, 0x00000000}};
    for (const auto& c : cases)
        EXPECT_EQ(MultiplyColors(c.a, c.b), c.product) << std::hex << c.a << " " << c.b;
}

TEST_F(OverlayColorTest, BlinkSwitchesAtOnceAndEndsOnTheLastKeysColour)
{
    OverlayColor color;
    EXPECT_EQ(color.Get(), 0xFFFFFFFFu);
    color.Blink(kRed, 100, kBlue, 50, 2);
    const struct {
        uint32_t at, expected;
    } moments[] = {{1000, kRed}, {1099, kRed},  {1100, kBlue}, {1149, kBlue},
                   {1150, kRed}, {1250, kBlue}, {1299, kBlue}};
    for (const auto& m : moments) {
        At(m.at);
        EXPECT_EQ(color.Get(), m.expected) << m.at;
    }
    EXPECT_FALSE(color.HasEnded());
    At(1300);
    EXPECT_TRUE(color.HasEnded()) << "two periods of 150 ms";
    EXPECT_EQ(color.Get(), kBlue);
    EXPECT_EQ(color.GetAnimation(), nullptr) << "dropped once read after its end";
}

TEST_F(OverlayColorTest, PulseInterpolatesFromTheSecondColourToTheFirstAndBack)
{
    OverlayColor color;
    // The midpoints are 255 x 50 / 100 = 127.5 in each channel, truncated to 0x7F.
    color.Pulse(0xFFFFFFFF, 100, 0x00000000, 100, 0);
    const struct {
        uint32_t at, expected;
    } moments[] = {{1000, 0x00000000}, {1050, 0x7F7F7F7F}, {1100, 0xFFFFFFFF},
                   {1150, 0x7F7F7F7F}, {1200, 0x00000000}, {1250, 0x7F7F7F7F}};
    for (const auto& m : moments) {
        At(m.at);
        EXPECT_EQ(color.Get(), m.expected) << m.at;
    }
    At(1000000);
    EXPECT_FALSE(color.HasEnded()) << "loops 0 never end";
}

TEST_F(OverlayColorTest, TheSameKeysEveryFrameKeepThePhaseAndNewKeysRestart)
{
    OverlayColor color;
    // Five calls with equal keys, at 1000 to 1080. A restart on each call would hold the pulse at
    // its first colour.
    for (uint32_t now = 1000; now <= 1080; now += 20) {
        At(now);
        color.Pulse(kRed, 100, kBlue, 100, 0);
    }
    ASSERT_NE(color.GetAnimation(), nullptr);
    EXPECT_EQ(color.GetAnimation()->startTime, 1000u);
    EXPECT_NE(color.Get(), kBlue) << "80 ms into the fade";

    color.Pulse(kBlue, 100, kRed, 100, 0);
    EXPECT_EQ(color.GetAnimation()->startTime, 1080u) << "other keys start now";
    EXPECT_EQ(color.Get(), kRed);

    At(1500);
    // The phase is time already run: 1500 - 50 = 1450.
    color.SetPhase(50);
    EXPECT_EQ(color.GetAnimation()->startTime, 1450u);
}

TEST_F(OverlayColorTest, KeysOfNoDurationEndAtOnceOnTheLastColour)
{
    OverlayColor color;
    const OverlayColor::Step steps[] = {{0, kRed}, {0, kBlue}};
    color.SetKeys(steps, 2, 0);
    EXPECT_EQ(color.GetAnimation(), nullptr);
    EXPECT_EQ(color.Get(), kBlue);
    color.SetKeys(steps, 0, 1);
    EXPECT_EQ(color.Get(), kBlue) << "no keys: nothing happens";
}

// Spans of millions of milliseconds interpolate without overflowing.
TEST_F(OverlayColorTest, ALongSpanInterpolatesExactly)
{
    OverlayColor color;
    const OverlayColor::Step fade[] = {{0, 0x00000000}, {10000000, 0xFFFFFFFF}};
    color.SetKeys(fade, 2, 1);
    At(1000 + 2500000);
    EXPECT_EQ(color.Get(), 0x3F3F3F3Fu) << "255 x 2,500,000 / 10,000,000 = 63.75";
    // 255 x 9,999,999 / 10,000,000 is just under 255 and truncates to 0xFE. The product,
    // 2,549,999,745, is already beyond a signed 32-bit integer.
    At(1000 + 9999999);
    EXPECT_EQ(color.Get(), 0xFEFEFEFEu);
}

TEST_F(OverlayColorTest, CopiesCarryTheAnimationAndSetDropsIt)
{
    OverlayColor color;
    color.Blink(kRed, 100, kBlue, 100, 0);
    OverlayColor copy(color);
    // 150 ms into a 200 ms period lies in the blue half, so the copy kept the start time too.
    At(1150);
    EXPECT_EQ(copy.Get(), kBlue);
    color.Set(0xFF00FF00);
    EXPECT_EQ(color.GetAnimation(), nullptr);
    EXPECT_EQ(color.Get(), 0xFF00FF00u);
    copy = color;
    EXPECT_EQ(copy.GetAnimation(), nullptr);
    EXPECT_EQ(copy.Get(), 0xFF00FF00u);
}

} // namespace

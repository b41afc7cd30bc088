// The game's effectors run by the UI manager tick by tick on a widget.
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIManager.h"
#include "vlclient/terminals/FlashOpacityEffector.h"
#include "vlclient/terminals/RepeatingLocationEffector.h"
#include "vlclient/terminals/WinkOnEffector.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test starts one effector on the fixture's widget, advances time by hand and reads the
// widget's properties back, so results depend on tick counts and not on real time.
class HUDEffectorsTest : public ::testing::Test {
protected:
    // The fixture holds its own reference on the heap-allocated widget from here until the
    // destructor, so an effector that ends or is cancelled cannot take the widget with it.
    HUDEffectorsTest() : widget(*new testkit::TestWidget) { widget.Attach(nullptr); }
    ~HUDEffectorsTest() override { widget.Detach(nullptr); }

    static void Tick()
    {
        // The clock moves first so that the step sees one tick elapsed. A tick is a sixtieth of a
        // second: a speed of 60 gives one pixel, a speed of 6 gives 0.1 of opacity.
        UIClock::Instance().Advance(1);
        UIManager::Instance().StepEffectors();
    }
    // This counts the whole manager's effectors, so it answers for a single one only while a test
    // runs them one at a time.
    static bool Running() { return UIManager::Instance().GetRunningEffectorCount() > 0; }
    // Ticks until the effector is done; the count, or -1 past the limit.
    static int TicksUntilDone(int limit)
    {
        // The check follows the tick, so the smallest result is 1, even when nothing was running
        // beforehand.
        for (int tick = 1; tick <= limit; ++tick) {
            Tick();
            if (!Running())
                return tick;
        }
        return -1;
    }

    // Declared before the widget, so the manager is set up first and torn down only after the
    // destructor body has released the widget.
    testkit::FreshUIManager fresh;
    testkit::TestWidget& widget;
};

TEST_F(HUDEffectorsTest, WinkOnWaitsForItsDelayThenMovesEveryQuantityAtItsSpeedWhateverItsSign)
{
    widget.SetOpacity(0.0f);
    widget.SetSize({10, 10});
    widget.SetLocation({0, 0});
    // Opacity 0.1 a tick, then one pixel a tick on the axes that move; negative speeds move all the same.
    UIManager::Instance().ExecuteEffector(
        new WinkOnEffector(1.0f, -6.0f, {10, 40}, {0, -60}, {0, 20}, {0, 60}, {0, 15}, {-60, -60}, 0.0625f),
        &widget);
    // The delay of 0.0625 s is 3.75 ticks, so four whole ticks pass without change and the fifth
    // is the first to move anything.
    for (int tick = 1; tick <= 4; ++tick) {
        Tick();
        EXPECT_EQ(widget.GetOpacity(), 0.0f) << tick;
    }
    Tick();
    EXPECT_NEAR(widget.GetOpacity(), 0.1f, 1e-6);
    EXPECT_EQ(widget.GetSize(), (UIPoint{10, 11}));
    EXPECT_EQ(widget.GetLocation(), (UIPoint{0, 1}));
    EXPECT_EQ(widget.GetScrollLocation(), (UIPoint{0, 1}));
    // The size has 29 pixels to go.
    EXPECT_EQ(TicksUntilDone(100), 29);
    EXPECT_EQ(widget.GetOpacity(), 1.0f);
    EXPECT_EQ(widget.GetSize(), (UIPoint{10, 40}));
    EXPECT_EQ(widget.GetLocation(), (UIPoint{0, 20}));
    EXPECT_EQ(widget.GetScrollLocation(), (UIPoint{0, 15}));
}

TEST_F(HUDEffectorsTest, WinkOnWithEveryTargetMetEndsOnItsFirstActiveTick)
{
    widget.SetOpacity(0.5f);
    widget.SetSize({10, 20});
    widget.SetLocation({3, 4});
    widget.SetScrollLocation({0, 0});
    UIManager::Instance().ExecuteEffector(
        new WinkOnEffector(0.5f, 1.0f, {10, 20}, {1, 1}, {3, 4}, {1, 1}, {0, 0}, {1, 1}, 0.0f), &widget);
    EXPECT_EQ(TicksUntilDone(5), 1);
}

TEST_F(HUDEffectorsTest, APulsingWinkOnSwingsBetweenItsTargetAndHalfOfItUntilCancelled)
{
    widget.SetOpacity(0.8f);
    widget.SetSize({1, 1});
    auto* wink = new WinkOnEffector(0.8f, 6.0f, {1, 1}, {}, {0, 0}, {}, {0, 0}, {}, 0.0f, true);
    UIManager::Instance().ExecuteEffector(wink, &widget);
    // At 0.1 a tick the swing from 0.8 to 0.4 and back takes 8 ticks, so 60 ticks hold about seven
    // returns to the top.
    float lowest = 1.0f;
    int tops = 0;
    for (int tick = 0; tick < 60; ++tick) {
        Tick();
        lowest = std::min(lowest, widget.GetOpacity());
        EXPECT_GE(widget.GetOpacity(), 0.4f - 1e-6f);
        EXPECT_LE(widget.GetOpacity(), 0.8f + 1e-6f);
        // The exact comparison relies on the effector landing on its target value rather than near
        // it.
        tops += widget.GetOpacity() == 0.8f ? 1 : 0;
    }
    EXPECT_NEAR(lowest, 0.4f, 1e-6);
    EXPECT_GT(tops, 2);
    ASSERT_TRUE(Running());
    UIManager::Instance().CancelEffector(wink, &widget);
    EXPECT_FALSE(Running());
}

TEST_F(HUDEffectorsTest, AFlashStaysWithinItsRangeAndEndsAfterItsTrips)
{
    struct Case {
        int32_t count;
        int trips;
    };
    // A count of 1 gives one trip to full opacity and a count of 3 gives two.
    for (const Case& c : {Case{1, 1}, Case{3, 2}}) {
        widget.SetOpacity(0.8f);
        // Amplitude 0.5 is cut to 0.2; 0.1 a tick.
        UIManager::Instance().ExecuteEffector(new FlashOpacityEffector(0.8f, 0.5f, 6.0f, c.count, false),
                                              &widget);
        int peaks = 0;
        float last = widget.GetOpacity();
        // The limit of 100 ticks turns a flash that never ends into a failed check below instead
        // of a hang.
        for (int tick = 0; tick < 100 && Running(); ++tick) {
            Tick();
            const float opacity = widget.GetOpacity();
            EXPECT_GE(opacity, 0.8f - 1e-6f);
            EXPECT_LE(opacity, 1.0f);
            // Only the step into full opacity counts, so staying there for several ticks is still
            // one peak.
            peaks += opacity == 1.0f && last != 1.0f ? 1 : 0;
            last = opacity;
        }
        EXPECT_FALSE(Running()) << c.count;
        EXPECT_EQ(peaks, c.trips) << c.count;
        EXPECT_NEAR(widget.GetOpacity(), 0.8f, 1e-6) << c.count;
    }
}

TEST_F(HUDEffectorsTest, ARepeatingSweepStartsOverOnArrivalUntilCancelled)
{
    widget.SetLocation({0, 10});
    auto* sweep = new RepeatingLocationEffector({0, 10}, {0, 0}, {0, 60});
    sweep->Attach(nullptr); // kept past the cancel
    UIManager::Instance().ExecuteEffector(sweep, &widget);
    int restarts = 0;
    for (int tick = 0; tick < 100; ++tick) {
        Tick();
        // The ten-pixel way at one pixel a tick brings the widget back to its start roughly every
        // ten ticks; asking for 8 in 100 leaves room for a tick spent on the restart.
        restarts += widget.GetLocation() == UIPoint{0, 10} ? 1 : 0;
    }
    EXPECT_GE(restarts, 8);
    ASSERT_TRUE(Running());
    UIManager::Instance().CancelEffector(sweep, &widget);
    EXPECT_FALSE(Running());

    // The clone is made after the cancel, which is why the test needed its own reference on the
    // sweep; the copy must carry the target along.
    UIBaseObject* copy = sweep->Clone();
    copy->Attach(nullptr);
    UIString target;
    ASSERT_TRUE(copy->GetProperty("TargetLocation", target));
    EXPECT_EQ(target, u"0,0");
    copy->Detach(nullptr);
    sweep->Detach(nullptr);
}

} // namespace

// Effector tests: each effector stepped tick by tick on a widget, with the manager removing finished pairs.
#include "ui/core/UIEffectors.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIManager.h"
#include "ui/core/UINamespace.h"

#include <gtest/gtest.h>

using testkit::TestWidget;

namespace {

// The widget lives on the heap and is held through a null-owner reference. The destructor body
// gives that back before the members are destroyed, so the widget is released while the fresh
// manager still exists.
class UIEffectorsTest : public ::testing::Test {
protected:
    UIEffectorsTest() : widget(*new TestWidget) { widget.Attach(nullptr); }
    ~UIEffectorsTest() override { widget.Detach(nullptr); }

    // One default-clock tick: the pixel effectors take their step, then the running pairs are stepped.
    static void Tick()
    {
        UIClock::Instance().Advance(1);
        UIManager::Instance().StepEffectors();
    }
    // Ticks until the effector has left the running list; the count, or -1 past the limit.
    static int TicksUntilDone(int limit)
    {
        for (int tick = 1; tick <= limit; ++tick) {
            Tick();
            if (UIManager::Instance().GetRunningEffectorCount() == 0)
                return tick;
        }
        return -1;
    }

    testkit::FreshUIManager fresh;
    TestWidget& widget;
};

} // namespace

TEST_F(UIEffectorsTest, OpacityFadesToItsTargetAndStops)
{
    auto* fade = new UIOpacityEffector;
    ASSERT_TRUE(fade->SetProperty("Speed", u"2"));
    ASSERT_TRUE(fade->SetProperty("TargetOpacity", u"0"));
    EXPECT_FALSE(fade->SetProperty("Speed", u"fast"));
    UIManager::Instance().ExecuteEffector(fade, &widget);
    const int ticks = TicksUntilDone(100);
    // Speed 2 is 2/60 of opacity a tick, so going from 1 to 0 takes 30 ticks. Float rounding may
    // leave a remainder that needs one more.
    EXPECT_GE(ticks, 30);
    EXPECT_LE(ticks, 31);
    // An exact comparison works because the last step lands on the target itself and not on an
    // accumulated sum.
    EXPECT_EQ(widget.GetOpacity(), 0.0f);
    // The reference that remains is the fixture's; the finished effector has given back its own.
    EXPECT_EQ(widget.GetReferenceCount(), 1);

    // Speed 0 ends on the first tick without a change; a negative speed still moves toward the target.
    auto* still = new UIOpacityEffector(1.0f, 0.0f);
    UIManager::Instance().ExecuteEffector(still, &widget);
    EXPECT_EQ(TicksUntilDone(5), 1);
    EXPECT_EQ(widget.GetOpacity(), 0.0f);
    auto* backwards = new UIOpacityEffector(0.5f, -6.0f); // 0.1 per tick
    UIManager::Instance().ExecuteEffector(backwards, &widget);
    Tick();
    EXPECT_NEAR(widget.GetOpacity(), 0.1f, 1e-6);
    // From 0.1 about four more steps reach 0.5, well inside the limit of ten.
    EXPECT_GT(TicksUntilDone(10), 0);
    EXPECT_EQ(widget.GetOpacity(), 0.5f);
}

TEST_F(UIEffectorsTest, OpacityOfTheBackgroundMovesItsAlphaByte)
{
    widget.SetBackgroundColor({10, 20, 30, 255});
    auto* fade = new UIOpacityEffector(0.0f, 30.0f); // 0.5 per tick
    ASSERT_TRUE(fade->SetProperty("Background", u"true"));
    UIManager::Instance().ExecuteEffector(fade, &widget);
    Tick();
    // Opacity falls from 1 to 0.5, and 255 * 0.5 = 127.5 rounds up to 128. The widget's own
    // opacity stays at 1.
    EXPECT_EQ(widget.GetBackgroundOpacityByte(), 128);
    EXPECT_EQ(widget.GetOpacity(), 1.0f);
}

TEST_F(UIEffectorsTest, ColourChannelsStepTowardTheTargetKeepingAlpha)
{
    widget.SetColor({0, 100, 200, 77});
    auto* tint = new UIColorEffector({10, 100, 193, 255}, 1.0f, false, false); // step round(4.25) = 4
    // The step is 255 * speed / 60, here 4.25 before rounding, and it is shared by all the
    // channels.
    ASSERT_EQ(tint->GetStep(), 4);
    UIManager::Instance().ExecuteEffector(tint, &widget);
    // Red goes 0, 4, 8 and then 10, because 12 would overshoot. Blue goes 200, 196 and then 193
    // instead of 192. Green starts on its target, and alpha keeps 77 although the target has 255.
    const std::vector<UIColor> expected{{4, 100, 196, 77}, {8, 100, 193, 77}, {10, 100, 193, 77}};
    for (const UIColor& colour : expected) {
        // Checked before every tick: channels that arrive early must not end the effector while
        // red is still on its way.
        ASSERT_EQ(UIManager::Instance().GetRunningEffectorCount(), 1);
        Tick();
        EXPECT_EQ(widget.GetColor(), colour);
    }
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 0);

    // Speed 0.1 gives step 0: finished at once, colour untouched.
    auto* slow = new UIColorEffector({255, 255, 255, 255}, 0.1f, false, false);
    // 255 * 0.1 / 60 = 0.425 rounds to 0, and with that step no channel could ever arrive.
    EXPECT_EQ(slow->GetStep(), 0);
    UIManager::Instance().ExecuteEffector(slow, &widget);
    Tick();
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 0);
    EXPECT_EQ(widget.GetColor(), (UIColor{10, 100, 193, 77}));
}

TEST_F(UIEffectorsTest, ColourBackgroundAndTintExcludeEachOther)
{
    UIColorEffector effector;
    UIString value;
    // Switching one flag on switches the other off, whichever was set first, so an effector writes
    // to one of the two at most.
    ASSERT_TRUE(effector.SetProperty("Background", u"true"));
    ASSERT_TRUE(effector.SetProperty("BackgroundTint", u"true"));
    ASSERT_TRUE(effector.GetProperty("Background", value));
    EXPECT_EQ(value, u"false");
    ASSERT_TRUE(effector.SetProperty("Background", u"true"));
    ASSERT_TRUE(effector.GetProperty("BackgroundTint", value));
    EXPECT_EQ(value, u"false");
    // Even when both constructor flags are set, the tint must not read back as on. A failed read
    // would pass as well.
    EXPECT_FALSE(UIColorEffector({}, 1.0f, true, true).GetProperty("BackgroundTint", value) &&
                 value == u"true");

    // Alpha 9 differs from the target's 0, so the check below can tell that alpha was left alone.
    // The widget's own colour must stay untouched too.
    widget.SetBackgroundTint({0, 0, 0, 9});
    auto* tint = new UIColorEffector({255, 0, 0, 0}, 60.0f, false, true); // step 255
    UIManager::Instance().ExecuteEffector(tint, &widget);
    Tick();
    EXPECT_EQ(widget.GetBackgroundTint(), (UIColor{255, 0, 0, 9}));
    EXPECT_EQ(widget.GetColor(), (UIColor{255, 255, 255, 255}));
}

TEST_F(UIEffectorsTest, RotationTurnsForeverAndWraps)
{
    auto* spin = new UIRotationEffector;
    // The period is in seconds: a full turn takes 2 * 60 = 120 ticks, so 60 ticks make half a
    // turn.
    ASSERT_TRUE(spin->SetProperty("Period", u"2"));
    EXPECT_TRUE(spin->HasDynamicProperty("Period"));
    UIManager::Instance().ExecuteEffector(spin, &widget);
    for (int tick = 0; tick < 60; ++tick)
        Tick();
    EXPECT_NEAR(widget.GetRotation(), 0.5f, 1e-4);
    // 60 + 61 = 121 ticks are one turn and 1/120 more. The looser tolerance allows for the
    // rounding gathered on the way.
    for (int tick = 0; tick < 61; ++tick)
        Tick();
    EXPECT_NEAR(widget.GetRotation(), 1.0f / 120.0f, 1e-3); // wrapped past a whole turn
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 1);

    // A period of 0 leaves the angle where it is.
    spin->SetPeriod(0.0f);
    const float before = widget.GetRotation();
    Tick();
    EXPECT_EQ(widget.GetRotation(), before);
    // A rotation does not end by itself on a widget, so the test takes it off.
    UIManager::Instance().CancelEffectors(&widget);
}

TEST_F(UIEffectorsTest, LocationStepsWholePixelsAndAnAxisTooSlowToMoveCountsAsArrived)
{
    widget.SetLocation(0, 0);
    // On x, 30 pixels a second are half a pixel a tick. On y the speed is 0, so y stays at 0 and
    // its target of 50 does not hold up the end.
    auto* move = new UILocationEffector({10, 50}, {30, 0});
    UIManager::Instance().ExecuteEffector(move, &widget);
    std::vector<int32_t> xs;
    for (int tick = 0; tick < 4; ++tick) {
        Tick();
        xs.push_back(widget.GetLocation().x);
    }
    EXPECT_EQ(xs.back(), 2); // one pixel every second tick
    EXPECT_EQ(widget.GetLocation().y, 0);
    // Eight pixels remain at two ticks each, about 16 ticks.
    EXPECT_GT(TicksUntilDone(30), 0);
    EXPECT_EQ(widget.GetLocation(), (UIPoint{10, 0}));
}

TEST_F(UIEffectorsTest, SizeAndScrollLocationEffectorsWriteTheirOwnValues)
{
    // The limit is below the target of 30,30, so the effector can't arrive and goes on running.
    widget.SetMaximumSize({20, 20});
    auto* grow = new UISizeEffector;
    ASSERT_TRUE(grow->SetProperty("TargetSize", u"30,30"));
    ASSERT_TRUE(grow->SetProperty("Speed", u"600,600")); // 10 pixels a tick
    UIManager::Instance().ExecuteEffector(grow, &widget);
    Tick();
    EXPECT_EQ(widget.GetSize(), (UIPoint{10, 10}));
    Tick();
    Tick();
    EXPECT_EQ(widget.GetSize(), (UIPoint{20, 20})); // the limit holds; it keeps trying
    // Needed before the scroll part: a size effector still running would keep TicksUntilDone from
    // seeing an empty list.
    UIManager::Instance().CancelEffectors(&widget);

    // 6000 a second is 100 a tick. The speed is positive while the target is negative, so the
    // direction comes from the target. The second step covers just the 20 that remain.
    auto* scroll = new UIScrollLocationEffector({-120, 0}, {6000, 60});
    UIManager::Instance().ExecuteEffector(scroll, &widget);
    Tick();
    EXPECT_EQ(widget.GetScrollLocation(), (UIPoint{-100, 0}));
    EXPECT_EQ(TicksUntilDone(5), 1);
    EXPECT_EQ(widget.GetScrollLocation(), (UIPoint{-120, 0}));
}

TEST_F(UIEffectorsTest, OneEffectorRunsOnSeveralTargetsAndCancellingWithoutTargetStopsTheFirst)
{
    auto& other = *new TestWidget;
    other.Attach(nullptr);
    auto* move = new UILocationEffector({100, 0}, {60, 0});
    // The test keeps its own reference because it uses the pointer again after pairs have been
    // cancelled.
    move->Attach(nullptr);
    UIManager::Instance().ExecuteEffector(move, &widget);
    UIManager::Instance().ExecuteEffector(move, &other);
    // Both targets move one pixel for this one tick: sharing the effector neither splits the step
    // nor doubles it.
    Tick();
    EXPECT_EQ(widget.GetLocation().x, 1);
    EXPECT_EQ(other.GetLocation().x, 1);
    // With a null target, the pair that was started first is the one that stops. The widget stays
    // at 1 while the other goes on to 2.
    UIManager::Instance().CancelEffector(move, nullptr);
    Tick();
    EXPECT_EQ(widget.GetLocation().x, 1);
    EXPECT_EQ(other.GetLocation().x, 2);
    UIManager::Instance().CancelEffectors(&other);
    move->Detach(nullptr);
    other.Detach(nullptr);

    // A target that is not a widget finishes every effector at once.
    auto* space = new UINamespace;
    // The list type is written out because the four pointers have different classes. The rotation
    // is the telling case, as on a widget it would keep running.
    for (UIEffector* effector : std::initializer_list<UIEffector*>{
             new UIOpacityEffector(0, 1), new UIColorEffector({}, 1, false, false), new UIRotationEffector(1),
             new UILocationEffector({1, 1}, {60, 60})})
        UIManager::Instance().ExecuteEffector(effector, space);
    Tick();
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 0);
}

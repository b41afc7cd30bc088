// The mission script's winks and flashes on a page loaded from markup, run by the UI manager's own ticks.
#include "vlclient/scripting/MissionScript.h"

#include "testkit/ui/FakeClock.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/FakeMissionScriptHost.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

// One UI tick of the manager's clock, in milliseconds (the manager counts 60 ticks a second).
constexpr uint32_t kTickMs = 17;

constexpr const char* kMarkup = "<Page name='Screen' Size='200,200'>"
                                "<Page name='Popup' Location='10,20' Size='40,40' Opacity='1'/>"
                                "<Page name='Faint' Location='0,100' Size='20,20' Opacity='0.6'/>"
                                "<Page name='Panel' Location='100,100' Size='50,50'>"
                                "<Image name='Icon' Size='10,10' BackgroundOpacity='0.8'/>"
                                "</Page>"
                                "<Namespace name='Things'/>"
                                "</Page>";

class MissionScriptHighlightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.uiManager = &UIManager::Instance();
        MissionScript::SetHost(&host);
        engine = MissionScript::Instance();
        UIObjectList tops;
        ASSERT_TRUE(loader.LoadFromBuffer(kMarkup, tops, false));
        screen = static_cast<UIPage*>(tops.front());
        UIManager::Instance().SetRootPage(screen);
        popup = Find("Popup");
        faint = Find("Faint");
        icon = Find("Panel.Icon");
        ASSERT_TRUE(popup && faint && icon);
        // Scrolled past its extent: the wink must carry the scroll along unclamped.
        popup->SetScrollLocation({3, 4});
    }
    void TearDown() override
    {
        // The effects give back what they hold before the page goes.
        engine->StopAllWinks();
        for (UIWidget* widget : {popup, faint, icon})
            engine->StopFlash(widget);
        MissionScript::Destroy();
        MissionScript::SetHost(nullptr);
        UIManager::Instance().SetRootPage(nullptr);
    }
    UIWidget* Find(const char* path) const
    {
        return static_cast<UIWidget*>(screen->GetObjectFromPath(path, UITypeWidget));
    }
    // Whole ticks of time through the manager's frame, as the game's frame runs it.
    void Run(uint32_t ticks)
    {
        for (uint32_t i = 0; i < ticks; ++i) {
            clock.Advance(kTickMs);
            UIManager::Instance().Update();
        }
    }
    static int Running() { return UIManager::Instance().GetRunningEffectorCount(); }

    testkit::FreshUIManager freshUI;
    testkit::FakeClock clock{1000};
    UILoader loader;
    UIPage* screen = nullptr;
    UIWidget* popup = nullptr;
    UIWidget* faint = nullptr;
    UIWidget* icon = nullptr;
    testkit::FakeMissionScriptHost host;
    MissionScript* engine = nullptr;
};

TEST_F(MissionScriptHighlightsTest, AWinkStartsCollapsedBelowItsPlaceWaitsItsDelayThenGrowsAndFadesIn)
{
    engine->WinkOnWidget(popup, 0.5f, false);
    ASSERT_EQ(engine->winks.size(), 1u);
    const auto check = [&](float opacity, UIPoint size, UIPoint location, UIPoint scroll, const char* when) {
        EXPECT_NEAR(popup->GetOpacity(), opacity, 0.02f) << when;
        EXPECT_EQ(popup->GetSize(), size) << when;
        EXPECT_EQ(popup->GetLocation(), location) << when;
        EXPECT_EQ(popup->GetScrollLocation(), scroll) << when;
    };
    // Three quarters of its height below, with no height and no opacity.
    check(0.0f, {40, 0}, {10, 50}, {3, 34}, "at once");
    Run(28);
    check(0.0f, {40, 0}, {10, 50}, {3, 34}, "in the delay");
    // The geometry arrives a quarter of a second after the delay, the opacity only a third of the way.
    Run(2 + 15 + 1);
    check(0.36f, {40, 40}, {10, 20}, {3, 4}, "a quarter second on");
    Run(30);
    check(1.0f, {40, 40}, {10, 20}, {3, 4}, "three quarters on");
    EXPECT_EQ(Running(), 0);
    // A finished wink is kept, and still restores when the script ends it.
    EXPECT_EQ(engine->winks.size(), 1u);
}

TEST_F(MissionScriptHighlightsTest, StoppingTheWinksPutsEveryWidgetBackAtOnceAndGivesBackItsReferences)
{
    const int popupReferences = popup->GetReferenceCount();
    engine->WinkOnWidget(popup, 0.0f, true);
    engine->WinkOnWidget(faint, 2.5f, true);
    Run(10);
    ASSERT_NE(popup->GetSize(), (UIPoint{40, 40}));
    ASSERT_EQ(Running(), 2);

    engine->StopAllWinks();
    EXPECT_TRUE(engine->winks.empty());
    EXPECT_EQ(Running(), 0);
    EXPECT_EQ(popup->GetReferenceCount(), popupReferences);
    const struct {
        UIWidget* widget;
        float opacity;
        UIPoint size, location, scroll;
    } expected[] = {{popup, 1.0f, {40, 40}, {10, 20}, {3, 4}}, {faint, 0.6f, {20, 20}, {0, 100}, {0, 0}}};
    for (const auto& e : expected) {
        EXPECT_FLOAT_EQ(e.widget->GetOpacity(), e.opacity) << e.widget->GetName();
        EXPECT_EQ(e.widget->GetSize(), e.size) << e.widget->GetName();
        EXPECT_EQ(e.widget->GetLocation(), e.location) << e.widget->GetName();
        EXPECT_EQ(e.widget->GetScrollLocation(), e.scroll) << e.widget->GetName();
    }
    // Nothing runs any more, and stopping again with nothing recorded changes nothing.
    Run(60);
    engine->StopAllWinks();
    EXPECT_FLOAT_EQ(popup->GetOpacity(), 1.0f);
    EXPECT_EQ(popup->GetSize(), (UIPoint{40, 40}));
}

TEST_F(MissionScriptHighlightsTest, APulsingWinkSwingsTheOpacityBetweenFullAndHalfUntilStopped)
{
    engine->WinkOnWidget(popup, 0.0f, true);
    float low = 1.0f;
    Run(50);
    for (int tick = 0; tick < 120; ++tick) {
        Run(1);
        low = std::min(low, popup->GetOpacity());
    }
    EXPECT_NEAR(low, 0.5f, 0.03f);
    EXPECT_EQ(Running(), 1);
    engine->StopAllWinks();
    EXPECT_FLOAT_EQ(popup->GetOpacity(), 1.0f);
}

TEST_F(MissionScriptHighlightsTest, AFlashPulsesTheOpacityDownToZeroAndBackAndEndsOnItsStart)
{
    // 0.6 flashed by -1 is clamped to pulse between 0.6 and 0; 3 counts make two pulses of half a second.
    engine->FlashWidget(faint, -1.0f, 0.5f, 3, false);
    float low = 1.0f, high = 0.0f;
    for (int tick = 0; tick < 90 && Running() > 0; ++tick) {
        Run(1);
        low = std::min(low, faint->GetOpacity());
        high = std::max(high, faint->GetOpacity());
    }
    EXPECT_EQ(Running(), 0);
    EXPECT_NEAR(low, 0.0f, 1e-5f);
    EXPECT_NEAR(high, 0.6f, 1e-5f);
    EXPECT_NEAR(faint->GetOpacity(), 0.6f, 1e-5f);
    // A flash that ended by itself keeps its entry until it is stopped.
    EXPECT_EQ(engine->flashingWidgets.count(faint), 1u);
    engine->StopFlash(faint);
    EXPECT_TRUE(engine->flashingWidgets.empty());
}

TEST_F(MissionScriptHighlightsTest, FlashingAWidgetAgainEndsTheFirstFlashAndRestoresItsValueFirst)
{
    engine->FlashWidget(faint, -1.0f, 0.5f, 16, false);
    Run(10);
    ASSERT_LT(faint->GetOpacity(), 0.5f);
    engine->FlashWidget(faint, -1.0f, 0.5f, 16, false);
    // The second flash starts from the restored value, not from where the first had got to.
    EXPECT_FLOAT_EQ(faint->GetOpacity(), 0.6f);
    EXPECT_EQ(engine->flashingWidgets.size(), 1u);
    EXPECT_EQ(Running(), 1);
    Run(10);
    engine->StopFlash(faint);
    EXPECT_FLOAT_EQ(faint->GetOpacity(), 0.6f);
    EXPECT_EQ(Running(), 0);
}

TEST_F(MissionScriptHighlightsTest, ABackgroundFlashPulsesTheBackgroundAndStoppingRestoresIt)
{
    engine->FlashWidget(icon, -1.0f, 0.5f, 16, true);
    Run(10);
    EXPECT_LT(icon->GetBackgroundOpacityByte(), 204);
    EXPECT_FLOAT_EQ(icon->GetOpacity(), 1.0f);
    engine->StopFlash(icon);
    EXPECT_EQ(icon->GetBackgroundOpacityByte(), 204); // 0.8 of 255
    EXPECT_EQ(Running(), 0);
}

TEST_F(MissionScriptHighlightsTest, WhatCannotFlashOrNeverFlashedIsLeftAlone)
{
    const int references = faint->GetReferenceCount();
    engine->FlashWidget(faint, -1.0f, 0.0f, 16, false); // a period of 0
    engine->FlashWidget(nullptr, -1.0f, 0.5f, 16, false);
    engine->StopFlash(faint); // never flashed
    engine->StopFlash(nullptr);
    engine->WinkOnWidget(nullptr, 0.5f, false);
    engine->WinkOnWidget(screen->GetChild("Things"), 0.5f, false); // not a widget
    EXPECT_TRUE(engine->flashingWidgets.empty());
    EXPECT_TRUE(engine->winks.empty());
    EXPECT_EQ(Running(), 0);
    EXPECT_FLOAT_EQ(faint->GetOpacity(), 0.6f);
    EXPECT_EQ(faint->GetReferenceCount(), references);
}

} // namespace

// The grief indicator on a small HUD page: points add up while it shows and start anew after its fade, the
// weapons lock counts down with its icon and ends with an almost immediate fade, and the empire picks the
// logo.
#include "vlclient/hud/HUDGriefIndicator.h"

#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/ReadProperty.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One frame's step. Durations in the tests are turned into whole numbers of these steps.
constexpr float kTick = 1.0f / 60.0f;

// Builds by hand the smallest widget tree the indicator can bind to: a root, the named page, and
// its icon and text. Init finds them by name, so the names are part of the setup.
struct HUDGriefIndicatorTest : testing::Test {
    HUDGriefIndicatorTest()
    {
        // The widgets are made with new and not deleted here; the destructor's Detach on the root
        // is the counterpart to this call.
        hud->Attach(nullptr);
        page->SetName("GriefIndicator");
        icon->SetName("GriefIcon");
        text->SetName("Text");
        page->AddChild(icon);
        page->AddChild(text);
        hud->AddChild(page);
        // Hidden on purpose, so that the first test can see Init show the page.
        page->SetVisible(false);
    }
    ~HUDGriefIndicatorTest() override { hud->Detach(nullptr); }

    // Frames of a 60th of a second, the effectors stepping with them.
    void Run(float seconds)
    {
        // Rounded because the float quotient may fall just below a whole number and truncation
        // would lose a frame. Run(2.9f) makes 174 frames.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kTick)); i < n; ++i) {
            // The indicator goes first, so a fade it starts is already there when the effectors
            // step in the same frame.
            grief.Update(kTick);
            UIManager::Instance().StepEffectors();
        }
    }
    std::string Text() const { return UIWideToNarrow(text->GetLocalText()); }
    std::string Icon() const { return testkit::Read(*icon, "SourceResource"); }

    // Declared before the widgets, so the manager is there when they are made.
    testkit::FreshUIManager fresh;
    UIPage* hud = new UIPage;
    UIPage* page = new UIPage;
    UIImage* icon = new UIImage;
    UIText* text = new UIText;
    HUDGriefIndicator grief;
};

TEST_F(HUDGriefIndicatorTest, PointsAddUpWhileShownFadeAfterThreeSecondsAndStartAnewLater)
{
    ASSERT_TRUE(grief.Init(hud));
    EXPECT_TRUE(page->IsVisible());
    EXPECT_EQ(page->GetOpacity(), 0.0f);

    grief.AddGrief(3);
    grief.SetEmpire(1);
    EXPECT_EQ(Text(), "+3");
    EXPECT_EQ(Icon(), "small_nc_logo");
    EXPECT_EQ(page->GetOpacity(), 1.0f) << "a transparent page jumps to full opacity";

    Run(1.0f);
    grief.AddGrief(2);
    EXPECT_EQ(Text(), "+5");
    // This is 3.9 seconds after the first hit. Full opacity therefore shows that the second hit
    // restarted the hold.
    Run(2.9f);
    EXPECT_EQ(page->GetOpacity(), 1.0f) << "held three seconds after the last change";
    Run(0.2f);
    EXPECT_LT(page->GetOpacity(), 1.0f) << "fading out";
    Run(1.0f);
    EXPECT_EQ(page->GetOpacity(), 0.0f);

    grief.AddGrief(4);
    EXPECT_EQ(Text(), "+4") << "a hit after the fade starts from its own points";
}

// The lock time is given in seconds and shown as minutes and seconds: 120 reads 02:00 and 119
// reads 01:59. While it runs it owns both the text and the icon.
TEST_F(HUDGriefIndicatorTest, TheLockCountsDownWithItsIconAndItsEndFadesAtOnce)
{
    ASSERT_TRUE(grief.Init(hud));
    grief.SetEmpire(0);
    grief.AddGrief(7);
    grief.SetLockTime(120);
    EXPECT_EQ(Text(), "02:00");
    EXPECT_EQ(Icon(), "grief_weapons_lock_icon");
    EXPECT_EQ(grief.GetGrief(), 0.0f) << "a lock clears the points";
    grief.SetLockTime(119);
    EXPECT_EQ(Text(), "01:59");
    grief.AddGrief(5);
    EXPECT_EQ(Text(), "01:59") << "no points count while locked";

    Run(0.5f);
    grief.SetLockTime(0);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(Icon(), "<none>") << "the icon is cleared";
    // Shorter than one frame of about 0.0167 seconds, so the single Update below uses it up and
    // the fade begins.
    EXPECT_FLOAT_EQ(grief.GetHoldTime(), 0.01f);
    Run(kTick);
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 1) << "the fade-out started";
    Run(1.0f);
    EXPECT_EQ(page->GetOpacity(), 0.0f);
}

TEST_F(HUDGriefIndicatorTest, WithoutItsPageTheIndicatorDoesNothing)
{
    // Renamed before Init, so the lookup fails. The later calls must then leave text and opacity
    // at their initial values.
    page->SetName("Other");
    EXPECT_FALSE(grief.Init(hud));
    grief.AddGrief(3);
    grief.SetLockTime(60);
    Run(0.1f);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(page->GetOpacity(), 1.0f);
}

} // namespace

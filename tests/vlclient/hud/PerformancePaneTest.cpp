// The performance page on the shipped markup: each bar shows its step's time over 80 ms, and the game
// controller's frame times its client-object update, physics step and object rendering on it.
#include "HUDHarness.h"

#include "testkit/ui/CapturingUILog.h"
#include "ui/widgets/UIProgressbar.h"
#include "vlclient/hud/PerformancePane.h"

#include <gtest/gtest.h>

namespace hudtest {
namespace {

class PerformancePaneTest : public HUDHarness {
protected:
    void SetUp() override
    {
        moreClasses = [this](HUDClasses& classes) {
            classes.performance = [this](HUD&) {
                auto made = std::make_unique<PerformancePane>([this] { return now; });
                pane = made.get();
                return made;
            };
        };
        HUDHarness::SetUp();
        EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
        ASSERT_NE(pane, nullptr);
    }
    UIProgressbar* Bar(const char* name) const
    {
        return Find<UIProgressbar>(std::string("Performance.") + name);
    }

    testkit::CapturingUILog log;
    PerformancePane* pane = nullptr;
    uint32_t now = 5000;
};

TEST_F(PerformancePaneTest, EachBarShowsItsStepOver80Milliseconds)
{
    ASSERT_EQ(pane->GetPage(), Find("Performance"));
    struct Case {
        PerformancePane::Bar bar;
        const char* widget;
        uint32_t start, milliseconds;
        float progress, shown;
    };
    for (const Case& c : {Case{PerformancePane::kPhysics, "Physics", 5000, 40, 0.5f, 0.5f},
                          Case{PerformancePane::kEngine3d, "Engine3d", 6000, 8, 0.1f, 0.1f},
                          // A long step keeps its value; the bar draws full.
                          Case{PerformancePane::kClientManager, "ClientManager", 7000, 100, 1.25f, 1.0f},
                          // The clock wrapping between the two still gives the elapsed time.
                          Case{PerformancePane::kPhysics, "Physics", 0xFFFFFFF0u, 40, 0.5f, 0.5f}}) {
        SCOPED_TRACE(c.widget);
        now = c.start;
        pane->Begin(c.bar);
        now = c.start + c.milliseconds;
        pane->End(c.bar);
        EXPECT_FLOAT_EQ(pane->GetProgress(c.bar), c.progress);
        EXPECT_FLOAT_EQ(Bar(c.widget)->GetProgress(), c.shown);
    }
}

TEST_F(PerformancePaneTest, ScopesTimeTheirStepAndAMissingPaneOrBarIsSkipped)
{
    now = 100;
    {
        const PerformanceScope timing(pane, PerformancePane::kEngine3d);
        now += 20;
    }
    EXPECT_FLOAT_EQ(Bar("Engine3d")->GetProgress(), 0.25f);
    {
        const PerformanceScope nothing(nullptr, PerformancePane::kEngine3d);
    }
    // Released with the HUD page, the bars are forgotten but still timed.
    pane->Release();
    pane->Begin(PerformancePane::kPhysics);
    now += 80;
    pane->End(PerformancePane::kPhysics);
    EXPECT_FLOAT_EQ(pane->GetProgress(PerformancePane::kPhysics), 1.0f);
    EXPECT_FLOAT_EQ(Bar("Physics")->GetProgress(), 0.0f);
}

} // namespace
} // namespace hudtest

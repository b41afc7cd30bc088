// The game controller's frame timed on the HUD's performance pane: its client-object update and physics
// step (also with no physics to step), and its rendering of the objects.
#include "../game/GameControllerFixture.h"

#include "ui/core/UIPage.h"
#include "vlclient/hud/PerformancePane.h"
#include "vlclient/shell/ViewState.h"

#include <gtest/gtest.h>

namespace gametest {
namespace {

class PerformanceGameTest : public GameControllerTest {
protected:
    PerformanceGameTest()
    {
        HUDClasses classes;
        // Every reading of the clock is 40 ms after the one before: a bracket of one step shows 0.5.
        classes.performance = [this](HUD&) {
            auto made = std::make_unique<PerformancePane>([this] { return now += 40; });
            pane = made.get();
            return made;
        };
        hud = std::make_unique<HUD>(std::move(classes));
        page->Attach(nullptr);
        hud->CreateWindows(page);
        parts.hud = hud.get();
        MakeGame();
    }
    ~PerformanceGameTest() override
    {
        game.reset();
        hud.reset();
        page->Detach(nullptr);
    }

    UIPage* page = new UIPage;
    std::unique_ptr<HUD> hud;
    PerformancePane* pane = nullptr;
    uint32_t now = 0;
};

TEST_F(PerformanceGameTest, TheFrameTimesTheObjectUpdateThePhysicsStepAndTheRendering)
{
    ASSERT_NE(pane, nullptr);
    game->Update(0.02f);
    EXPECT_FLOAT_EQ(pane->GetProgress(PerformancePane::kClientManager), 0.5f);
    EXPECT_FLOAT_EQ(pane->GetProgress(PerformancePane::kPhysics), 0.5f);
    EXPECT_FLOAT_EQ(pane->GetProgress(PerformancePane::kEngine3d), 0.0f);

    ViewState view;
    game->RenderObjects(view, 0.02f);
    EXPECT_FLOAT_EQ(pane->GetProgress(PerformancePane::kEngine3d), 0.5f);
}

} // namespace
} // namespace gametest

// The game's effector tags as the markup declares them: loaded through the UI controller's loader and run by
// the UI manager's ticks on the widgets whose events name them.
#include "testkit/vlclient/FakeVorlaneUIParts.h"
#include "testkit/vlclient/VorlaneUIFixture.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIWidget.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr const char* kEffects = R"(<Namespace name='Effects'>
  <WinkOnEffector name='Wink' DelaySeconds='0.0625' TargetOpacity='1' OpacitySpeed='-6' TargetSize='10,11'
    SizeSpeed='60,60' TargetLocation='0,0' LocationSpeed='0,0' TargetScroll='0,0' ScrollSpeed='0,0'/>
  <FlashOpacityEffector name='Flash' Speed='-30'/>
  <RepeatingLocationEffector name='Sweep' TargetLocation='0,2' Speed='0,60'/>
</Namespace>
<Page name='Boxes' Size='100,100'>
  <Page name='WinkBox' Visible='false' Size='10,10' Opacity='0' OnShowEffector='/Effects.Wink'/>
  <Page name='FlashBox' Visible='false' Size='10,10' Opacity='0' OnShowEffector='/Effects.Flash'/>
  <Page name='SweepBox' Visible='false' Size='10,10' OnShowEffector='/Effects.Sweep'/>
</Page>
)";

class EffectorMarkupTest : public testkit::VorlaneUIFixture {
protected:
    void SetUp() override
    {
        VorlaneUIFixture::SetUp();
        std::string root = testkit::kVorlaneRootMarkup;
        root.insert(root.rfind("</Page>"), kEffects);
        parts.files.Add("ui_root.ui", root);
        Make();
    }
    UIWidget* Box(const char* name) const
    {
        return static_cast<UIWidget*>(ui->FindObject(std::string("Boxes.") + name, UITypeWidget));
    }
    static void Tick()
    {
        UIClock::Instance().Advance(1);
        UIManager::Instance().StepEffectors();
    }
    static size_t Running() { return UIManager::Instance().GetRunningEffectorCount(); }
};

TEST_F(EffectorMarkupTest, TheTagsMakeTheGamesEffectors)
{
    const std::pair<const char*, const char*> tags[] = {
        {"Effects.Wink", "WinkOnEffector"},
        {"Effects.Flash", "FlashOpacityEffector"},
        {"Effects.Sweep", "RepeatingLocationEffector"},
    };
    for (const auto& [path, type] : tags) {
        UIBaseObject* effector = ui->FindObject(path, UITypeEffector);
        ASSERT_NE(effector, nullptr) << path;
        EXPECT_STREQ(effector->GetTypeName(), type);
    }
}

TEST_F(EffectorMarkupTest, AWinkFromMarkupWaitsForItsDelayThenMoves)
{
    UIWidget* box = Box("WinkBox");
    ASSERT_NE(box, nullptr);
    box->SetVisible(true);
    ASSERT_EQ(Running(), 1u);
    for (int tick = 1; tick <= 4; ++tick) {
        Tick();
        EXPECT_EQ(box->GetOpacity(), 0.0f) << tick;
    }
    Tick();
    EXPECT_NEAR(box->GetOpacity(), 0.1f, 1e-6); // the negative speed moves all the same
    EXPECT_EQ(box->GetSize(), (UIPoint{10, 11}));
    for (int tick = 0; tick < 20 && Running() > 0; ++tick)
        Tick();
    EXPECT_EQ(Running(), 0u);
    EXPECT_EQ(box->GetOpacity(), 1.0f);
}

TEST_F(EffectorMarkupTest, AFlashFromMarkupGoesOutAndBackAtTheMarkupsSpeed)
{
    UIWidget* box = Box("FlashBox");
    ASSERT_NE(box, nullptr);
    box->SetVisible(true);
    // Half the opacity range a tick, out to 1 and back to 0, each way two moves and the tick that finds the
    // target met: six ticks for one trip (at the default flash speed it would take over a hundred).
    float highest = 0.0f;
    int ticks = 0;
    while (Running() > 0 && ticks < 200) {
        Tick();
        ++ticks;
        highest = std::max(highest, box->GetOpacity());
    }
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(highest, 1.0f);
    EXPECT_EQ(box->GetOpacity(), 0.0f);
}

TEST_F(EffectorMarkupTest, ASweepFromMarkupRunsUntilCancelled)
{
    UIWidget* box = Box("SweepBox");
    ASSERT_NE(box, nullptr);
    box->SetVisible(true);
    int restarts = 0;
    for (int tick = 0; tick < 12; ++tick) {
        Tick();
        restarts += box->GetLocation() == UIPoint{0, 0} ? 1 : 0;
    }
    EXPECT_EQ(Running(), 1u);
    EXPECT_GE(restarts, 3);
    UIManager::Instance().CancelEffectors(box);
    EXPECT_EQ(Running(), 0u);
}

} // namespace

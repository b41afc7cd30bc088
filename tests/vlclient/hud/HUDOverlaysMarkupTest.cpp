// The HUD's small overlays on the shipped markup, made as the running program makes them: damage arcs join
// the HUD page, the grief indicator and the status icons find their pages, and the rank popup finds its
// widgets and the shipped logo styles.
#include "HUDHarness.h"

#include "ui/core/UIText.h"
#include "ui/widgets/UIEllipse.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "vlclient/hud/HUDDamageDirection.h"
#include "vlclient/hud/HUDGriefIndicator.h"
#include "vlclient/hud/HUDRankPopup.h"
#include "vlclient/hud/HUDStatusIcon.h"

#include <gtest/gtest.h>

namespace hudtest {
namespace {

class HUDOverlaysMarkupTest : public HUDHarness {
protected:
    HUDOverlaysMarkupTest()
    {
        moreClasses = [this](HUDClasses& classes) {
            classes.damageDirection = [](HUD& made) {
                return std::make_unique<HUDDamageDirection>(made.GetPage());
            };
            classes.griefIndicator = [](HUD&) { return std::make_unique<HUDGriefIndicator>(); };
            classes.radarIcon = [this](HUD&) {
                auto icon = std::make_unique<HUDRadarIcon>();
                radarIcon = icon.get();
                return icon;
            };
            classes.rankPopup = [](HUD&) { return std::make_unique<HUDRankPopup>(); };
        };
    }

    HUDRadarIcon* radarIcon = nullptr;
};

TEST_F(HUDOverlaysMarkupTest, TheOverlaysBindToTheShippedPagesAndADamageHitAddsAnArc)
{
    UIPage* page = hud->GetPage();
    const int children = page->GetChildCount();
    hud->OnDamage(7, 12.0f, 1000, false);
    ASSERT_EQ(page->GetChildCount(), children + 1);
    EXPECT_NE(hud->GetDamageDirection()->GetArcs().at(0).arc, nullptr);

    UIPage* grief = Find<UIPage>("GriefIndicator");
    ASSERT_NE(grief, nullptr);
    EXPECT_TRUE(grief->IsVisible());
    EXPECT_EQ(grief->GetOpacity(), 0.0f) << "bound and shown fully transparent";
    hud->GetGriefIndicator()->AddGrief(3);
    EXPECT_EQ(Shown("GriefIndicator.Text"), "+3");

    ASSERT_NE(radarIcon, nullptr);
    radarIcon->Show();
    EXPECT_EQ(Find<UIPage>("RadarIndicator")->GetOpacity(), 1.0f);

    auto* popup = static_cast<HUDRankPopup*>(hud->GetRankPopup());
    popup->Show(u"Battle rank 3", 1, 10.0f);
    EXPECT_TRUE(Find<UIPage>("RankPopup")->IsVisible());
    EXPECT_EQ(Shown("RankPopup.Text"), "Battle rank 3");
    auto* logo = static_cast<UIImageStyle*>(ui->FindObject("Icons.HUD.Mini_Logo_NC", UIImageStyle::TypeId));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(Find<UIImage>("RankPopup.LeftIcon")->GetStyle(), logo);
    EXPECT_EQ(Find<UIImage>("RankPopup.RightIcon")->GetStyle(), logo);
}

} // namespace
} // namespace hudtest

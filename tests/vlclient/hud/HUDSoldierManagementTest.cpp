// The HUD's button bar on the shipped markup over the object model: the vehicle button follows the
// player's vehicle and flashes for a new one, the outfit button follows the outfit standing, the pane
// buttons and the saved "minimized" key.
#include "ActiveItemsHarness.h"

#include "testkit/TempDir.h"
#include "testkit/ui/CapturingUILog.h"
#include "ui/core/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "utils/IniFile.h"
#include "vlclient/hud/HUDCharacterPane.h"
#include "vlclient/hud/HUDSoldierManagement.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/terminals/FlashOpacityEffector.h"

#include <gtest/gtest.h>

namespace hudtest {
namespace {

class StandingOutfits final : public OutfitManager {
public:
    void HandleMembershipResponse(OutfitMembershipResponseMessage&) override {}
    void HandleOutfitEvent(OutfitEventMessage&) override {}
    void HandleMemberEvent(OutfitMemberEventMessage&) override {}
    void HandleMemberUpdate(OutfitMemberUpdateMessage&) override {}
    void HandleListEvent(OutfitListEventMessage&) override {}
    bool IsOutfitMember() override { return member; }
    bool CanCreateOutfit() override { return mayFound; }
    bool member = false;
    bool mayFound = false;
};

// The bar over the test's outfit standing.
class TestButtonBar final : public HUDSoldierManagement {
public:
    using HUDSoldierManagement::HUDSoldierManagement;
    OutfitManager* outfits = nullptr;

protected:
    OutfitManager* GetOutfitManager() override { return outfits; }
};

class HUDSoldierManagementTest : public ActiveItemsHarness {
protected:
    void AddClasses(HUDClasses& classes) override
    {
        ActiveItemsHarness::AddClasses(classes);
        classes.soldierManagement = [this](HUD& owner) {
            auto made = std::make_unique<TestButtonBar>(&owner);
            made->outfits = &outfits;
            barWindow = made.get();
            return made;
        };
    }
    void SetUp() override
    {
        ActiveItemsHarness::SetUp();
        EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
        ASSERT_NE(barWindow, nullptr);
        ASSERT_NE(barWindow->GetPage(), nullptr);
    }

    UIButton* Button(const char* name) const
    {
        return Find<UIButton>(std::string("SoldierManagement.") + name);
    }
    UIImage* Glow(const char* name) const { return Find<UIImage>(std::string("SoldierManagement.") + name); }
    // UI ticks of 1/60 s each.
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            UIManager::Instance().StepEffectors();
    }

    testkit::CapturingUILog log;
    StandingOutfits outfits;
    TestButtonBar* barWindow = nullptr;
};

TEST_F(HUDSoldierManagementTest, ANewVehicleEnablesAndFlashesTheButtonTheSameOneDoesNot)
{
    UIButton* button = Button("button_vehicle");
    UIImage* glow = Glow("button_vehicle_background");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(glow, nullptr);
    Avatar* soldier = MakeSoldier();
    Control(soldier);
    EXPECT_EQ(barWindow->GetPlayer(), soldier);
    EXPECT_FALSE(button->IsEnabled());

    Vehicle* buggy = MakeVehicle("buggy");
    soldier->SetControlledVehicle(buggy);
    EXPECT_TRUE(button->IsEnabled());
    ASSERT_NE(barWindow->GetFlash(button), nullptr);
    ASSERT_NE(barWindow->GetFlash(glow), nullptr);
    // The button pulses down from its full colour, the glow up from its own; half a period later the
    // button is out and the glow in.
    EXPECT_FLOAT_EQ(button->GetOpacity(), 1.0f);
    Ticks(30);
    EXPECT_NEAR(button->GetOpacity(), 0.0f, 0.05f);
    EXPECT_NEAR(glow->GetOpacity(), 1.0f, 0.05f);

    // Dismounting disables the button, stops both pulses and puts the opacity back.
    soldier->SetControlledVehicle(nullptr);
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(barWindow->GetFlash(button), nullptr);
    EXPECT_EQ(barWindow->GetFlash(glow), nullptr);
    EXPECT_FLOAT_EQ(button->GetOpacity(), 1.0f);
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 0);

    // The same vehicle again: enabled, no pulse. Another one pulses.
    soldier->SetControlledVehicle(buggy);
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_EQ(barWindow->GetFlash(button), nullptr);
    soldier->SetControlledVehicle(MakeVehicle("ant"));
    EXPECT_NE(barWindow->GetFlash(button), nullptr);
}

TEST_F(HUDSoldierManagementTest, TwelveCountFlashEndsAfterElevenTripsAndHidingStopsIt)
{
    Avatar* soldier = MakeSoldier();
    Control(soldier);
    soldier->SetControlledVehicle(MakeVehicle("buggy"));
    UIButton* button = Button("button_vehicle");
    FlashOpacityEffector* flash = barWindow->GetFlash(button);
    ASSERT_NE(flash, nullptr);
    // A trip out and back takes a second: 60 ticks. The count starts at 1, so 12 makes 11 trips. The bar
    // and, while it runs, the UI manager hold the effector.
    Ticks(60 * 11 - 2);
    EXPECT_EQ(flash->GetReferenceCount(), 2);
    Ticks(4);
    EXPECT_EQ(flash->GetReferenceCount(), 1);
    EXPECT_NEAR(button->GetOpacity(), 1.0f, 0.05f);

    // A new pulse stops when the bar hides.
    soldier->SetControlledVehicle(MakeVehicle("ant"));
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 2);
    barWindow->Hide();
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 0);
    EXPECT_EQ(barWindow->GetFlash(button), nullptr);
}

TEST_F(HUDSoldierManagementTest, OutfitButtonFollowsTheStandingAndFlashesWhenItOpens)
{
    UIButton* button = Button("button_stats");
    ASSERT_NE(button, nullptr);
    // Attached without a standing: disabled.
    EXPECT_FALSE(button->IsEnabled());
    for (const auto& [member, mayFound] : {std::pair{true, false}, std::pair{false, true}}) {
        outfits.member = member;
        outfits.mayFound = mayFound;
        barWindow->RefreshStatsButton();
        EXPECT_TRUE(button->IsEnabled());
        EXPECT_NE(barWindow->GetFlash(button), nullptr);
        EXPECT_NE(barWindow->GetFlash(Glow("button_stats_background")), nullptr);
        outfits.member = outfits.mayFound = false;
        barWindow->RefreshStatsButton();
        EXPECT_FALSE(button->IsEnabled());
        EXPECT_EQ(barWindow->GetFlash(button), nullptr);
    }
}

TEST_F(HUDSoldierManagementTest, PaneButtonsNeedThePlayerButTheMapDoesNot)
{
    UIWidget* characterPane = Find("CharacterPane");
    ASSERT_NE(characterPane, nullptr);
    // No player: the character button does nothing, the map button still toggles the map view.
    EXPECT_TRUE(Click("hud.SoldierManagement.button_character"));
    EXPECT_FALSE(characterPane->IsVisible());
    const bool mapShown = ui->IsMapViewShown();
    EXPECT_TRUE(Click("hud.SoldierManagement.button_map"));
    EXPECT_NE(ui->IsMapViewShown(), mapShown);

    Control(MakeSoldier());
    EXPECT_TRUE(hud->GetPage()->IsVisible());
    EXPECT_TRUE(Click("hud.SoldierManagement.button_character"));
    EXPECT_TRUE(characterPane->IsVisible());
    // The open pane covers the bar's place on the shipped page: the button is pressed as its callback
    // hears it.
    barWindow->OnButtonPressed(Button("button_character"));
    EXPECT_FALSE(characterPane->IsVisible());
}

TEST_F(HUDSoldierManagementTest, MinimizedIsSavedAsHiddenAndRestoredAsSuch)
{
    testkit::TempDir folder;
    IniFile file(folder.File("layout.ini"));
    barWindow->Hide();
    barWindow->WriteLayout(file);
    EXPECT_TRUE(file.ReadBool("SoldierManagement", "minimized", false));
    barWindow->SetVisible(true);
    barWindow->WriteLayout(file);
    EXPECT_FALSE(file.ReadBool("SoldierManagement", "minimized", true));
}

} // namespace
} // namespace hudtest

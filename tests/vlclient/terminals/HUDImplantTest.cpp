// The implant terminal's pane on the shipped markup: an implant terminal in a carrier vehicle parked in a
// bunker, opened as the HUD opens it, worked with clicks through the UI manager.
#include "TerminalPaneHarness.h"

#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/game_object_events.h"

#include <gtest/gtest.h>

namespace terminalstest {
namespace {

constexpr const char* kImplantUnacquired = "ImplantTerminal.UnacquiredListbox";
constexpr const char* kImplantAcquired = "ImplantTerminal.AcquiredListbox";
constexpr const char* kImplantBuy = "ImplantTerminal.BuyButton";
constexpr const char* kImplantSell = "ImplantTerminal.SellButton";
constexpr const char* kImplantCurrency = "ImplantTerminal.AvailableCurrency";

// Works the implant pane in a nested setting: the bunker holds the capture terminal and the
// carrier, and the carrier holds the implant terminal. Events of the building, the vehicle and the
// player's seat can therefore all reach the pane. Fit() changes the avatar directly, before or
// during the pane's life, while buying and selling go through the lists, the buttons and a
// confirmation dialog.
class HUDImplantTest : public TerminalPaneHarness {
protected:
    void SetUp() override
    {
        // The base class has to run first, since the objects below are made with what it sets up.
        // The terminal is put in the carrier and the carrier in the bunker before a test opens the
        // pane.
        TerminalPaneHarness::SetUp();
        building = static_cast<Building*>(Make("bunker", 70));
        capture = Make("capture", 71);
        carrier = Make("carrier", 72);
        terminal = Make("implants", 73);
        ASSERT_NE(terminal, nullptr);
        building->AddChild(capture, 0);
        building->AddChild(carrier, 1);
        carrier->AddChild(terminal, 0);
        building->SetEmpire(0);
        ASSERT_TRUE(player->SetImplantSlotCount(2));
    }
    HUDImplant* OpenPane() { return Open<HUDImplant>(terminal); }
    void Fit(int32_t slot, const char* implant)
    {
        ASSERT_TRUE(player->SetImplant(slot, GetImplantTypeByName(InternedName(implant))));
    }

    GameObject* capture = nullptr;
    GameObject* carrier = nullptr;
    GameObject* terminal = nullptr;
};

TEST_F(HUDImplantTest, FreeSlotsAreCountedBelowTheSlotCountAndFullSlotsGreyEveryRow)
{
    ASSERT_NE(OpenPane(), nullptr);
    // Two of the three slots are the avatar's.
    EXPECT_EQ(ShownText(kImplantCurrency), "free slots 2");
    EXPECT_EQ(Names(kImplantUnacquired).size(), 10u);
    // The first row is selected on opening, which is why Buy is enabled without a click.
    EXPECT_EQ(List(kImplantUnacquired)->GetSelectedIndex(), 0);
    EXPECT_TRUE(Enabled(kImplantBuy));

    // Fitted while the pane is open, so the count, both lists and the button must follow the
    // avatar without a reopening: 2 slots - 2 implants = 0 free.
    Fit(0, "surge");
    Fit(1, "targeting");
    EXPECT_EQ(ShownText(kImplantCurrency), "free slots 0");
    EXPECT_EQ(Names(kImplantAcquired), (std::vector<std::string>{"surge", "targeting"}));
    for (const UIData* row : List(kImplantUnacquired)->GetDataSource()->GetItems()) {
        EXPECT_EQ(Prop(*row, "color"), "#777777") << row->GetName();
        EXPECT_EQ(Prop(*row, "ableToBuy"), "false") << row->GetName();
    }
    EXPECT_FALSE(Enabled(kImplantBuy));
}

TEST_F(HUDImplantTest, AnImplantChangeResetsBothListsAndTheInformationFollowsTheSelection)
{
    Fit(0, "surge");
    ASSERT_NE(OpenPane(), nullptr);
    ClickRow(kImplantAcquired, 0);
    // The two lists share one selection: choosing in one clears the other, so Buy and Sell cannot
    // both refer to a row.
    EXPECT_EQ(List(kImplantUnacquired)->GetSelectedIndex(), -1);
    EXPECT_TRUE(Enabled(kImplantSell));
    EXPECT_EQ(ShownText("ImplantTerminal.ItemInfoText"), "runs fast");
    Fit(1, "targeting");
    // The new implant drops the selection on the acquired side and returns to the first unacquired
    // row, the same state as after opening.
    EXPECT_EQ(List(kImplantAcquired)->GetSelectedIndex(), -1);
    EXPECT_EQ(List(kImplantUnacquired)->GetSelectedIndex(), 0);
    EXPECT_FALSE(Enabled(kImplantSell));
}

TEST_F(HUDImplantTest, BuyAndSellAreConfirmedThenSentWithNothingDoneOffline)
{
    Fit(0, "surge");
    ASSERT_NE(OpenPane(), nullptr);
    ClickRow(kImplantAcquired, 0);
    ASSERT_TRUE(Press(kImplantSell));
    EXPECT_EQ(DialogText("DefaultOKCancelDialog"), "remove Surge?");
    ASSERT_TRUE(PressDialog("OK"));
    // Read after the dialog's OK. An implant is sold by its name with guid 0, unlike a hand item
    // at the equipment terminal.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"3 0 surge 0 0"}));

    ClickRow(kImplantUnacquired, 0);
    const std::string first = List(kImplantUnacquired)->GetSelectedData()->GetName();
    // A double click takes the same way as the Buy button, including the confirmation; the order
    // is type 1.
    DoubleClickRow(kImplantUnacquired, 0);
    ASSERT_TRUE(ConfirmShown());
    ASSERT_TRUE(PressDialog("OK"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"1 0 " + first + " 0 0"}));

    comm.connected = false;
    offline = true;
    ASSERT_TRUE(Press(kImplantBuy));
    ASSERT_TRUE(PressDialog("OK"));
    EXPECT_TRUE(Sent().empty());
    // Offline the confirmed purchase changes nothing locally either: the list still holds only the
    // implant fitted at the start.
    EXPECT_EQ(Names(kImplantAcquired), (std::vector<std::string>{"surge"}));
}

TEST_F(HUDImplantTest, TheTerminalSoundLoopsWhileShown)
{
    ASSERT_NE(OpenPane(), nullptr);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"loop implant_terminal_use.wav"}));
    hud->CloseAllPanes();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"stop loop 7"}));
}

TEST_F(HUDImplantTest, LeavingTheSeatClosesEveryPaneAndTheDismountIsOnlyFromTheTerminalsVehicle)
{
    // Seated in the carrier: the pane going makes the player leave it.
    carrier->AddChild(player, 1);
    ASSERT_NE(OpenPane(), nullptr);
    // Discards the start of the loop, so that only the sounds of closing are compared.
    Heard();
    hud->CloseAllPanes();
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"stop loop 7", "dismount"}));

    // Seated elsewhere, or the seat changed: no dismount from another vehicle.
    GameObject* other = Make("carrier", 80);
    other->AddChild(player, 0);
    ASSERT_NE(OpenPane(), nullptr);
    Heard();
    // The old and the new parent and slot are the same here: the event itself closes the pane,
    // whatever it says has changed.
    player->RaiseEvent(ParentChangeEvent(player, kEventParentChanged, other, 0, other, 0));
    EXPECT_FALSE(Shown("ImplantTerminal"));
    // The frame runs before the record is read, so a dismount asked for only during the update
    // would be noticed as well.
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"stop loop 7"}));
}

TEST_F(HUDImplantTest, AHackedBuildingActsAsCancelWithTheDismountAskedOnce)
{
    carrier->AddChild(player, 1);
    ASSERT_NE(OpenPane(), nullptr);
    Heard();
    // The capture terminal and the implant terminal have only the bunker in common, so the hack
    // must reach the pane through the building.
    static_cast<CaptureTerminal*>(capture)->SetHackState(1, 60000, false);
    EXPECT_FALSE(Shown("ImplantTerminal"));
    hud->UpdateFrame(0.016f);
    // Exactly one dismount is expected, although both the hack and the closing of the pane are
    // reasons to leave the seat.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"stop loop 7", "dismount"}));
}

} // namespace
} // namespace terminalstest

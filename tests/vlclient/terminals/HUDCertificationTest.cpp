// The certification terminal's pane on the shipped markup: opened as the HUD opens it when the player uses a
// certification terminal in a bunker, worked with clicks through the UI manager, its requests read back
// from the bytes the world client packed.
#include "TerminalPaneHarness.h"

#include "game_objects/definitions/CertificationSet.h"
#include "game_objects/model/Building.h"

#include <gtest/gtest.h>

namespace terminalstest {
namespace {

// Drives the certification pane with clicks and selections and checks its texts, lists, buttons
// and requests. SetUp adds strings before the base set-up, then links prerequisites and puts a
// terminal in a building. A test gives the player what he should hold, opens the pane with
// OpenPane and picks rows by name with Select or by place with ClickRow. Changes to the player,
// terminal or building also reach a pane that is already open, so their order around the opening
// matters. Buying and selling pass through the confirm dialog before Sent shows a request.
constexpr const char* kCertUnacquired = "CertificationTerminal.UnacquiredListbox";
constexpr const char* kCertAcquired = "CertificationTerminal.AcquiredListbox";
constexpr const char* kCertInfo = "CertificationTerminal.ItemInfoText";
constexpr const char* kCertBuy = "CertificationTerminal.BuyButton";
constexpr const char* kCertSell = "CertificationTerminal.SellButton";
constexpr const char* kCertUnlearn = "CertificationTerminal.UnlearnTime";

class HUDCertificationTest : public TerminalPaneHarness {
protected:
    void SetUp() override
    {
        // Appended, so that strings already in the table stay, and done before the base set-up
        // runs. The description is the "breaks more" expected further down.
        table += "@Cert_Hacking=Hacking\n"
                 "@CertDescription_advanced_hacking=breaks more\n";
        moreInventory = true;
        TerminalPaneHarness::SetUp();
        // A small web of prerequisites: Medical is needed by two, Repair and Hacking by one each.
        AddPrerequisite(InternedName("Hacking"), InternedName("Medical"));
        AddPrerequisite(InternedName("advanced_medical"), InternedName("Medical"));
        AddPrerequisite(InternedName("combat_engineering"), InternedName("Repair"));
        // Makes a chain of two steps: advanced_hacking needs Hacking, which needs Medical. Holding
        // Medical alone still leaves advanced_hacking locked.
        AddPrerequisite(InternedName("advanced_hacking"), InternedName("Hacking"));
        terminal = InBuilding("certs", 60);
        ASSERT_NE(terminal, nullptr);
        terminal->SetEmpire(0);
        building->SetEmpire(0);
    }

    HUDCertification* OpenPane() { return Open<HUDCertification>(terminal); }
    // A row chosen as the list's selection is (the lists are longer than they show).
    void Select(const char* list, const std::string& name)
    {
        const int32_t row = RowOf(list, name);
        ASSERT_GE(row, 0) << name;
        List(list)->SetSelectedIndex(row);
    }
    std::string Info() const { return ShownText(kCertInfo); }

    GameObject* terminal = nullptr;
};

TEST_F(HUDCertificationTest, TheInformationSaysWhyARowCannotBeBoughtOrSoldAndWhatNeedsIt)
{
    // Medical cannot be sold because advanced_medical is held too, while Repair can, as
    // combat_engineering is not held. So Medical's text starts with a reason and Repair's with its
    // description.
    for (const char* held : {"Medical", "advanced_medical", "Repair"})
        player->AddCertification(InternedName(held));
    // With no points both unlearnt rows below are too dear. As advanced_hacking also lacks
    // Hacking, its case shows which of the two reasons wins.
    player->SetCertificationPoints(0);
    ASSERT_NE(OpenPane(), nullptr);
    const std::string end = "\n\\#FFFFFF\n";
    const struct {
        const char* list;
        const char* name;
        std::string info;
    } cases[] = {
        // Held: a default certification is permanent; one another held certification needs names it, and
        // every certification that lists it follows in catalogue order, held or not.
        {kCertAcquired, "standard_assault", "permanent" + end + "rifles"},
        {kCertAcquired, "Medical", "needed by Advanced Medical" + end + "heals\n\nrequired for:\n  Advanced Medical\n  Hacking"},
        {kCertAcquired, "Repair", "mends\n\nrequired for:\n  Engineering"},
        // To learn: a missing prerequisite is named before the short points are.
        {kCertUnacquired, "advanced_hacking", "first learn Hacking" + end + "breaks more"},
        {kCertUnacquired, "combat_engineering", "too few points" + end + "builds"},
    };
    for (const auto& c : cases) {
        Select(c.list, c.name);
        EXPECT_EQ(Info(), c.info) << c.name;
    }
    // Headings carry no certification and show nothing.
    List(kCertUnacquired)->SetSelectedIndex(0);
    EXPECT_EQ(Info(), "");
}

TEST_F(HUDCertificationTest, EmpireSpecificTextsFollowTheTerminalsEmpire)
{
    HUDCertification* pane = OpenPane();
    ASSERT_NE(pane, nullptr);
    // The empire changes while the pane stays open, so the question has to follow the terminal at
    // each call. For -1 there is no text, and the key itself shows in brackets.
    const std::pair<int32_t, std::string> cases[] = {
        {0, "learn TR tank?"}, {1, "learn NC tank?"}, {2, "learn VS tank?"}, {-1, "learn (@Cert_tank_assault)?"}};
    for (const auto& [empire, text] : cases) {
        terminal->SetEmpire(empire);
        EXPECT_EQ(hudtest::Narrow(pane->GetConfirmBuyText("tank_assault")), text) << empire;
    }
    // The loop has left the empire at -1, so this also shows that a certification with one common
    // name needs no empire.
    EXPECT_EQ(hudtest::Narrow(pane->GetConfirmBuyText("Medical")), "learn Medical?");
}

TEST_F(HUDCertificationTest, OpeningSelectsTheFirstLearnableRowAndAListWithoutOneSelectsNothing)
{
    ASSERT_NE(OpenPane(), nullptr);
    // Row 0 is a heading, which cannot be learnt, so the selection starts at row 1. The held list
    // starts without one, which leaves Sell off.
    EXPECT_EQ(Names(kCertUnacquired)[0], "@Cert_Title_Weapons");
    EXPECT_EQ(List(kCertUnacquired)->GetSelectedIndex(), 1);
    EXPECT_EQ(List(kCertAcquired)->GetSelectedIndex(), -1);
    EXPECT_TRUE(Enabled(kCertBuy));
    EXPECT_FALSE(Enabled(kCertSell));
    EXPECT_EQ(ShownText("CertificationTerminal.AvailableCurrency"), "points 4");
    hud->CloseAllPanes();
    Frame();

    // Every certification held: nothing is left to learn.
    std::vector<InternedName> names;
    GetAllCertificationNames(names);
    for (InternedName name : names)
        player->AddCertification(name);
    ASSERT_NE(OpenPane(), nullptr);
    EXPECT_TRUE(Names(kCertUnacquired).empty());
    EXPECT_EQ(List(kCertUnacquired)->GetSelectedIndex(), -1);
    EXPECT_FALSE(Enabled(kCertBuy));
    EXPECT_EQ(Info(), "");
}

TEST_F(HUDCertificationTest, ClickingOneListClearsTheOtherAndDoubleClicksActOnlyWhileTheirButtonIsOn)
{
    player->AddCertification(InternedName("Medical"));
    ASSERT_NE(OpenPane(), nullptr);
    // The held list: the weapons' heading and the permanent rifle certification first.
    ClickRow(kCertAcquired, 1);
    EXPECT_EQ(List(kCertAcquired)->GetSelectedIndex(), 1);
    EXPECT_EQ(List(kCertUnacquired)->GetSelectedIndex(), -1);
    EXPECT_FALSE(Enabled(kCertBuy));
    EXPECT_FALSE(Enabled(kCertSell)) << "a default certification cannot be given up";
    DoubleClickRow(kCertAcquired, 1);
    EXPECT_FALSE(ConfirmShown());

    ClickRow(kCertUnacquired, 2);
    // Clearing the other list is itself a change of selection there. Were it handled like a click,
    // it would in turn clear the row just chosen, so both lists are checked.
    EXPECT_EQ(List(kCertUnacquired)->GetSelectedIndex(), 2);
    EXPECT_EQ(List(kCertAcquired)->GetSelectedIndex(), -1) << "the clearing did not bounce back";
    EXPECT_TRUE(Enabled(kCertBuy));
    const std::string name = List(kCertUnacquired)->GetSelectedData()->GetName();
    DoubleClickRow(kCertUnacquired, 2);
    ASSERT_TRUE(ConfirmShown());
    EXPECT_EQ(DialogText("DefaultOKCancelDialog"), "learn " + hudtest::Narrow(Localized(name)) + "?");
    ASSERT_TRUE(PressDialog("Cancel"));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(HUDCertificationTest, BuyAndSellAreConfirmedThenSentAndOfflineABuyIsLearntAtOnce)
{
    player->AddCertification(InternedName("Medical"));
    ASSERT_NE(OpenPane(), nullptr);
    Select(kCertUnacquired, "Repair");
    ASSERT_TRUE(Press(kCertBuy));
    EXPECT_EQ(DialogText("DefaultOKCancelDialog"), "learn Repair?");
    ASSERT_TRUE(PressDialog("OK"));
    // Type 1 is the purchase; the sale below differs by its type 3. Nothing is learnt before the
    // server answers, so Repair is still there to buy in the offline part.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"1 0 Repair 0 0"}));
    EXPECT_FALSE(player->HasCertification(InternedName("Repair"))) << "the server's event brings it";

    // Medical can be sold here because neither advanced_medical nor Hacking, which need it, is
    // held.
    Select(kCertAcquired, "Medical");
    ASSERT_TRUE(Enabled(kCertSell));
    ASSERT_TRUE(Press(kCertSell));
    // 90 minutes, as hours.
    EXPECT_EQ(DialogText("DefaultOKCancelDialog"), "1.5 hours to neutralize Medical?");
    ASSERT_TRUE(PressDialog("OK"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"3 0 Medical 0 0"}));
    // The dialog let go of the pane: its buttons no longer reach it.
    ASSERT_TRUE(Press(kCertSell));
    ASSERT_TRUE(PressDialog("Cancel"));
    EXPECT_TRUE(Sent().empty());

    // Offline there is no server event to wait for, so the certification is added at once and
    // nothing is sent.
    comm.connected = false;
    offline = true;
    Select(kCertUnacquired, "Repair");
    ASSERT_TRUE(Press(kCertBuy));
    ASSERT_TRUE(PressDialog("OK"));
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(player->HasCertification(InternedName("Repair")));
    EXPECT_GE(RowOf(kCertAcquired, "Repair"), 0) << "the certification's event reloads the lists";
}

TEST_F(HUDCertificationTest, TheCountdownShowsInStepsOf800MsAndItsEndReloadsOnce)
{
    player->AddCertification(InternedName("Medical"));
    HUDCertification* pane = OpenPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(Text(kCertUnlearn)->IsVisible());
    ASSERT_TRUE(player->StartNeutralizeTimer(InternedName("Medical"), 3600));
    EXPECT_EQ(ShownText(kCertUnlearn), "ends in 1:00:00");
    EXPECT_TRUE(Text(kCertUnlearn)->IsVisible());
    EXPECT_TRUE(Find<UIWidget>("CertificationTerminal.UnlearnRect")->IsVisible());

    // Two clocks are at work. Frame moves the one the countdown is measured on, here by a second,
    // while the time given to UpdateAt decides when the text is worked out anew. At 800 ms the old
    // text stays; at 801 it turns to 59:59.
    Frame(1000);
    pane->UpdateAt(nowMs + 800);
    EXPECT_EQ(ShownText(kCertUnlearn), "ends in 1:00:00") << "800 ms is not yet a step";
    pane->UpdateAt(nowMs + 801);
    EXPECT_EQ(ShownText(kCertUnlearn), "ends in 59:59");

    // The end reloads the pane once: the selection goes back to the first learnable row.
    List(kCertUnacquired)->SetSelectedIndex(3);
    // With the earlier 1000 ms this makes the full 3600 seconds. The update at 1700 comes 899 ms
    // after the step at 801, so it counts as a step and finds the time over.
    Frame(3599000);
    pane->UpdateAt(nowMs + 1700);
    EXPECT_FALSE(Text(kCertUnlearn)->IsVisible());
    EXPECT_EQ(List(kCertUnacquired)->GetSelectedIndex(), 1);
    // The selection is moved again so that a second reload would show: the step at 2600, 900 ms
    // after the last, must leave row 3 chosen.
    List(kCertUnacquired)->SetSelectedIndex(3);
    pane->UpdateAt(nowMs + 2600);
    EXPECT_EQ(List(kCertUnacquired)->GetSelectedIndex(), 3);
    // Hours are left out below one hour: 3599 is 59 * 60 + 59.
    EXPECT_EQ(HUDCertification::FormatCountdown(3599), "59:59");
    EXPECT_EQ(HUDCertification::FormatCountdown(3600), "1:00:00");
}

TEST_F(HUDCertificationTest, PointsKeepTheSelectionAndACertificationChangeResetsIt)
{
    ASSERT_NE(OpenPane(), nullptr);
    List(kCertUnacquired)->SetSelectedIndex(3);
    player->SetCertificationPoints(9);
    EXPECT_EQ(List(kCertUnacquired)->GetSelectedIndex(), 3);
    EXPECT_EQ(ShownText("CertificationTerminal.AvailableCurrency"), "points 9");
    // A learnt certification leaves this list, so the old index may mean another row and the
    // selection starts over. New points move no rows.
    player->AddCertification(InternedName("Repair"));
    EXPECT_EQ(List(kCertUnacquired)->GetSelectedIndex(), 1);
}

TEST_F(HUDCertificationTest, FiveUnitsAwayKeepsThePaneAndFartherOrALostBuildingClosesEveryPane)
{
    HUDCertification* pane = OpenPane();
    ASSERT_NE(pane, nullptr);
    // Exactly 5 units still counts as near. The updates at 100 and 200 ms lie inside the
    // countdown's 800 ms step, so the distance check does not wait for that step.
    player->mPosition = Vector3d{5.0f, 0.0f, 0.0f};
    pane->UpdateAt(nowMs + 100);
    EXPECT_TRUE(Shown("CertificationTerminal"));
    player->mPosition = Vector3d{5.01f, 0.0f, 0.0f};
    pane->UpdateAt(nowMs + 200);
    EXPECT_FALSE(Shown("CertificationTerminal"));
    Frame();

    // Back in reach before the pane opens again, so that the next closing can only come from the
    // building.
    player->mPosition = Vector3d{};
    ASSERT_NE(OpenPane(), nullptr);
    // No update runs between the loss of power and the check, so the building's change itself
    // closes the pane.
    building->SetPowerState(HUDBuySellPane::kUnpowered);
    EXPECT_FALSE(Shown("CertificationTerminal"));
}

TEST_F(HUDCertificationTest, HelpAndCancel)
{
    ASSERT_NE(OpenPane(), nullptr);
    ASSERT_TRUE(Press("CertificationTerminal.HelpButton"));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"help HUDCertification"}));
    ASSERT_TRUE(Press("CertificationTerminal.CancelButton"));
    EXPECT_FALSE(Shown("CertificationTerminal"));
    EXPECT_TRUE(Heard().empty()) << "a terminal outside a vehicle asks for no dismount";
}

TEST_F(HUDCertificationTest, DeletingThePaneWithTheInventoryOpenClosesAndDeletesBoth)
{
    ASSERT_NE(OpenPane(), nullptr);
    hud->OpenPane(player, HUDObjectPane::kInventory);
    ASSERT_NE(hud->FindPane(player), nullptr);
    ASSERT_TRUE(Shown("Inventory"));
    hud->ClosePane(terminal, false);
    // The certification pane goes in this frame and takes the inventory with it; that goes in the next.
    hud->UpdateFrame(0.016f);
    EXPECT_FALSE(hud->IsInventoryOpen());
    EXPECT_FALSE(Shown("Inventory"));
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(hud->FindPane(player), nullptr);
    EXPECT_EQ(hud->FindPane(terminal), nullptr);
}

} // namespace
} // namespace terminalstest

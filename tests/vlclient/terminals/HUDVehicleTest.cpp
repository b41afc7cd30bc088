// The vehicle terminal's pane on the shipped markup: a vehicle terminal in a bunker with its creation pad,
// opened as the HUD opens it, worked with clicks through the UI manager; requests read back from the packed
// bytes and the server's answers handed in as the HUD hands them.
#include "TerminalPaneHarness.h"

#include "game_objects/model/Building.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Terminal.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/game_object_events.h"
#include "ui/core/UILoader.h"

#include <gtest/gtest.h>

#include <tuple>

namespace terminalstest {
namespace {

// Opens a vehicle terminal's purchase pane, works its rows and its Buy and Cancel buttons, and
// checks which requests leave, which dialogs show and when the pane closes. The fixture ties
// terminal and pad together first; each test then opens the pane, acts on it and, where one is
// needed, hands in the server's answer itself. A purchase is a small state: Buy makes it pending,
// and an answer or the lack of a connection ends it. The harness's clock, connection and training
// switches decide which path a test takes.
constexpr const char* kVehicleList = "VehicleTerminal.VehicleListbox";
constexpr const char* kVehicleBuy = "VehicleTerminal.BuyButton";
constexpr const char* kVehicleCancel = "VehicleTerminal.CancelButton";

// The player starts out certified for the flash, but for neither the buggy nor the lightning; the
// tests below lean on that difference.
class HUDVehicleTest : public TerminalPaneHarness {
protected:
    void SetUp() override
    {
        TerminalPaneHarness::SetUp();
        terminal = InBuilding("vehicles", 90);
        ASSERT_NE(terminal, nullptr);
        pad = Make("pad", 95);
        pad->mPosition = Vector3d{10.0f, 20.0f, 3.0f};
        pad->mOrientation = EulerAngles16{0, 0, 16384};
        // The terminal gets its pad when the map objects are reported loaded, so both must be made
        // before this call. The check that follows stops a test whose pairing failed.
        manager->NotifyMapObjectsLoaded();
        ASSERT_EQ(static_cast<VehiclePurchaseTerminal*>(terminal)->GetControlledPad(), pad);
        building->SetEmpire(0);
        terminal->SetEmpire(0);
        player->AddCertification(InternedName("quad_assault"));
    }
    HUDVehicle* OpenPane() { return Open<HUDVehicle>(terminal); }
    // Builds one ImageStyle of the given size per entry, loads the markup from memory and hangs
    // the styles in the ItemIcons1GridHigh namespace, where the rows' icon paths point. It is
    // called before the pane opens, because the first rows read already carry their icon
    // properties.
    void AddIcons(const std::vector<std::tuple<std::string, int, int>>& icons)
    {
        std::string markup;
        for (const auto& [name, width, height] : icons)
            markup += "<ImageStyle name='" + name + "'><ImageFrame><ImageFragment SourceRect='0,0," +
                      std::to_string(width) + "," + std::to_string(height) + "'/></ImageFrame></ImageStyle>";
        auto* space = static_cast<UIBaseObject*>(ui->FindObject("ItemIcons1GridHigh", 0));
        ASSERT_NE(space, nullptr);
        UILoader loader;
        UIObjectList made;
        ASSERT_TRUE(loader.LoadFromBuffer(markup, made, false));
        for (UIBaseObject* style : made)
            ASSERT_TRUE(space->AddChild(style));
    }
    const UIData* Row(const std::string& name) const
    {
        const int32_t row = RowOf(kVehicleList, name);
        return row >= 0 ? List(kVehicleList)->GetDataSource()->GetItems()[row] : nullptr;
    }
    // 90 is the number the terminal was made with in SetUp. On a refusal the code picks the text
    // shown: 19 gives the line about not taking another vehicle yet.
    void Answer(bool success, int32_t code = 0)
    {
        hud->DeliverTransactionResponse(terminal, ItemTransactionResponseMessage(90, 1, success, code));
    }
    std::string OkText() const { return DialogText("DefaultOKDialog"); }

    GameObject* terminal = nullptr;
    GameObject* pad = nullptr;
};

TEST_F(HUDVehicleTest, RowsKeepTheTerminalsOrderWithTheirIconsAndLeaveOutOnlyTechPlantGreyedRows)
{
    // The flash has just a plain style, while the buggy also has one with the empire's suffix, so
    // one opening covers both the fallback and the preference for the suffixed name.
    AddIcons({{"flash", 64, 40}, {"two_man_assault_buggy_TR", 48, 40}, {"two_man_assault_buggy", 32, 40}});
    player->AddCertification(InternedName("tank_light"));
    ASSERT_NE(OpenPane(), nullptr);
    // The lightning needs a tech plant the empire lacks; the buggy stays though the player is not
    // certified for it.
    EXPECT_EQ(Names(kVehicleList), (std::vector<std::string>{"*flash", "two_man_assault_buggy"}));
    const UIData& flash = *Row("flash");
    EXPECT_EQ(Prop(flash, "HasIcon"), "true") << "found under the plain name";
    EXPECT_EQ(Prop(flash, "item.icon"), "/ItemIcons1GridHigh.flash");
    // The icon's left edge leaves 25 free on its right: 300 - 64 = 236, and 236 - 25 = 211.
    EXPECT_EQ(Prop(flash, "item.x"), "211") << "300 wide list, 64 wide icon";
    EXPECT_EQ(Prop(flash, "item.w"), "64");
    EXPECT_EQ(Prop(flash, "certification"), "quad_assault");
    EXPECT_EQ(Prop(flash, "color"), "#FFFFFF");
    EXPECT_EQ(Prop(*Row("two_man_assault_buggy"), "item.icon"), "/ItemIcons1GridHigh.two_man_assault_buggy_TR");
    // The first row's text and Buy come with the opening.
    EXPECT_EQ(ShownText("VehicleTerminal.VehicleInfoText"), "a quad");
    EXPECT_TRUE(Enabled(kVehicleBuy));
    hud->CloseAllPanes();
    hud->UpdateFrame(0.016f);

    // Without the certification the tank is not greyed for the tech plant: it is offered, without an icon.
    player->RemoveCertification(InternedName("tank_light"));
    ASSERT_NE(OpenPane(), nullptr);
    const UIData* lightning = Row("lightning");
    ASSERT_NE(lightning, nullptr);
    EXPECT_EQ(Prop(*lightning, "HasIcon"), "false");
    for (const char* key : {"item.icon", "item.x", "item.w"})
        EXPECT_FALSE(lightning->HasProperty(key)) << key;
}

TEST_F(HUDVehicleTest, APurchaseTimerCountsDownAndClearsAtTheNextSecondStep)
{
    // The pane's clock reads 100 s.
    player->SetItemTimer(InternedName("flash"), 105);
    HUDVehicle* pane = OpenPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Prop(*Row("flash"), "time"), "0:05");
    EXPECT_EQ(Prop(*Row("two_man_assault_buggy"), "time"), "");
    // At 103.5 s there are 1.5 s left until 105, and the row shows 0:02, so a part of a second
    // counts as a whole one.
    nowMs = 103500;
    pane->UpdateAt(nowMs);
    EXPECT_EQ(Prop(*Row("flash"), "time"), "0:02");
    // The last step was at 103500, exactly 1000 ms earlier, so the old text stands; a step needs
    // more than that.
    nowMs = 104500;
    pane->UpdateAt(nowMs);
    EXPECT_EQ(Prop(*Row("flash"), "time"), "0:02") << "1000 ms is not yet a step";
    // 1500 ms after the last step the rows are refreshed, and with 105 - 105 = 0 s left the text
    // is empty, not 0:00.
    nowMs = 105000;
    pane->UpdateAt(nowMs);
    EXPECT_EQ(Prop(*Row("flash"), "time"), "");
    EXPECT_EQ(Prop(*Row("two_man_assault_buggy"), "time"), "");
}

TEST_F(HUDVehicleTest, UnderTheTrainingRestrictionOnlyTheTwoManBuggyIsOrderedUncertified)
{
    // With both switches on, the pane itself turns down an uncertified vehicle: the lightning
    // brings a dialog and no request, while the buggy is ordered although the player lacks its
    // certification too.
    player->SetTrainingMode(1);
    trainingRestricted = true;
    // In training no vehicle waits for a tech plant.
    host.training = true;
    ASSERT_NE(OpenPane(), nullptr);
    ClickRow(kVehicleList, RowOf(kVehicleList, "lightning"), kVehicleRowHeight);
    ASSERT_TRUE(Press(kVehicleBuy));
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Dialog("DefaultOKDialog")->IsVisible());
    EXPECT_EQ(OkText(), "You lack the certification for that.");
    ui->HideDialog(Dialog("DefaultOKDialog"));

    ClickRow(kVehicleList, RowOf(kVehicleList, "two_man_assault_buggy"), kVehicleRowHeight);
    ASSERT_TRUE(Press(kVehicleBuy));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"1 0 two_man_assault_buggy 0 0"}));

    // Without the restriction, or outside training, the server decides.
    Answer(false, 19);
    // The refusal just handed in opened this dialog and ended the pending buggy order, which would
    // otherwise hold back the next Buy.
    ui->HideDialog(Dialog("DefaultOKDialog"));
    trainingRestricted = false;
    ClickRow(kVehicleList, RowOf(kVehicleList, "lightning"), kVehicleRowHeight);
    ASSERT_TRUE(Press(kVehicleBuy));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"1 0 lightning 0 0"}));
}

TEST_F(HUDVehicleTest, WhileAPurchaseIsPendingNothingElseActsAndItsAnswerEndsIt)
{
    ASSERT_NE(OpenPane(), nullptr);
    // A stray answer is ignored.
    Answer(true);
    EXPECT_TRUE(Shown("VehicleTerminal"));

    ASSERT_TRUE(Press(kVehicleBuy));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"1 0 flash 0 0"}));
    ASSERT_TRUE(Press(kVehicleCancel));
    DoubleClickRow(kVehicleList, 0, kVehicleRowHeight);
    EXPECT_TRUE(Shown("VehicleTerminal"));
    EXPECT_TRUE(Sent().empty());

    // A refusal shows its text and the pane stays.
    Answer(false, 19);
    EXPECT_EQ(OkText(), "You cannot take another vehicle yet.");
    EXPECT_TRUE(Shown("VehicleTerminal"));
    ui->HideDialog(Dialog("DefaultOKDialog"));
    ASSERT_TRUE(Press(kVehicleBuy));
    EXPECT_EQ(Sent().size(), 1u);
    // The success closes every pane.
    Answer(true);
    EXPECT_FALSE(Shown("VehicleTerminal"));
}

TEST_F(HUDVehicleTest, WithNoRoadToTheServerNothingStaysPending)
{
    comm.connected = false;
    HUDVehicle* pane = OpenPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(Press(kVehicleBuy));
    EXPECT_FALSE(pane->IsPurchasePending());
    // Cancel does nothing while a purchase is pending, so the pane closing here confirms from
    // outside that none was left.
    ASSERT_TRUE(Press(kVehicleCancel));
    EXPECT_FALSE(Shown("VehicleTerminal"));
}

TEST_F(HUDVehicleTest, OfflineTheVehicleIsMadeAboveThePadAndReplacesThePlayersOldOne)
{
    comm.connected = false;
    // With no connection and this flag set, the purchase is carried out on the spot, without
    // waiting for an answer.
    offline = true;
    GameObject* old = Make("carrier", 99);
    player->SetOwnedVehicle(old);
    std::vector<int32_t> oldEvents;
    struct Watcher : GameObjectObserver {
        std::vector<int32_t>* events = nullptr;
        void NotifyObjectChanged(const GameObjectEvent& event) override { events->push_back(event.id); }
    } watcher;
    watcher.events = &oldEvents;
    // The old vehicle is watched for this one event and must report it once. Watching ends before
    // the checks, since the watcher and its list are locals of the test.
    manager->StartObservingObject(&watcher, old, kEventDeconstructionStarted);
    ASSERT_NE(OpenPane(), nullptr);
    ASSERT_TRUE(Press(kVehicleBuy));
    manager->StopObservingObject(&watcher, old, kEventDeconstructionStarted);

    auto* made = static_cast<Vehicle*>(player->GetControlledVehicle());
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, old);
    EXPECT_STREQ(made->GetClassName(), "flash");
    EXPECT_FLOAT_EQ(made->mPosition.x, 10.0f);
    // The pad lies at height 3.0 and the vehicle is placed 2.5 above it: 3.0 + 2.5 = 5.5.
    EXPECT_FLOAT_EQ(made->mPosition.z, 5.5f);
    EXPECT_EQ(made->mOrientation.z, pad->mOrientation.z);
    EXPECT_EQ(made->mFlags & GameObject::kFlagVaporized, 0u);
    EXPECT_EQ(made->mEmpire, 0);
    EXPECT_EQ(made->GetOwner(), player);
    EXPECT_EQ(oldEvents, (std::vector<int32_t>{kEventDeconstructionStarted}));
    EXPECT_FALSE(Shown("VehicleTerminal"));
}

TEST_F(HUDVehicleTest, FiveUnitsAwayKeepsThePaneAndAnUnpoweredBuildingClosesIt)
{
    HUDVehicle* pane = OpenPane();
    ASSERT_NE(pane, nullptr);
    // Exactly 5 units still count as within reach, while the 5.01 further down does not.
    player->mPosition = Vector3d{0.0f, 0.0f, 5.0f};
    pane->UpdateAt(nowMs + 10);
    EXPECT_TRUE(Shown("VehicleTerminal"));
    // The pane closes within this call, with no update in between, so it reacts to the building's
    // change and does not wait for a poll.
    building->SetPowerState(1);
    EXPECT_FALSE(Shown("VehicleTerminal"));
    hud->UpdateFrame(0.016f);
    HUDVehicle* again = OpenPane();
    ASSERT_NE(again, nullptr);
    player->mPosition = Vector3d{0.0f, 0.0f, 5.01f};
    again->UpdateAt(nowMs + 20);
    EXPECT_FALSE(Shown("VehicleTerminal"));
}

} // namespace
} // namespace terminalstest

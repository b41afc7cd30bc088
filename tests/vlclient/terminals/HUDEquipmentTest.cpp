// The equipment terminal's pane on the shipped markup, opened as the HUD opens it on an order terminal made
// by the client object manager: tabs, order rows and icons, selection by click, ordering and selling online
// and offline, and what closes it. Input goes through the UI manager; sends are read back as the server reads
// them.
#include "EquipmentHarness.h"

#include "game_objects/model/Building.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/game_object_events.h"
#include "messages/TerminalMessages.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Lines = std::vector<std::string>;

// Drives the equipment pane through clicks and reads the result from two sides: the widgets of the
// page, and what left the client. Sent() holds the orders and Heard() the sounds and script stops.
// Both are emptied by reading, so an expectation covers just what happened since the previous
// read, and a read left out shifts its lines into the next one. Tests that depend on training
// mode, favourites, icons or armour set them on the player or the harness before Open().
class HUDEquipmentTest : public terminalstest::EquipmentHarness {
protected:
    // The observations the pane holds on the object for the event.
    static int32_t Observations(const GameObject* object, int32_t event, const GameObjectObserver* pane)
    {
        // The registry keeps a list per event, and each registration carries a count, so an
        // observer added twice without a removal shows as 2 here, not as a second entry. No list
        // or no entry for the pane gives 0.
        const ObserverRegistry::List* list = object->mObservers.Find(event);
        if (list == nullptr)
            return 0;
        for (const ObserverRegistration& registration : *list)
            if (registration.observer == pane)
                return registration.count;
        return 0;
    }
    // A path that finds no widget counts as disabled, so a test expecting false should also expect
    // true for the same path at some other moment.
    bool Enabled(const std::string& path) const { return W(path) != nullptr && W(path)->IsEnabled(); }
    bool Checked(const char* tab) const { return static_cast<UICheckbox*>(W(tab))->IsChecked(); }
    GameObject* Hold(const char* className)
    {
        // Putting the item in the hand raises the player's child events, which the open pane
        // observes. Null comes back both when the object cannot be made and when the hand slot
        // refuses it, so callers assert on the result.
        GameObject* item =
            manager->CreateLocalGameObject(InternedName(className), Vector3d{}, EulerAngles16{});
        return item != nullptr && player->AddChild(item, HUDEquipment::kHandSlot) ? item : nullptr;
    }
};

TEST_F(HUDEquipmentTest, ShowingChoosesTheTabByTrainingModeAndFavouritesAndCapturesTheKeyboard)
{
    struct Case {
        int32_t training;
        bool favourite;
        int32_t tab;
        Lines disabled;
    };
    // Training mode outranks the favourite. A favourite opens tab 4 in mode 0, but in mode 1 the
    // pane still starts on tab 0, and in mode 2 on tab 3 with the four other tabs disabled.
    for (const Case& c : {Case{0, false, 0, {}}, Case{0, true, 4, {}}, Case{1, true, 0, {"VehicleAmmoTab"}},
                          Case{3, false, 0, {"VehicleAmmoTab"}},
                          Case{2, true, 3, {"WeaponTab", "ArmorTab", "EquipmentTab", "FavoritesTab"}}}) {
        // The cases share one player, so both settings are written in every round; without
        // ClearFavorite the favourite of one case would decide the tab of the next.
        player->SetTrainingMode(c.training);
        if (c.favourite)
            player->SetFavorite(2, u"kit", "", 0, 0);
        else
            player->ClearFavorite(2);
        HUDEquipment* pane = Open();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetTab(), c.tab) << c.training;
        // The favourites have a page of their own; the other tabs share the order page, so exactly
        // one of the two is visible.
        EXPECT_EQ(W("OrderPage")->IsVisible(), c.tab != 4);
        EXPECT_EQ(W("FavoritesPage")->IsVisible(), c.tab == 4);
        for (const char* tab : {"WeaponTab", "ArmorTab", "EquipmentTab", "VehicleAmmoTab", "FavoritesTab"}) {
            const bool off = std::find(c.disabled.begin(), c.disabled.end(), tab) != c.disabled.end();
            EXPECT_EQ(W(tab)->IsEnabled(), !off) << c.training << " " << tab;
            // A disabled tab is also drawn at half opacity, and an enabled one must be back at
            // full opacity after an earlier case dimmed it.
            EXPECT_FLOAT_EQ(W(tab)->GetOpacity(), off ? 0.5f : 1.0f) << tab;
        }
        EXPECT_TRUE(ui->IsKeyboardCaptureRequested());
        EXPECT_EQ(pane->GetTerminalClient()->GetUser(), player->mClientObject);
        hud->CloseAllPanes();
        // Capture must end with the pane, or the keyboard would stay with a page that is no longer
        // shown.
        EXPECT_FALSE(ui->IsKeyboardCaptureRequested());
        Frame();
    }
    player->SetTrainingMode(0);
}

TEST_F(HUDEquipmentTest, HidingAndShowingKeepsOneObservationOfEachEventAndHidingStopsTheScriptOnlyOnline)
{
    HUDEquipment* pane = Open();
    ASSERT_NE(pane, nullptr);
    // Ten rounds make an unbalanced registration visible: if hiding left an observation behind,
    // the counts below would have grown beyond 1.
    for (int i = 0; i < 10; ++i) {
        pane->SetVisible(false);
        pane->SetVisible(true);
    }
    for (int32_t event : {kEventChildAdded, kEventChildSlotChanged, kEventChildRemoved, kEventObjectDestroyed,
                          kEventObjectDeleted, kEventArmorReplaced})
        EXPECT_EQ(Observations(player, event, pane), 1) << event;
    EXPECT_EQ(Observations(terminal, kEventObjectAction, pane), 1);
    // One line for each of the ten hides; showing adds nothing. Reading them here also empties the
    // record for the offline check.
    EXPECT_EQ(Heard(), Lines(10, "stop script"));

    offline = true;
    pane->SetVisible(false);
    EXPECT_TRUE(Heard().empty()) << "offline the script goes on";
    // Hiding must give up the observations and the user offline as well; only the script stop
    // depends on being online.
    EXPECT_EQ(Observations(player, kEventChildAdded, pane), 0);
    EXPECT_EQ(Observations(terminal, kEventObjectAction, pane), 0);
    EXPECT_EQ(pane->GetTerminalClient()->GetUser(), nullptr);
}

TEST_F(HUDEquipmentTest, RowsHoldHeadingsItemsAndSubItemsWithRightAlignedIconsByEmpireAndSex)
{
    // By empire and sex first, then by empire, then the name; one that cannot be sized gives no icon.
    AddIcons({{"rifle_TR_M", 67, 67},
              {"rifle", 10, 10},
              {"rifle_ammo_TR", 100, 50},
              {"lasher", 64, 64},
              {"lasher_TR", 30, 20}});
    HUDEquipment* pane = Open();
    ASSERT_NE(pane, nullptr);
    // The icon positions below are counted back from this width, so a different list width in the
    // markup would shift all of them.
    ASSERT_EQ(OrderList()->GetWidth(), 400);
    // A row reads as name, heading flag, colour and timer text, followed by the names of its
    // icons. Headings have no colour, and a row without icons ends after the timer.
    const Lines rows = Rows(*pane);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(Lines(rows.begin(), rows.begin() + 4),
              (Lines{"standard_assault|true||", "lasher|false|#FFFFFF|",
                     "rifle|false|#FFFFFF||rifle|rifle_ammo", "medium_assault|true||"}));
    const UIData* lasher = pane->GetOrderRows()->GetDataAt(1);
    // The search stops at the first name that exists, even if it gives no icon: the 64 x 64
    // "lasher" would fit, but it is not tried after lasher_TR.
    EXPECT_EQ(Prop(*lasher, "HasItem1"), "") << "lasher_TR comes first and is 20 high: no icon";
    const UIData* rifle = pane->GetOrderRows()->GetDataAt(2);
    EXPECT_EQ(Prop(*rifle, "item1.icon"), "/ItemIcons1GridHigh.rifle_TR_M");
    EXPECT_EQ(Prop(*rifle, "item2.icon"), "/ItemIcons1GridHigh.rifle_ammo_TR");
    EXPECT_EQ(Prop(*rifle, "item1.w") + " " + Prop(*rifle, "item2.w"), "25 50");
    // Icons are laid out from the right with 5 between them and at the edge: the ammo at 400 - 5 -
    // 50 = 345, then the rifle at 345 - 5 - 25 = 315.
    EXPECT_EQ(Prop(*rifle, "item1.x") + " " + Prop(*rifle, "item2.x"), "315 345");
    EXPECT_EQ(Prop(*rifle, "certification"), "standard_assault");
    EXPECT_EQ(Prop(*rifle, "internationalize"), "@rifle");
    EXPECT_EQ(Prop(*rifle, "IsItem") + Prop(*rifle, "IsSubitem"), "truefalse");
    // The size is not simply halved: 64 x 64 gives 32 and 100 x 50 gives 50, but 67 x 67 gives 25.
    // No width, or a height of only 24, gives 0, which means no icon.
    EXPECT_EQ(HUDEquipment::IconWidth(64, 64), 32);
    EXPECT_EQ(HUDEquipment::IconWidth(100, 50), 50);
    EXPECT_EQ(HUDEquipment::IconWidth(67, 67), 25);
    EXPECT_EQ(HUDEquipment::IconWidth(0, 30), 0);
    EXPECT_EQ(HUDEquipment::IconWidth(60, 24), 0);
}

TEST_F(HUDEquipmentTest, ARowKeepsNineIconsAndDropsTheTenth)
{
    player->AddCertification(InternedName("special_assault"));
    // The weapon and its ten ammunition types make eleven candidates for nine places. The weapon
    // takes the first, so ammo0 to ammo7 fill the rest and ammo8 and ammo9 are left out.
    std::vector<std::tuple<std::string, int, int>> icons{{"repeater", 67, 67}};
    for (int i = 0; i < 10; ++i)
        icons.emplace_back("ammo" + std::to_string(i), 67, 67);
    AddIcons(icons);
    HUDEquipment* pane = Open();
    ASSERT_NE(pane, nullptr);
    const UIData* row = pane->GetOrderRows()->GetDataAt(RowOf(*pane, "repeater"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Prop(*row, "item1.name"), "repeater");
    EXPECT_EQ(Prop(*row, "item9.name"), "ammo7");
    EXPECT_EQ(Prop(*row, "HasItem10"), "");
    // Each icon takes 25 plus a gap of 5, so the ninth starts at 370 and the first at 400 - 270 =
    // 130. Positions are worked out from the nine icons kept, not from the eleven candidates.
    EXPECT_EQ(Prop(*row, "item9.x"), std::to_string(400 - 5 - 25));
    EXPECT_EQ(Prop(*row, "item1.x"), std::to_string(400 - 9 * 30));
}

TEST_F(HUDEquipmentTest, AClickOnAnIconsRightEdgeSelectsItAndAClickBesideTheIconsKeepsTheFirst)
{
    AddIcons({{"rifle", 67, 67}, {"rifle_ammo", 100, 50}});
    HUDEquipment* pane = Open();
    ASSERT_NE(pane, nullptr);
    const int32_t rifle = RowOf(*pane, "rifle");
    auto* frame = static_cast<UIImage*>(W("OrderPage.ListPage.Selection"));
    struct Case {
        int32_t x;
        const char* selected;
        int32_t frameX;
        int32_t frameWidth;
    };
    // The rifle's icon covers 315 to 340 and the ammunition's 345 to 395, both ends included: 340
    // and 395 still hit. At 20 there is no icon, so the row's first item is chosen. The frame
    // starts at the icon's left edge and is one wider than the icon, 26 for 25 and 51 for 50.
    for (const Case& c :
         {Case{395, "rifle_ammo", 345, 51}, Case{20, "rifle", 315, 26}, Case{340, "rifle", 315, 26},
          Case{345, "rifle_ammo", 345, 51}, Case{315, "rifle", 315, 26}}) {
        ClickRow(rifle, c.x);
        EXPECT_EQ(pane->GetSelectedItemName(), c.selected) << c.x;
        EXPECT_TRUE(frame->IsVisible());
        EXPECT_EQ(frame->GetLocation().x, OrderList()->GetLocation().x + c.frameX) << c.x;
        // The frame is a sibling of the list, not a child, so the list's own location is added to
        // the row's offset.
        EXPECT_EQ(frame->GetLocation().y, OrderList()->GetLocation().y + rifle * kRowHeight);
        EXPECT_EQ(frame->GetWidth(), c.frameWidth);
        EXPECT_EQ(frame->GetHeight(), kRowHeight + 1);
    }
}

TEST_F(HUDEquipmentTest, BuySendsTheSelectedClassWithTheTabAndArmourItsPurchaseId)
{
    // The Buy button's press sound, which the pane takes when it opens for the double click. The button
    // itself then plays none: the harness has no sound service.
    W("OrderPage.BuyButton")->SetProperty("PressSound", u"press.wav");
    HUDEquipment* pane = Open();
    ASSERT_NE(pane, nullptr);
    W("OrderPage.BuyButton")->RemoveProperty("PressSound");
    ClickRow(RowOf(*pane, "rifle"));
    ASSERT_TRUE(Enabled("OrderPage.BuyButton"));
    ASSERT_TRUE(Press(std::string(kPage) + "OrderPage.BuyButton"));
    // An order reads as transaction type, tab, class name, purchase id and item guid. Buying is
    // type 2 and names no item, so the guid is 0.
    EXPECT_EQ(Sent(), Lines{"2 0 rifle 0 0"});

    player->AddCertification(InternedName("max_anti_aircraft"));
    ASSERT_TRUE(Press(std::string(kPage) + "ArmorTab"));
    ASSERT_EQ(pane->GetTab(), 1);
    ClickRow(RowOf(*pane, "trhev_antiaircraft"));
    // The id sits in the row's data and travels as the fourth value of the order; the weapon,
    // equipment and ammunition orders here carry 0 there.
    EXPECT_EQ(Prop(*OrderList()->GetSelectedData(), "purchaseID"), "2");
    ASSERT_TRUE(Press(std::string(kPage) + "OrderPage.BuyButton"));
    EXPECT_EQ(Sent(), Lines{"2 1 trhev_antiaircraft 2 0"});

    // Row 0 is the first item on both tabs, with no heading above it. The two orders are read
    // together after the loop, which also checks their order.
    for (const char* tab : {"EquipmentTab", "VehicleAmmoTab"}) {
        ASSERT_TRUE(Press(std::string(kPage) + tab));
        ClickRow(0);
        ASSERT_TRUE(Press(std::string(kPage) + "OrderPage.BuyButton"));
    }
    EXPECT_EQ(Sent(), (Lines{"2 2 medkit 0 0", "2 3 shells 0 0"}));
    // Nothing was heard for the four button presses, so the sound read below can only come from
    // the double click.
    EXPECT_TRUE(Heard().empty());
    // A double click on a row orders too, with the Buy button's sound.
    ASSERT_TRUE(SendAt(UIMessageLeftDoubleClick, kOrderList, 20, 10));
    EXPECT_EQ(Sent(), (Lines{"2 3 shells 0 0"}));
    EXPECT_EQ(Heard(), Lines{"sound press.wav"});
}

TEST_F(HUDEquipmentTest, RefusedOrdersShowTheirTextAndSendNothing)
{
    HUDEquipment* pane = Open();
    ASSERT_NE(pane, nullptr);
    struct Case {
        const char* tab;
        const char* item;
        const char* key;
    };
    // Both refusals are made by the client: the Buy button can be pressed, the reason appears in a
    // dialog and no order leaves.
    for (const Case& c : {Case{"WeaponTab", "lasher", "@TerminalErrorCommandExperience"},
                          Case{"ArmorTab", "trmlite", "@TerminalErrorCertification"}}) {
        ASSERT_TRUE(Press(std::string(kPage) + c.tab));
        ClickRow(RowOf(*pane, c.item));
        ASSERT_TRUE(Press(std::string(kPage) + "OrderPage.BuyButton"));
        EXPECT_TRUE(Sent().empty()) << c.item;
        EXPECT_TRUE(OkDialog()->IsVisible());
        // The expected text is looked up by key, so a change of wording in the string table does
        // not break the test.
        EXPECT_EQ(OkDialogText(), hudtest::Narrow(VorlaneStringMap::Instance()->Lookup(c.key)));
        // The OK button's script hides the dialog; the harness runs no scripts.
        ui->HideDialog();
    }
    // The same row is ordered again with only the experience changed, which shows that this alone
    // held the order back.
    player->SetCommandExperience(1000000);
    ASSERT_TRUE(Press(std::string(kPage) + "WeaponTab"));
    ClickRow(RowOf(*pane, "lasher"));
    ASSERT_TRUE(Press(std::string(kPage) + "OrderPage.BuyButton"));
    EXPECT_EQ(Sent(), Lines{"2 0 lasher 0 0"});
}

TEST_F(HUDEquipmentTest, TheWornArmourIsGreyAndNotForSaleUnlessItIsHeavy)
{
    player->AddCertification(InternedName("agile_armor"));
    player->SetArmorType(Avatar::kArmorLite, 0);
    // Timers are end times in seconds and the clock stands at 100, so 3725 seconds remain: 1 hour,
    // 2 minutes and 5 seconds, shown as 1:02:05.
    player->SetItemTimer(InternedName("trhev_antiaircraft"), 100 + 3725);
    player->SetItemTimer(InternedName("trmlite"), 100);
    HUDEquipment* pane = Open();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(Press(std::string(kPage) + "ArmorTab"));
    EXPECT_EQ(Rows(*pane), (Lines{"trmlite|false|#777777|", "trhev_antiaircraft|false|#777777|1:02:05"}))
        << "worn, and uncertified; a timer at the current second shows nothing";
    ClickRow(0);
    // Grey has two meanings. Worn armour cannot be bought at all, while uncertified armour keeps
    // its Buy button and is refused with a text when ordered.
    EXPECT_FALSE(Enabled("OrderPage.BuyButton"));
    ClickRow(1);
    EXPECT_TRUE(Enabled("OrderPage.BuyButton"));

    // One second on, the armour timers tick; not before more than a second passed.
    nowMs += 1000;
    // Exactly 1000 ms since the last refresh is not enough; the next millisecond brings the step
    // to 1:02:04.
    pane->UpdateAt(nowMs);
    EXPECT_EQ(Prop(*pane->GetOrderRows()->GetDataAt(1), "time"), "1:02:05");
    nowMs += 1;
    pane->UpdateAt(nowMs);
    EXPECT_EQ(Prop(*pane->GetOrderRows()->GetDataAt(1), "time"), "1:02:04");

    // Now the heavy armour is the worn one, yet its row stays for sale, and the light armour is
    // free to buy again.
    player->SetArmorType(Avatar::kArmorHeavy, 0);
    ClickRow(0);
    EXPECT_TRUE(Enabled("OrderPage.BuyButton"));
    ClickRow(1);
    EXPECT_TRUE(Enabled("OrderPage.BuyButton"));
}

TEST_F(HUDEquipmentTest, SellSendsTheHandItemAndTheHandDecidesTheButtons)
{
    HUDEquipment* pane = Open();
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(Enabled("OrderPage.SellButton"));
    // Press succeeds on the disabled button too, so it is the empty record that proves nothing was
    // sold.
    ASSERT_TRUE(Press(std::string(kPage) + "OrderPage.SellButton"));
    EXPECT_TRUE(Sent().empty()) << "an empty hand sells nothing";

    ClickRow(RowOf(*pane, "rifle"));
    GameObject* rifle = Hold("rifle");
    ASSERT_NE(rifle, nullptr);
    EXPECT_FALSE(Enabled("OrderPage.BuyButton")) << "a bought item arrived";
    EXPECT_TRUE(Enabled("OrderPage.SellButton"));
    ASSERT_TRUE(Press(std::string(kPage) + "OrderPage.SellButton"));
    // A sale is type 3 and identifies the item by its guid alone; the class name is empty, hence
    // the two spaces.
    EXPECT_EQ(Sent(), Lines{"3 0  0 " + std::to_string(rifle->GetGuid())});

    // No row is clicked again: the removal event alone must bring Buy back for the selection made
    // earlier.
    player->RemoveChild(rifle);
    EXPECT_TRUE(Enabled("OrderPage.BuyButton"));
    EXPECT_FALSE(Enabled("OrderPage.SellButton"));
}

TEST_F(HUDEquipmentTest, OfflineAnOrderArmsTheSoldierItselfAndANewItemGoesToAHolsterTheGridOrAway)
{
    comm.connected = false;
    offline = true;
    HUDEquipment* pane = Open();
    ASSERT_NE(pane, nullptr);
    // A failed assertion in here leaves only the lambda, and the test goes on with the checks
    // after the call.
    auto buy = [&](const char* tab, const char* item) {
        ASSERT_TRUE(Press(std::string(kPage) + tab));
        ClickRow(RowOf(*pane, item));
        ASSERT_TRUE(Press(std::string(kPage) + "OrderPage.BuyButton"));
    };
    // Orders made offline create real objects, so the count of registered guids shows whether an
    // item was kept: one more for the rifle, one more for the first medkit, none for the second.
    const size_t before = manager->GetObjectsByGuid().Count();
    buy("WeaponTab", "rifle");
    Lines holsters;
    // The rifle passes over slots 0 and 1, though both are empty, and lands in slot 2.
    for (uint32_t slot = 0; slot <= 5; ++slot)
        holsters.push_back(player->GetChildAt(slot) != nullptr ? player->GetChildAt(slot)->GetClassName()
                                                               : "-");
    EXPECT_EQ(holsters, (Lines{"-", "-", "rifle", "-", "-", "-"})) << "the right back holster";
    buy("EquipmentTab", "medkit");
    EXPECT_EQ(manager->GetObjectsByGuid().Count(), before + 2) << "the medkit in the grid";
    buy("EquipmentTab", "medkit");
    EXPECT_EQ(manager->GetObjectsByGuid().Count(), before + 2) << "no room: made and removed";
    EXPECT_TRUE(Sent().empty());

    player->AddCertification(InternedName("agile_armor"));
    buy("ArmorTab", "trmlite");
    EXPECT_EQ(player->GetArmorType(), Avatar::kArmorLite);
}

TEST_F(HUDEquipmentTest, ALoadedFavouriteClosesThePanesAndSaysSoAndRefusalsShowTheirText)
{
    ASSERT_NE(Open(), nullptr);
    hud->DeliverTransactionResponse(terminal,
                                    ItemTransactionResponseMessage(terminal->GetGuid(), 2, false, 19));
    EXPECT_TRUE(OkDialog()->IsVisible());
    EXPECT_EQ(OkDialogText(),
              hudtest::Narrow(VorlaneStringMap::Instance()->Lookup("@VehiclePurchaseTimerNotExpired")));
    // A refusal leaves the pane open, so the player can order something else.
    EXPECT_NE(hud->FindPane(terminal), nullptr);
    // Clears what the refusal may have written, so that the chat line below belongs to the loaded
    // favourite.
    journal.clear();
    hud->DeliverTransactionResponse(terminal,
                                    ItemTransactionResponseMessage(terminal->GetGuid(), 6, true, 0));
    EXPECT_FALSE(Page()->IsVisible());
    EXPECT_EQ(journal, Lines{"chat @InventoryFavoriteLoaded"});
}

TEST_F(HUDEquipmentTest, WalkingAwayAndTheTerminalsEventsCloseThePanes)
{
    HUDEquipment* pane = Open();
    ASSERT_NE(pane, nullptr);
    player->SetPosition(Vector3d{3.0f, 4.0f, 0.0f});
    pane->UpdateAt(nowMs);
    EXPECT_TRUE(Page()->IsVisible()) << "exactly 5 units";
    // The distance is now the root of 9 + 16.08, just over 5. The time passed in is unchanged, so
    // the range check does not wait for the one-second timer step.
    player->SetPosition(Vector3d{3.0f, 4.01f, 0.0f});
    pane->UpdateAt(nowMs);
    EXPECT_FALSE(Page()->IsVisible());
    Frame();

    player->SetPosition(Vector3d{});
    ASSERT_NE(Open(), nullptr);
    manager->NotifyObjectObservers(GameObjectEvent(terminal, kEventObjectAction));
    EXPECT_FALSE(Page()->IsVisible()) << "event 34";
}

// The building or vehicle the terminal stands in closes the panes when it loses its power, stops being
// deployed or changes to another empire; what leaves it usable keeps them.
TEST_F(HUDEquipmentTest, ThePowerTheDeploymentAndTheEmpireOfTheTerminalsHolderDecide)
{
    definitions.Define("tower").Set("type", "building");
    definitions.Define("router").Set("type", "vehicle").Set("canvehiclebedeployed", "true");
    struct Case {
        const char* holder;
        std::function<void(GameObject&)> change;
        bool open;
        const char* what;
    };
    // Every change starts from a usable holder: the router is at deploy state 2 and of empire 0.
    // State 3 and power state 2 must keep the pane, so it may not close on just any change.
    const Case cases[] = {
        {"router", [](GameObject& router) { static_cast<Vehicle&>(router).SetDeployState(0); }, false,
         "undeployed"},
        {"router", [](GameObject& router) { static_cast<Vehicle&>(router).SetDeployState(3); }, true,
         "deployed"},
        {"router", [](GameObject& router) { router.SetEmpire(1); }, false, "another empire"},
        {"tower", [](GameObject& tower) { static_cast<Building&>(tower).SetPowerState(1); }, false,
         "unpowered"},
        {"tower", [](GameObject& tower) { static_cast<Building&>(tower).SetPowerState(2); }, true,
         "low power"},
    };
    // Each case takes two guids, 60 and 61 up to 68 and 69, because the holders of earlier cases
    // are not removed.
    uint16_t guid = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* holder = manager->CreateGameObject(InternedName(c.holder), guid++, 0);
        GameObject* inside = manager->CreateGameObject(InternedName("order"), guid++, 0);
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(inside, nullptr);
        holder->SetEmpire(0);
        if (std::string(c.holder) == "router")
            static_cast<Vehicle*>(holder)->SetDeployState(2); // deploying
        // The terminal is inside its holder before the pane opens, and the holder changes only
        // afterwards, so the pane has to react while it is shown.
        ASSERT_TRUE(holder->AddChild(inside, 1));
        hud->OpenTerminal(player, inside);
        ASSERT_NE(hud->FindPane(inside), nullptr);
        // Without this check the cases that expect a closed page would also pass if it had never
        // opened.
        ASSERT_TRUE(Page()->IsVisible());
        c.change(*holder);
        EXPECT_EQ(Page()->IsVisible(), c.open);
        hud->CloseAllPanes();
        Frame();
    }
}

} // namespace

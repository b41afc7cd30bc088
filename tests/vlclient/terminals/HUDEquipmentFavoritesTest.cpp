// The equipment terminal's favourite loadouts on the shipped markup: the rows the player's favourites make,
// picking a slot by digit key, loading online and offline, saving and deleting through the shared dialogs,
// the default slot by a click, and the rows' timers and availability.
#include "EquipmentHarness.h"

#include "testkit/ui/UIMessages.h"
#include "ui/core/UITextbox.h"
#include "vlclient/terminals/InventoryDataSource.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Lines = std::vector<std::string>;

class HUDEquipmentFavoritesTest : public terminalstest::EquipmentHarness {
protected:
    static constexpr const char* kFavorites = "hud.EquipmentTerminal.FavoritesPage.FavoritesListbox";
    static constexpr int32_t kFavoriteRow = 22;

    void SetUp() override
    {
        EquipmentHarness::SetUp();
        player->SetArmorType(Avatar::kArmorLite, 0);
        // The player's favourite rows, as the UI controller keeps them.
        favorites =
            static_cast<UIDataSource*>(ui->FindObject("DataSources.InventoryFavorites", UITypeDataSource));
        ASSERT_NE(favorites, nullptr);
        rows.emplace(nullptr, nullptr, favorites);
        rows->SetAvatar(player);
        // Slot 1 in the worn light armour, slot 3 in MAX armour; the others empty.
        player->SetFavorite(0, u"light", "", Avatar::kArmorLite, 0);
        player->SetFavorite(2, u"max", "", Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiAircraft);
        rows->BuildFavoriteRows();
    }
    void TearDown() override
    {
        rows.reset();
        EquipmentHarness::TearDown();
    }

    HUDEquipment* OpenFavorites()
    {
        HUDEquipment* pane = Open();
        if (pane != nullptr && pane->GetTab() != HUDEquipment::kTabFavorites)
            Press(std::string(kPage) + "FavoritesTab");
        return pane;
    }
    const UIData* Row(int32_t index) const { return favorites->GetDataAt(index); }
    std::string Dialog(const char* name) const
    {
        const auto* page = static_cast<UIPage*>(ui->FindObject(std::string("Dialogs.") + name, UITypePage));
        return page != nullptr && page->IsVisible() ? "shown" : "hidden";
    }
    UITextbox* NameBox() const
    {
        return static_cast<UITextbox*>(ui->FindObject("Dialogs.DefaultTextDialog.TextInput", UITypeTextbox));
    }
    UIWidget* DialogOK() const
    {
        return static_cast<UIWidget*>(ui->FindObject("Dialogs.DefaultTextDialog.OK", UITypeWidget));
    }

    // What the dialog buttons' default script ("ui_hidedialog") does; the harness runs no scripts.
    void RunHideScript() const { ui->HideDialog(); }

    UIDataSource* favorites = nullptr;
    std::optional<InventoryDataSource> rows;
};

TEST_F(HUDEquipmentFavoritesTest, RowsAreAvailableWhenTheirArmourIsWornOrOfferedWithoutATimer)
{
    HUDEquipment* pane = OpenFavorites();
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->GetTab(), HUDEquipment::kTabFavorites) << "the player has favourites";
    EXPECT_TRUE(W("FavoritesPage")->IsVisible());
    EXPECT_FALSE(W("OrderPage")->IsVisible());
    EXPECT_EQ(Prop(*Row(0), "available") + Prop(*Row(0), "textcolor"), "true#FFFFFF");
    EXPECT_EQ(Prop(*Row(2), "armorType"), "trhev_antiaircraft");
    EXPECT_EQ(Prop(*Row(2), "available") + Prop(*Row(2), "textcolor"), "true#FFFFFF");
    EXPECT_EQ(Prop(*Row(1), "available"), "false") << "empty";

    // Purchase timers: the worn armour stays available, the other one waits for its timer.
    player->SetItemTimer(InternedName("trmlite"), nowMs / 1000 + 60);
    player->SetItemTimer(InternedName("trhev_antiaircraft"), nowMs / 1000 + 2);
    Press(std::string(kPage) + "WeaponTab");
    Press(std::string(kPage) + "FavoritesTab");
    EXPECT_EQ(Prop(*Row(0), "time") + " " + Prop(*Row(0), "available"), "1:00 true");
    EXPECT_EQ(Prop(*Row(2), "time") + " " + Prop(*Row(2), "available"), "0:02 false");
    EXPECT_EQ(Prop(*Row(2), "textcolor"), "#777777");
    // Its digit key loads nothing and says so with the error sound.
    Heard();
    testkit::TypeCharacters("3");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Heard(), Lines{"sound interface_feedback_error.wav"});

    // Within a second of running out, the row's time empties and it becomes available.
    nowMs += 2001;
    pane->UpdateAt(nowMs);
    EXPECT_EQ(Prop(*Row(2), "time") + " " + Prop(*Row(2), "available"), " true");
    EXPECT_EQ(Prop(*Row(0), "time"), "0:58");
}

TEST_F(HUDEquipmentFavoritesTest, DigitKeysPickTheirSlotToLoadOrToSaveButNotWhileTheDialogIsOpen)
{
    HUDEquipment* pane = OpenFavorites();
    ASSERT_NE(pane, nullptr);
    GameObject* rifle = manager->CreateLocalGameObject(InternedName("rifle"), Vector3d{}, EulerAngles16{});
    ASSERT_TRUE(player->AddChild(rifle, 2));
    player->SetHeldObject(rifle);
    ASSERT_EQ(player->GetHeldObject(), rifle);
    testkit::TypeCharacters("1");
    EXPECT_EQ(player->GetHeldObject(), nullptr) << "put away first";
    EXPECT_EQ(Sent(), Lines{"6 4  0 0"});
    EXPECT_EQ(static_cast<UIListbox*>(Widget(kFavorites))->GetSelectedIndex(), 0);

    testkit::TypeCharacters("3");
    EXPECT_EQ(Sent(), Lines{"6 4  2 0"});
    testkit::TypeCharacters("0");
    EXPECT_TRUE(Sent().empty()) << "an empty slot";
    EXPECT_EQ(static_cast<UIListbox*>(Widget(kFavorites))->GetSelectedIndex(), 9);
    EXPECT_EQ(Dialog("DefaultTextDialog"), "shown");
    EXPECT_TRUE(pane->IsDialogOpen());
    testkit::TypeCharacters("1");
    EXPECT_TRUE(Sent().empty()) << "the dialog is open";
    PressKey(UIMessage::Escape);
    EXPECT_FALSE(pane->IsDialogOpen()) << "Escape cancelled it";
    RunHideScript();

    // Offline the mission script loads the slot and the pane hides.
    comm.connected = false;
    offline = true;
    Heard();
    PressAt(kFavorites, 200, 5);
    ASSERT_TRUE(Press(std::string(kPage) + "FavoritesPage.LoadButton"));
    EXPECT_EQ(Heard(), Lines{"load favorite 0"});
    EXPECT_FALSE(Page()->IsVisible());
    // So does a digit key.
    ASSERT_NE(OpenFavorites(), nullptr);
    Heard();
    testkit::TypeCharacters("3");
    EXPECT_EQ(Heard(), Lines{"load favorite 2"});
    EXPECT_FALSE(Page()->IsVisible());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(HUDEquipmentFavoritesTest, TheSaveDialogTakesANameWithoutAtSignsUpTo36CharactersAndSendsIt)
{
    ASSERT_NE(OpenFavorites(), nullptr);
    PressAt(kFavorites, 200, 1 * kFavoriteRow + 5);
    ASSERT_TRUE(Press(std::string(kPage) + "FavoritesPage.SaveButton"));
    ASSERT_EQ(Dialog("DefaultTextDialog"), "shown");
    ASSERT_NE(NameBox(), nullptr);
    EXPECT_FALSE(DialogOK()->IsEnabled());
    testkit::TypeCharacters("@@");
    EXPECT_EQ(hudtest::Narrow(NameBox()->GetLocalText()), "");
    EXPECT_FALSE(DialogOK()->IsEnabled());
    testkit::TypeCharacters("my@kit");
    EXPECT_EQ(hudtest::Narrow(NameBox()->GetLocalText()), "mykit");
    EXPECT_TRUE(DialogOK()->IsEnabled());
    testkit::TypeCharacters(std::string(40, 'x'));
    EXPECT_EQ(NameBox()->GetLocalText().size(), 36u);
    ASSERT_TRUE(Press("Dialogs.DefaultTextDialog.OK"));
    RunHideScript();
    EXPECT_EQ(Sent(), Lines{"favorite Create 1"});

    // Offline the mission script and the avatar keep it too.
    comm.connected = false;
    offline = true;
    ASSERT_TRUE(Press(std::string(kPage) + "FavoritesPage.SaveButton"));
    testkit::TypeCharacters("solo");
    ASSERT_TRUE(Press("Dialogs.DefaultTextDialog.OK"));
    RunHideScript();
    EXPECT_EQ(Heard(), Lines{"save favorite 1 solo"});
    std::u16string name;
    std::string contents;
    EXPECT_TRUE(player->GetFavorite(1, name, contents));
    EXPECT_EQ(name, u"solo");
}

TEST_F(HUDEquipmentFavoritesTest, DeleteAsksFirstAndAClickLeftOfColumn75MakesTheDefault)
{
    ASSERT_NE(OpenFavorites(), nullptr);
    PressAt(kFavorites, 74, 2 * kFavoriteRow + 5);
    EXPECT_EQ(Sent(), Lines{"favorite ChangeDefault 2"});
    EXPECT_EQ(Prop(*Row(2), "isdefault") + Prop(*Row(0), "isdefault"), "truefalse");
    PressAt(kFavorites, 75, 0 * kFavoriteRow + 5);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Prop(*Row(0), "isdefault"), "false");

    PressAt(kFavorites, 200, 2 * kFavoriteRow + 5);
    ASSERT_TRUE(Press(std::string(kPage) + "FavoritesPage.DeleteButton"));
    ASSERT_EQ(Dialog("DefaultOKCancelDialog"), "shown");
    EXPECT_TRUE(Sent().empty());
    ASSERT_TRUE(Press("Dialogs.DefaultOKCancelDialog.OK"));
    RunHideScript();
    EXPECT_EQ(Sent(), Lines{"favorite Delete 2"});
    // The empty slot has nothing to delete or load.
    PressAt(kFavorites, 200, 1 * kFavoriteRow + 5);
    EXPECT_FALSE(W("FavoritesPage.DeleteButton")->IsEnabled());
    EXPECT_FALSE(W("FavoritesPage.LoadButton")->IsEnabled());
    EXPECT_TRUE(W("FavoritesPage.SaveButton")->IsEnabled());
}

} // namespace

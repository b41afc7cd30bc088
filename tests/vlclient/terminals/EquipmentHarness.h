// The HUD on the shipped markup with the real equipment pane on an order terminal made by the client object
// manager, the player's soldier as its user, a world client that keeps what is sent, and a journal of what
// the pane asks of the program (help, sounds, the mission script, offline favourites).
#pragma once

#include "../hud/HUDHarness.h"
#include "../objects/support/FakeClientAvatarHost.h"
#include "../vehicles/support/TerminalFixture.h"

#include "game_objects/model/Avatar.h"
#include "messages/InventoryMessages.h"
#include "support/DefinitionsFixture.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/terminals/HUDEquipment.h"
#include "vlclient/vehicles/ClientOrderTerminal.h"

#include <memory>
#include <string>
#include <vector>

namespace terminalstest {

// Builds a game around an order terminal: SetUp defines the goods, gives the HUD a factory for the
// pane, then makes the terminal and a soldier through the object manager. Open brings up the pane,
// and Press, PressAt and ClickRow work it. Results come back as text lines: Sent reads the
// messages kept by comm, Heard the journal Services writes, Rows the order list. Services holds
// the fixture by reference, so the pane sees a change to offline or nowMs at its next question.
// Sent and Heard empty what they read, so a call reports only what is new.
class EquipmentHarness : public hudtest::HUDHarness {
protected:
    // Answers are read from the fixture when asked, and requests such as sounds or help become
    // lines in heard instead of acts. The lines keep the order of the calls, so a test can check
    // order as well as content.
    class Services final : public HUDEquipmentServices {
    public:
        explicit Services(EquipmentHarness& test) : mTest(test) {}
        VlComm* GetVlComm() override { return &mTest.comm; }
        GameObject* GetPlayerObject() override { return mTest.player; }
        GameObject* GetControlledObject() override { return mTest.player; }
        void PlaySound(const char* name) override { Note(std::string("sound ") + name); }
        void ShowHelp(std::string_view topic) override { Note("help " + std::string(topic)); }
        bool HasGame() override { return true; }
        bool IsOffline() override { return mTest.offline; }
        ClientGameObjectManager* GetObjectManager() override { return mTest.manager.get(); }
        void StopMissionScript() override { Note("stop script"); }
        void SaveFavorite(int32_t slot, const std::string& name) override
        {
            Note("save favorite " + std::to_string(slot) + " " + name);
        }
        void LoadFavorite(int32_t slot) override { Note("load favorite " + std::to_string(slot)); }
        uint32_t NowMilliseconds() override { return mTest.nowMs; }

    private:
        void Note(const std::string& line) { mTest.heard.push_back(line); }
        EquipmentHarness& mTest;
    };

    static constexpr const char* kPage = "hud.EquipmentTerminal.";
    static constexpr const char* kOrderList = "hud.EquipmentTerminal.OrderPage.ListPage.OrderTerminalListbox";
    // ClickRow multiplies by this and adds 10 to land inside the row: row 2 is clicked at y 2 * 27
    // + 10 = 64. No scrolling is counted, so the list has to stand at its top.
    static constexpr int32_t kRowHeight = 27;
    static constexpr int32_t kStandardIssue = 5;

    void SetUp() override
    {
        definitions.Define("soldier").Set("type", "avatar");
        // A key joins a running number and a class name, as forsale1_rifle; the value gives the
        // kind of goods, for armour with an armorID as well. The classes named here are defined
        // below, so a new entry wants a definition too.
        definitions.Define("order")
            .Set("type", "order_terminal")
            .Set("forsale1_rifle", "ordertype_weapon")
            .Set("forsale2_lasher", "ordertype_weapon")
            .Set("forsale3_trmlite", "ordertype_armor armorID_0")
            .Set("forsale4_trhev_antiaircraft", "ordertype_armor armorID_2")
            .Set("forsale5_medkit", "ordertype_equipment")
            .Set("forsale6_shells", "ordertype_vehicle_ammo")
            .Set("forsale7_repeater", "ordertype_weapon");
        definitions.Define("rifle")
            .Set("type", "weapon")
            .Set("certification", "standard_assault")
            .Set("useable_object_types", "rifle_ammo")
            .Set("fitsinbackholster", "true")
            .Set("icon_width", "2")
            .Set("icon_height", "1");
        definitions.Define("rifle_ammo").Set("type", "ammunition").Set("stack_size_max", "50");
        // A weapon with ten kinds of ammunition: more sub-rows than a row has icons.
        std::string ammo;
        for (int i = 0; i < 10; ++i)
            ammo += (i > 0 ? " ammo" : "ammo") + std::to_string(i);
        definitions.Define("repeater")
            .Set("type", "weapon")
            .Set("certification", "special_assault")
            .Set("useable_object_types", ammo);
        // Standard issue armour: a 2x2 backpack and one back holster.
        definitions.Define("trmsi")
            .Set("armortype", "standard_issue_armor")
            .Set("inventory_x_dim", "2")
            .Set("inventory_y_dim", "2")
            .Set("hasrightbackholster", "true");
        // Wants the same certification as the rifle, which the player is given, so the command
        // rank of 3 is what sets the two apart.
        definitions.Define("lasher")
            .Set("type", "weapon")
            .Set("certification", "standard_assault")
            .Set("command_rank_required", "3");
        definitions.Define("trmlite").Set("armortype", "lite_armor").Set("certification", "agile_armor");
        definitions.Define("trhev_antiaircraft")
            .Set("armortype", "heavy")
            .Set("certification", "max_anti_aircraft");
        definitions.Define("medkit")
            .Set("type", "medkit")
            .Set("certification", "Medical")
            .Set("icon_width", "2")
            .Set("icon_height", "2");
        definitions.Define("shells").Set("type", "ammunition").Set("certification", "tank_assault");
        // Set before the base set-up, so the factory is ready for what that builds. Both lambdas
        // keep this, so a pane must not outlive the fixture.
        moreClasses = [this](HUDClasses& classes) {
            classes.equipment = [this](HUD&, GameObject* terminal) -> std::unique_ptr<HUDObjectPane> {
                return std::make_unique<HUDEquipment>(terminal, std::make_unique<Services>(*this));
            };
        };
        HUDHarness::SetUp();
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        // Offline training: the only game in which the client makes objects of its own.
        host.offlineTraining = true;
        // The definitions have to be in place before objects are made by class name. The second
        // set stays empty, since nothing is defined in it here.
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        ASSERT_TRUE(manager->Initialize());
        terminal = manager->CreateGameObject(InternedName("order"), 40, 0);
        ASSERT_NE(terminal, nullptr);
        // The cast is unchecked and holds because "soldier" is defined above with the type avatar.
        player = static_cast<Avatar*>(manager->CreateGameObject(InternedName("soldier"), 20, 0));
        ASSERT_NE(player, nullptr);
        player->SetEmpire(0);
        // A man in standard issue armour.
        player->SetSex(Avatar::kSexMale);
        player->SetArmorType(kStandardIssue, 0);
        // These two cover the rifle, the lasher and the medkit; the other goods name
        // certifications that are not added here.
        player->AddCertification(InternedName("standard_assault"));
        player->AddCertification(InternedName("Medical"));
    }
    void TearDown() override
    {
        // The UI goes first, while the objects its panes were opened on still exist; then the
        // manager, and the base last.
        ui.reset();
        manager.reset();
        HUDHarness::TearDown();
    }

    // Adds image styles of the sizes to the item icons, from markup as the shipped ones are.
    void AddIcons(const std::vector<std::tuple<std::string, int, int>>& icons)
    {
        // An entry becomes one style with a single frame: rifle with 64 and 32 gives the
        // SourceRect 0,0,64,32. Names go into the markup as they are, so they must hold no quotes
        // or angle brackets.
        std::string markup;
        for (const auto& [name, width, height] : icons)
            markup += "<ImageStyle name='" + name + "'><ImageFrame><ImageFragment SourceRect='0,0," +
                      std::to_string(width) + "," + std::to_string(height) + "'/></ImageFrame></ImageStyle>";
        auto* space = static_cast<UIBaseObject*>(ui->FindObject("ItemIcons1GridHigh", 0));
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on without its icons.
        ASSERT_NE(space, nullptr);
        UILoader loader;
        UIObjectList made;
        ASSERT_TRUE(loader.LoadFromBuffer(markup, made, false));
        for (UIBaseObject* style : made)
            ASSERT_TRUE(space->AddChild(style));
    }

    // The terminal's pane opened as the HUD opens it when the player uses the terminal.
    HUDEquipment* Open()
    {
        // The result is null when the HUD has no pane for the terminal or one of another class, so
        // assert it before use.
        hud->OpenTerminal(player, terminal);
        return dynamic_cast<HUDEquipment*>(hud->FindPane(terminal));
    }
    UIWidget* W(const std::string& path) const { return Widget(kPage + path); }
    UIWidget* Page() const { return Widget("hud.EquipmentTerminal"); }
    UIListbox* OrderList() const { return static_cast<UIListbox*>(Widget(kOrderList)); }
    // The order rows as "name|IsHeading|IsItem|color|item1.name..." lines.
    std::vector<std::string> Rows(HUDEquipment& pane) const
    {
        std::vector<std::string> lines;
        for (const UIData* row : pane.GetOrderRows()->GetItems()) {
            std::string line = row->GetName();
            // The fixed fields are name, IsHeading, color and time, in that order. An empty
            // property still gets its bar, so the places hold.
            for (const char* key : {"IsHeading", "color", "time"})
                line += "|" + Prop(*row, key);
            // Item names follow without their numbers: a row with items 1 and 3 ends in two names,
            // and the gap at 2 does not show.
            for (int i = 1; i <= 9; ++i)
                if (Prop(*row, "HasItem" + std::to_string(i)) == "true")
                    line += "|" + Prop(*row, "item" + std::to_string(i) + ".name");
            lines.push_back(line);
        }
        return lines;
    }
    static std::string Prop(const UIBaseObject& row, const std::string& key)
    {
        std::string value;
        row.GetPropertyNarrow(key, value);
        return value;
    }
    // The player's clicks, each a while after the last so that none makes a double click.
    bool Press(const std::string& path)
    {
        Frame(500);
        return Click(path);
    }
    void PressAt(const std::string& path, int32_t x, int32_t y)
    {
        Frame(500);
        ClickAt(path, x, y);
    }
    // A click on the order list's row at an x of the list.
    void ClickRow(int32_t row, int32_t x = 20) { PressAt(kOrderList, x, row * kRowHeight + 10); }
    // The row whose name is the class, clicked.
    int32_t RowOf(HUDEquipment& pane, const std::string& name) const
    {
        // Finds the first row of that name and leaves the clicking to ClickRow. Without a match it
        // gives -1, which ClickRow would turn into y -17, so check the row first.
        const auto& items = pane.GetOrderRows()->GetItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]->GetName() == name)
                return static_cast<int32_t>(i);
        return -1;
    }
    // The item transactions sent, as "type tab name data guid"; forgotten.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> lines;
        for (size_t i = 0; i < comm.sent.size(); ++i) {
            // Both known kinds are tried in turn. Anything else, a null message included, becomes
            // "other", so there is one line for each message sent. A transaction of type 1, slot
            // 0, rifle, data 0 and guid 0 reads "1 0 rifle 0 0".
            std::unique_ptr<GameMessage> message = comm.Received(i);
            if (auto* deal = dynamic_cast<ItemTransactionMessage*>(message.get()))
                lines.push_back(std::to_string(deal->GetTransactionType()) + " " +
                                std::to_string(deal->GetTransactionSlotIndex()) + " " + deal->GetItemName() +
                                " " + std::to_string(deal->GetTransactionData()) + " " +
                                std::to_string(deal->GetItemGuid()));
            else if (auto* favorite = dynamic_cast<InventoryFavoritesRequestMessage*>(message.get()))
                lines.push_back(std::string("favorite ") + favorite->GetActionName() + " " +
                                std::to_string(favorite->GetSlot()));
            else
                lines.push_back("other");
        }
        comm.sent.clear();
        return lines;
    }
    std::vector<std::string> Heard()
    {
        std::vector<std::string> lines;
        lines.swap(heard);
        return lines;
    }
    UIPage* OkDialog() const
    {
        return static_cast<UIPage*>(ui->FindObject("Dialogs.DefaultOKDialog", UITypePage));
    }
    std::string OkDialogText() const
    {
        UIString text;
        // The text says nothing of whether the dialog is shown; ask OkDialog for that.
        ui->FindObject("Dialogs.DefaultOKDialog.Text", UITypeWidget)->GetProperty("Text", text);
        return hudtest::Narrow(text);
    }

    testkit::FakeClientObjectHost host;
    // Takes the journal of host, so host must stay declared above it: members are made in the
    // order of declaration.
    testkit::FakeClientTerminalHost terminalHost{host.journal};
    testkit::FakeClientAvatarHost avatarHost;
    testkit::DefinitionsFixture definitions;
    testkit::DefinitionsFixture global;
    std::unique_ptr<ClientGameObjectManager> manager;
    testkit::CapturingVlComm comm;
    // Made by the manager in SetUp and only borrowed here, so neither pointer may be used once the
    // manager is reset.
    GameObject* terminal = nullptr;
    Avatar* player = nullptr;
    bool offline = false;
    // Nothing in this fixture moves the clock; a test sets it when the pane should see time pass.
    uint32_t nowMs = 100000;
    std::vector<std::string> heard;
};

} // namespace terminalstest

// The HUD on the shipped markup with the real inventory, container and corpse panes and the real
// drag-and-drop manager, soldiers in each armour, carried items, a trunk and a locker, a world client that
// keeps what is sent, a journal of sounds and help topics, and buttons' scripts run as console commands. The
// player's hand works through the UI manager.
#pragma once

#include "../hud/HUDHarness.h"
#include "../hud/ItemDragTestParts.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/InventoryObject.h"
#include "messages/InventoryMessages.h"
#include "messages/ItemUseMessages.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "testkit/vlclient/ObjectBuilder.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIGrid.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/hud/DragAndDropServices.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/scripting/ClientScriptEngine.h"
#include "vlclient/terminals/HUDCorpse.h"
#include "vlclient/terminals/HUDInventory.h"
#include "vlclient/terminals/HUDTrunk.h"
#include "vlclient/terminals/InventoryDataSource.h"
#include "vlclient/terminals/ItemPaneServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace terminalstest {

class ItemPaneHarness : public hudtest::HUDHarness {
protected:
    using ManagerServices = hudtest::ManagerServices;
    // The drag-and-drop manager's program services with the test's world client, objects and journal.
    using DragServices = hudtest::HarnessDragServices<ItemPaneHarness>;
    friend DragServices;
    // The panes' services, the same way.
    class PaneServices final : public ItemPaneServices {
    public:
        explicit PaneServices(ItemPaneHarness& test) : mTest(test) {}
        VlComm* GetVlComm() override { return &mTest.comm; }
        GameObject* GetPlayerObject() override { return mTest.player; }
        GameObject* GetControlledObject() override { return mTest.player; }
        void PlaySound(const char* name) override { mTest.journal.push_back(std::string("sound ") + name); }
        void ShowHelp(std::string_view topic) override
        {
            mTest.journal.push_back("help " + std::string(topic));
        }

    private:
        ItemPaneHarness& mTest;
    };

    // Armour types as the object model numbers them.
    static constexpr int32_t kLight = 0, kMedium = 1, kHeavy = 2, kStealth = 3, kStandard = 5;
    // The backpack grid of each armour (columns, rows), as the shipped inventory pages show them.
    struct Backpack {
        int32_t armor;
        const char* armorClass;
        const char* page;
        const char* view;
        int32_t columns;
        int32_t rows;
    };
    static constexpr Backpack kBackpacks[] = {
        {kLight, "trmlite", "SoldierLightArmor", "LightArmor", 9, 6},
        {kMedium, "trmmed", "SoldierMediumArmor", "MediumArmor", 9, 9},
        {kHeavy, "trhev", "SoldierHeavyArmor", "HeavyArmor", 10, 10},
        {kStealth, "trmsth", "SoldierStealthArmor", "StealthArmor", 9, 6},
        {kStandard, "trmsi", "SoldierStandardArmor", "StandardArmor", 9, 6},
    };
    static constexpr int32_t kCell = 32;
    // The player's first backpack slot.
    static constexpr int32_t kFirst = 6;

    void SetUp() override
    {
        definitions.Define("soldier").Set("type", "avatar");
        for (const Backpack& backpack : kBackpacks) {
            static const char* const kArmorNames[] = {"lite_armor",    "med_armor", "heavy",
                                                      "stealth_armor", "",          "standard_issue_armor"};
            definitions.Define(backpack.armorClass)
                .Set("armortype", kArmorNames[backpack.armor])
                .Set("inventory_x_dim", std::to_string(backpack.columns))
                .Set("inventory_y_dim", std::to_string(backpack.rows))
                .Set("haslefthipholster", "true")
                .Set("hasrighthipholster", "true")
                .Set("hasleftbackholster", "true")
                .Set("hasrightbackholster", "true");
        }
        definitions.Define("pistol")
            .Set("type", "inventoryobject")
            .Set("icon_width", "2")
            .Set("icon_height", "2")
            .Set("fitsinhipholster", "true");
        definitions.Define("rifle")
            .Set("type", "inventoryobject")
            .Set("icon_width", "3")
            .Set("icon_height", "2")
            .Set("fitsinbackholster", "true");
        definitions.Define("case")
            .Set("type", "inventoryobject")
            .Set("icon_width", "2")
            .Set("icon_height", "3");
        definitions.Define("ammo").Set("type", "inventoryobject").Set("stack_size_max", "50");
        definitions.Define("medkit").Set("type", "inventoryobject").Set("usable_from_inventory", "true");
        definitions.Define("launcher")
            .Set("type", "heavy_weapon")
            .Set("icon_width", "3")
            .Set("icon_height", "2")
            .Set("fitsinbackholster", "true");
        definitions.Define("buggy")
            .Set("type", "vehicle")
            .Set("inventory_x_dim", "10")
            .Set("inventory_y_dim", "10");
        definitions.Define("locker").Set("type", "locker_container");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database(), true);
        build.emplace(*manager);
        objectServices = std::make_unique<ManagerServices>(*manager);
        moreClasses = [this](HUDClasses& classes) {
            classes.dragAndDrop = [this](HUD& owner) {
                auto made =
                    std::make_unique<HUDDragAndDropManager>(owner, std::make_unique<DragServices>(*this));
                drag = made.get();
                return made;
            };
            classes.inventory = [this](HUD&, GameObject* avatar) {
                return std::make_unique<HUDInventory>(avatar, std::make_unique<PaneServices>(*this));
            };
            classes.corpse = [this](HUD&, GameObject* corpse) {
                return std::make_unique<HUDCorpse>(corpse, std::make_unique<PaneServices>(*this));
            };
            classes.trunk = [this](HUD&, GameObject* container) {
                return std::make_unique<HUDTrunk>(container, std::make_unique<PaneServices>(*this));
            };
            if (paneClasses)
                paneClasses(classes);
        };
        HUDHarness::SetUp();
        ASSERT_NE(drag, nullptr);
        player = Soldier(kStandard, 20);
        manager->NotifyEventObservers(ControlledObjectChangedEvent(player, nullptr));
        // The player's rows, as the UI controller keeps them.
        inventoryRows = static_cast<UIDataSource*>(ui->FindObject("DataSources.Inventory", UITypeDataSource));
        ASSERT_NE(inventoryRows, nullptr);
        rows.emplace(inventoryRows, nullptr, nullptr);
        rows->SetAvatar(player);
        drag->Setup();
        // Buttons' scripts run as console commands, as in the program.
        UIManager::Instance().SetScriptEngine(&scripts);
        journal.clear();
    }
    void TearDown() override
    {
        ui.reset();
        rows.reset();
        build.reset();
        objectServices.reset();
        manager.reset();
        HUDHarness::TearDown();
    }

    Avatar* Soldier(int32_t armor, uint16_t guid = 0)
    {
        return build->Soldier({.armor = armor, .guid = guid});
    }
    InventoryObject* Carry(GameObject* holder, const char* className, uint32_t slot, int32_t quantity = 1)
    {
        auto* item = static_cast<InventoryObject*>(build->Carry(holder, className, slot));
        if (item != nullptr)
            item->SetQuantity(quantity);
        return item;
    }

    // The player's inventory pane, opened as the HUD opens it, with its intro played to the end (until then
    // its widgets are on their way into place).
    HUDInventory* OpenInventory()
    {
        hud->OpenInventory(player);
        FinishIntro();
        return dynamic_cast<HUDInventory*>(hud->FindPane(player));
    }
    static void FinishIntro()
    {
        for (int tick = 0; tick < 150; ++tick)
            UIManager::Instance().StepEffectors();
    }
    template <class Pane> Pane* OpenObject(GameObject* object, UIPoint at = {100, 100})
    {
        if (!hud->OpenPane(object, HUDObjectPane::kObject, &at))
            return nullptr;
        return dynamic_cast<Pane*>(hud->FindPane(object));
    }

    // Moves a pane's page, clear of the others, and brings it to the front.
    static void Place(HUDWindow& pane, UIPoint at)
    {
        pane.GetPage()->SetLocation(at);
        pane.BringToFront();
    }

    // A message at a point of a widget (its own coordinates), through the UI manager.
    void At(int32_t type, const UIWidget* widget, int32_t x, int32_t y)
    {
        ASSERT_NE(widget, nullptr);
        const UIPoint world = widget->GetWorldLocation();
        UIMessage message;
        message.type = type;
        message.x = world.x + x;
        message.y = world.y + y;
        UIManager::Instance().ProcessMessage(message);
    }
    // The pointer moves a quarter into a grid's cell, counted from its first visible cell (past the middle
    // the cell rule gives the next one).
    void PointAtCell(const UIGrid* grid, int32_t column, int32_t row)
    {
        At(UIMessageMouseMove, grid, column * kCell + kCell / 4, row * kCell + kCell / 4);
    }
    // Moves onto the point, then presses and lets go of a button there.
    void ClickAt(const UIWidget* widget, int32_t x, int32_t y, bool right = false)
    {
        At(UIMessageMouseMove, widget, x, y);
        At(right ? UIMessageRightDown : UIMessageLeftDown, widget, x, y);
        At(right ? UIMessageRightUp : UIMessageLeftUp, widget, x, y);
    }
    void ClickCell(const UIGrid* grid, int32_t column, int32_t row, bool right = false)
    {
        ClickAt(grid, column * kCell + kCell / 4, row * kCell + kCell / 4, right);
    }
    void ClickMiddle(const UIWidget* widget, bool right = false)
    {
        ASSERT_NE(widget, nullptr);
        ClickAt(widget, widget->GetWidth() / 2, widget->GetHeight() / 2, right);
    }
    template <class T = UIWidget> T* Child(UIBaseObject* page, const char* path) const
    {
        return page != nullptr ? static_cast<T*>(page->GetObjectFromPath(path, T::TypeId)) : nullptr;
    }

    // What the world client was handed, one line a message, read back with the message classes; forgotten.
    std::vector<std::string> Sent() { return hudtest::TakeItemMessages(comm); }
    // The journal's lines, then forgotten.
    std::vector<std::string> Heard()
    {
        std::vector<std::string> lines;
        lines.swap(journal);
        return lines;
    }

    // Further panes a test's HUD makes, set before SetUp.
    std::function<void(HUDClasses&)> paneClasses;
    testkit::CapturingUILog log;
    ClientScriptEngine scripts;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
    std::optional<testkit::ObjectBuilder> build;
    std::unique_ptr<ManagerServices> objectServices;
    testkit::CapturingVlComm comm;
    UIDataSource* inventoryRows = nullptr;
    std::optional<InventoryDataSource> rows;
    HUDDragAndDropManager* drag = nullptr;
    Avatar* player = nullptr;
};

} // namespace terminalstest

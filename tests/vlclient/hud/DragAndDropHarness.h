// The HUD on the shipped markup with the real drag-and-drop manager, a soldier with a 10 x 10 backpack shown
// in a backpack grid added in place of the shipped standard armour's page (at a place of the test's own), a
// holster grid, a world client that keeps what is sent, and a journal of sounds.
#pragma once

#include "HUDHarness.h"
#include "ItemDragTestParts.h"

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
#include "vlclient/terminals/InventoryDataSource.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hudtest {

class DragAndDropHarness : public HUDHarness {
protected:
    // The program's services with the test's world client, objects and journal.
    using Services = HarnessDragServices<DragAndDropHarness>;
    friend Services;

    // The cell size of the grids, in pixels.
    static constexpr int32_t kCell = 32;
    static constexpr UIPoint kInventoryAt{100, 60};
    static constexpr UIPoint kBackpackAt{10, 20};
    static constexpr UIPoint kHolsterAt{360, 20};

    void SetUp() override
    {
        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("trmlite")
            .Set("armortype", "lite_armor")
            .Set("inventory_x_dim", "10")
            .Set("inventory_y_dim", "10");
        definitions.Define("rifle")
            .Set("type", "inventoryobject")
            .Set("icon_width", "2")
            .Set("icon_height", "2")
            .Set("fitsinbackholster", "true");
        definitions.Define("ammo").Set("type", "inventoryobject").Set("stack_size_max", "50");
        definitions.Define("medkit").Set("type", "inventoryobject").Set("usable_from_inventory", "true");
        definitions.Define("crate").Set("type", "generic");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database(), true);
        build.emplace(*manager);
        objectServices = std::make_unique<ManagerServices>(*manager);
        moreClasses = [this](HUDClasses& classes) {
            classes.dragAndDrop = [this](HUD& owner) {
                auto made = std::make_unique<HUDDragAndDropManager>(owner, std::make_unique<Services>(*this));
                drag = made.get();
                return made;
            };
        };
        HUDHarness::SetUp();
        ASSERT_NE(drag, nullptr);

        player = build->Soldier({.guid = 20});
        manager->NotifyEventObservers(ControlledObjectChangedEvent(player, nullptr));
        AddInventoryGrids();
        rows.emplace(backpackRows, nullptr, nullptr);
        rows->SetAvatar(player);
        // The HUD binds its page again once the inventory is there.
        drag->Setup();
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

    // The inventory pane's backpack grid (10 x 10 cells) and the holster grid of slot 0, a window onto the
    // holster rows of the same rows (3 x 3 cells from row 15).
    void AddInventoryGrids()
    {
        auto* inventory = Find<UIPage>("Inventory");
        ASSERT_NE(inventory, nullptr);
        inventory->SetLocation(kInventoryAt);
        inventory->SetSize({480, 400});
        inventory->SetVisible(true);
        // The shipped armour page gives way to the test's own grids.
        if (auto* shipped = inventory->GetObjectFromPath("SoldierStandardArmor", UITypePage))
            inventory->RemoveChild(shipped);
        auto* armor = new UIPage;
        armor->SetName("SoldierStandardArmor");
        armor->SetSize({480, 400});
        inventory->AddChild(armor);
        backpackRows = new UIDataSource;
        backpack = AddGrid(*armor, "backpack", kBackpackAt, {10, 10}, {10 * kCell, 10 * kCell});
        holster = AddGrid(*armor, "holster0", kHolsterAt, {3, 40}, {3 * kCell, 3 * kCell});
        holster->SetScrollLocation({0, 15 * kCell});
    }
    UIGrid* AddGrid(UIPage& page, const char* name, UIPoint at, UIPoint cells, UIPoint size)
    {
        auto* grid = new UIGrid;
        grid->SetName(name);
        grid->SetLocation(at);
        grid->SetSize(size);
        grid->SetCellCount(cells);
        grid->SetCellSize({kCell, kCell});
        grid->SetDataSource(backpackRows);
        page.AddChild(grid);
        return grid;
    }

    // The pointer moves onto the grid's cell (its middle), through the UI manager.
    void PointAt(const char* grid, int32_t column, int32_t row)
    {
        SendAt(UIMessageMouseMove, std::string("hud.Inventory.SoldierStandardArmor.") + grid,
               column * kCell + kCell / 2, row * kCell + kCell / 2);
    }

    InventoryObject* Carry(const char* className, uint32_t slot, int32_t quantity = 1, uint16_t guid = 0)
    {
        auto* item = static_cast<InventoryObject*>(build->Carry(player, className, slot, guid));
        if (item != nullptr)
            item->SetQuantity(quantity);
        return item;
    }
    // The backpack's slot of a cell.
    static int32_t Slot(int32_t column, int32_t row) { return 6 + row * 10 + column; }

    // The pane's part of a drag with the pointer on a backpack cell: the item picked up, the player and the
    // slot as target, the highlights refreshed.
    void PickUp(GameObject* item, int32_t targetSlot, uint32_t targetColumn, uint32_t targetRow)
    {
        PointAt("backpack", static_cast<int32_t>(targetColumn), static_cast<int32_t>(targetRow));
        drag->StartDrag(item);
        drag->SetTarget(player);
        drag->SetTargetSlot(targetSlot);
        drag->RefreshHighlights();
    }

    // The highlights in use as "column,row colour" in the grid's cells ("green" or "red").
    std::vector<std::string> Highlights(const UIGrid& grid) const
    {
        std::vector<std::string> cells;
        const UIPoint gridAt = grid.GetWorldLocation();
        const UIPoint& scroll = grid.GetScrollLocation();
        for (UIPage* page : drag->GetHighlights()) {
            const UIPoint at = page->GetWorldLocation();
            const int32_t column = (at.x - gridAt.x + scroll.x) / kCell;
            const int32_t row = (at.y - gridAt.y + scroll.y) / kCell;
            const UIColor color = page->GetBackgroundColor();
            const bool green = color.r == 0 && color.g == 242 && color.b == 201;
            const bool red = color.r == 255 && color.g == 0 && color.b == 0;
            cells.push_back(std::to_string(column) + "," + std::to_string(row) +
                            (green ? " green"
                             : red ? " red"
                                   : " ?"));
        }
        return cells;
    }

    // What the world client was handed, one line a message, and then forgotten.
    std::vector<std::string> Sent() { return TakeItemMessages(comm); }

    testkit::CapturingUILog log;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
    std::optional<testkit::ObjectBuilder> build;
    std::unique_ptr<ManagerServices> objectServices;
    testkit::CapturingVlComm comm;
    std::optional<InventoryDataSource> rows;
    HUDDragAndDropManager* drag = nullptr;
    Avatar* player = nullptr;
    UIDataSource* backpackRows = nullptr;
    UIGrid* backpack = nullptr;
    UIGrid* holster = nullptr;
};

} // namespace hudtest
